// A camera leaving the network (it vanished or is rebooting) and coming back.
#pragma once

#include "tcp_camera.h"

#include <cstdint>
#include <optional>

namespace camsim {

class TcpConnection;

// Closes every connection of the camera, makes it ignore the LAN and turn new
// connections away for `ms` (none: until camsim ends), logging "away" now
// and "back" when it returns. `answering`, when set, closes only once the
// answer it has queued has left. No-op for a camera that is already away.
void take_camera_away(TcpContext& ctx, TcpCamera& camera, const char* reason,
                      std::optional<int64_t> ms, TcpConnection* answering);

} // namespace camsim
