// IPv4 address and endpoint text handling.
#include "ipv4.h"

#include <arpa/inet.h>

namespace camsim {

// inet_pton returns 1 on success and 0 for text that is not an address; any other result is also
// treated as failure here.
bool parse_ipv4(const std::string& text, struct in_addr& out)
{
    // inet_pton() for AF_INET accepts exactly four decimal octets.
    return ::inet_pton(AF_INET, text.c_str(), &out) == 1;
}

bool is_ipv4_text(const std::string& text)
{
    // Scratch address: only whether the text parses matters.
    struct in_addr a {};
    return parse_ipv4(text, a);
}

std::string ipv4_text(struct in_addr addr)
{
    // INET_ADDRSTRLEN holds the longest dotted quad plus its terminator, so inet_ntop has enough
    // room for any address.
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr, buf, sizeof buf);
    return buf;
}

std::string ipv4_with_last_octet(const std::string& text, unsigned octet)
{
    struct in_addr a {};
    // Text that is not an address comes back unchanged instead of failing.
    if (!parse_ipv4(text, a))
        return text;
    const uint32_t host = (ntohl(a.s_addr) & 0xFFFFFF00u) | (octet & 0xFFu);
    a.s_addr = htonl(host);
    return ipv4_text(a);
}

std::string endpoint_text(const struct sockaddr_in& sa)
{
    return ipv4_text(sa.sin_addr) + ":" + std::to_string(ntohs(sa.sin_port));
}

struct sockaddr_in make_sockaddr(struct in_addr addr, uint16_t port)
{
    // Zero-initialised so sin_zero and any other fields start cleared.
    struct sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    sa.sin_port = htons(port);
    return sa;
}

} // namespace camsim
