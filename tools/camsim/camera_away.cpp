// Taking a camera off the network and bringing it back.
#include "camera_away.h"

#include "tcp_connection.h"

#include <memory>
#include <string>
#include <vector>

namespace camsim {

namespace {

EventRecord presence_record(EventLog& log, const char* event, const TcpCamera& camera,
                            const std::string& reason, std::optional<int64_t> ms)
{
    EventRecord r = log.begin("tcp", event);
    r.add_text("camera", camera.serial()).add_text("reason", reason);
    if (ms)
        r.add_int("ms", *ms);
    return r;
}

} // namespace

void take_camera_away(TcpContext& ctx, TcpCamera& camera, const char* reason,
                      std::optional<int64_t> ms, TcpConnection* answering)
{
    if (camera.camera.away())
        return;
    camera.camera.set_away(true);
    ctx.log.write(presence_record(ctx.log, "away", camera, reason, ms));

    // Closing only schedules a connection's removal from the table, but the
    // copy keeps this loop independent of that.
    std::vector<std::shared_ptr<TcpConnection>> open;
    for (const auto& [number, conn] : camera.connections) {
        if (conn->open())
            open.push_back(conn);
    }
    for (const auto& conn : open) {
        if (conn.get() == answering)
            conn->close_after_output(reason);
        else
            conn->close(reason);
    }
    if (!ms)
        return;
    TcpCamera* cam = &camera;
    EventLog* log = &ctx.log;
    ctx.loop.timers().schedule_after_ms(*ms, [cam, log, why = std::string(reason), ms] {
        cam->camera.set_away(false);
        log->write(presence_record(*log, "back", *cam, why, ms));
    });
}

} // namespace camsim
