// The login proof: an 8-character MD5-based text that stands in for a
// password, a login key or the camera's answer to the PC's port.
#pragma once

#include <string>

namespace camsim {

// Proof of `text` under an optional `key` and a version number. An empty
// text has no proof: the result is then empty, which is what the PC sends
// as an all-zero field. An empty key still counts as a key; its digest is
// taken as sixteen zero bytes.
std::string login_proof(const std::string& text, const std::string* key, int version);

// The text a camera proves to the PC: its local port as eight digits.
std::string port_text(unsigned port);

} // namespace camsim
