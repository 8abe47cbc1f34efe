// IPv4 address and endpoint text handling.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace camsim {

// Strict dotted-quad text ("192.168.1.10"); no shorthand forms.
bool parse_ipv4(const std::string& text, struct in_addr& out);
bool is_ipv4_text(const std::string& text);

std::string ipv4_text(struct in_addr addr);
// The same address with its last octet replaced (the default gateway rule).
std::string ipv4_with_last_octet(const std::string& text, unsigned octet);

// "ip:port", the form every event-log line uses.
std::string endpoint_text(const struct sockaddr_in& sa);

struct sockaddr_in make_sockaddr(struct in_addr addr, uint16_t port);

} // namespace camsim
