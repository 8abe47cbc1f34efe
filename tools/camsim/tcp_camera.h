// What the TCP side keeps per camera: its listener, account, media sources
// and open connections.
#pragma once

#include "camera.h"
#include "event_log.h"
#include "event_loop.h"
#include "media_clips.h"
#include "mono_clock.h"
#include "tcp_listener.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace camsim {

class TcpConnection;

// The process-wide services every connection uses.
struct TcpContext {
    EventLoop& loop;
    EventLog& log;
    std::mt19937_64& rng;
    Clock::time_point started; // media timestamps count from here
};

struct TcpCamera {
    explicit TcpCamera(Camera& c)
        : camera(c), user(c.config().tcp.user), password(c.config().tcp.password)
    {
    }

    const TcpSettings& settings() const { return camera.config().tcp; }
    const std::string& serial() const { return camera.serial(); }
    // Channel 0 streams the main media, channel 1 the sub media.
    const MediaSource* media_for(uint16_t channel) const
    {
        return channel == 0 ? &main_media : channel == 1 ? &sub_media : nullptr;
    }

    // Shared with the LAN side: the version and whether the camera is away.
    Camera& camera;
    // The account the PC logs in with; a successful set-default-user changes it.
    std::string user;
    std::string password;
    TcpListener listener;
    MediaSource main_media;
    MediaSource sub_media;
    uint64_t next_number = 1;
    int logged_in = 0;
    int logins_accepted = 0; // since camsim started, for auth_type_after_first_login
    bool misbehaved = false; // the scenario's tcp_misbehave has happened
    // Connections are removed from here only by a timer after they closed,
    // never from inside one of their own handlers.
    std::map<uint64_t, std::shared_ptr<TcpConnection>> connections;
};

} // namespace camsim
