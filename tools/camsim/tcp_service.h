// The cameras' TCP side: one listener per camera and the connections the
// PC opens to it.
#pragma once

#include "camera.h"
#include "media_clips.h"
#include "tcp_camera.h"

#include <memory>
#include <string>
#include <vector>

namespace camsim {

class TcpService {
public:
    TcpService(TcpContext ctx, std::vector<Camera>& cameras);
    ~TcpService();
    TcpService(const TcpService&) = delete;
    TcpService& operator=(const TcpService&) = delete;

    // Loads the media files and starts listening; false with error() set.
    bool start();
    const std::string& error() const { return error_; }

private:
    bool load_media(TcpCamera& camera);
    bool listen(TcpCamera& camera);
    void on_acceptable(TcpCamera& camera);
    // Stops accepting for a moment when the process is out of descriptors,
    // so a pending connection does not make poll() spin.
    void pause_listener(TcpCamera& camera);

    TcpContext ctx_;
    std::vector<Camera>& source_;
    MediaLibrary media_;
    // unique_ptr: connections keep references to their camera.
    std::vector<std::unique_ptr<TcpCamera>> cameras_;
    std::string error_;
};

} // namespace camsim
