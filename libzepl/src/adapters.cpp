/*
 * adapters.cpp - the adapter list on Linux: getifaddrs for interfaces and addresses, sysfs
 * for "is there a physical device behind it", the routing table for default gateways.
 * /proc/thread-self is read so that a thread working in another network namespace sees
 * its own routes.
 */
#include "adapters.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// One entry per base interface name: getifaddrs yields several records per interface (one per
// address family and one per labelled alias), and read_interfaces folds them all into this entry.
struct Interface {
    std::string name;
    bool up = false;
    std::vector<zepl_addr_candidate_s> addrs;
};

// The caller must pass non-null text. to_text leaves an empty string for a missing or non-IPv4
// sockaddr, so an address or netmask that was never filled in fails here as well.
bool valid_ip_text(const char *s)
{
    return s[0] != '\0' && strcmp(s, "0.0.0.0") != 0;
}

// Returns the address in host order so that masks can be ANDed. Text that does not parse gives 0.
uint32_t ip_value(const char *s)
{
    struct in_addr a;
    return inet_pton(AF_INET, s, &a) == 1 ? ntohl(a.s_addr) : 0;
}

// out must hold ZEPL_IP_TEXT_SIZE bytes. It stays empty unless sa is IPv4.
void to_text(const struct sockaddr *sa, char *out)
{
    out[0] = '\0';
    if (sa && sa->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(sa)->sin_addr, out, ZEPL_IP_TEXT_SIZE);
}

std::string base_name(const char *label)
{
    // Labelled secondary addresses ("eth0:1") belong to their interface.
    const char *colon = strchr(label, ':');
    return colon ? std::string(label, (size_t)(colon - label)) : std::string(label);
}

// Interfaces keep the order of their first record in the getifaddrs list. A getifaddrs failure
// gives an empty list, which means no adapters.
std::vector<Interface> read_interfaces()
{
    std::vector<Interface> list;
    struct ifaddrs *all = nullptr;
    if (getifaddrs(&all) != 0)
        return list;
    for (struct ifaddrs *ifa = all; ifa; ifa = ifa->ifa_next) {
        std::string name = base_name(ifa->ifa_name);
        Interface *entry = nullptr;
        // The entry pointer is looked up again for every record because push_back may move the
        // vector's elements.
        for (auto &i : list)
            if (i.name == name)
                entry = &i;
        if (!entry) {
            list.push_back(Interface{name, false, {}});
            entry = &list.back();
        }
        // Only unlabelled records decide the state, and one record with both IFF_UP and
        // IFF_RUNNING is enough. Alias records only add addresses.
        if (strchr(ifa->ifa_name, ':') == nullptr)
            entry->up = entry->up || ((ifa->ifa_flags & IFF_UP) && (ifa->ifa_flags & IFF_RUNNING));
        // Records of other families (such as the link-layer one) only create the entry and set its
        // state; they add no candidate.
        if (ifa->ifa_addr && ifa->ifa_addr->sa_family == AF_INET) {
            zepl_addr_candidate_s c;
            to_text(ifa->ifa_addr, c.ip);
            to_text(ifa->ifa_netmask, c.mask);
            entry->addrs.push_back(c);
        }
    }
    freeifaddrs(all);
    return list;
}

bool is_physical(const std::string &name)
{
    // Physical cards (PCI, USB, a virtual machine's network card) have a device link in
    // sysfs; software interfaces (loopback, veth, bridges, tunnels) do not.
    std::string path = "/sys/class/net/" + name + "/device";
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// First default gateway of the interface from the routing table, or "".
std::string default_gateway(const std::string &name)
{
    FILE *f = fopen("/proc/thread-self/net/route", "r");
    if (!f)
        f = fopen("/proc/net/route", "r");
    if (!f)
        return "";
    char line[256];
    std::string found;
    if (!fgets(line, sizeof line, f)) { // column titles
        fclose(f);
        return "";
    }
    while (found.empty() && fgets(line, sizeof line, f)) {
        char iface[64];
        unsigned dest, gw, flags, mask;
        int refcnt, use, metric;
        // Lines with fewer than eight readable fields are skipped.
        if (sscanf(line, "%63s %x %x %x %d %d %d %x", iface, &dest, &gw, &flags, &refcnt, &use,
                   &metric, &mask) != 8)
            continue;
        // A default route has destination 0 and mask 0; a zero gateway means a directly attached
        // route, which does not count.
        if (name != iface || dest != 0 || mask != 0 || gw == 0)
            continue;
        struct in_addr a;
        // For example, the field 0101A8C0 read on a little-endian host is stored unchanged and
        // prints as 192.168.1.1.
        a.s_addr = gw; // the table holds the address in network order, printed as hex
        char text[ZEPL_IP_TEXT_SIZE];
        inet_ntop(AF_INET, &a, text, sizeof text);
        found = text;
    }
    fclose(f);
    return found;
}

// Splits on commas and drops empty pieces, so "eth1,,eth0," gives eth1 then eth0. A set but empty
// variable gives an empty list.
std::vector<std::string> override_names()
{
    std::vector<std::string> names;
    const char *env = getenv("ZEPL_LAN_INTERFACES");
    if (!env)
        return names;
    std::string all(env);
    size_t start = 0;
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        std::string one = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!one.empty())
            names.push_back(one);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return names;
}

// The gateway is looked up before the address is chosen so that an address in the gateway's subnet
// wins. Strings longer than a field are cut by snprintf.
bool make_adapter(const Interface &i, zepl_adapter_s *out)
{
    if (!i.up || i.addrs.empty())
        return false;
    std::string gw = default_gateway(i.name);
    int pick = zepl_adapter_choose_address(i.addrs.data(), (int)i.addrs.size(), gw.c_str());
    if (pick < 0)
        return false;
    memset(out, 0, sizeof *out);
    snprintf(out->name, sizeof out->name, "%s", i.name.c_str());
    snprintf(out->ip, sizeof out->ip, "%s", i.addrs[(size_t)pick].ip);
    snprintf(out->mask, sizeof out->mask, "%s", i.addrs[(size_t)pick].mask);
    snprintf(out->gateway, sizeof out->gateway, "%s", gw.c_str());
    return true;
}

} // namespace

int zepl_adapter_choose_address(const zepl_addr_candidate_s *addrs, int count, const char *gateway)
{
    bool has_gw = gateway && valid_ip_text(gateway);
    uint32_t gw = has_gw ? ip_value(gateway) : 0;
    int last_valid = -1;
    for (int k = 0; k < count; ++k) {
        if (!valid_ip_text(addrs[k].ip) || !valid_ip_text(addrs[k].mask))
            continue;
        last_valid = k;
        if (!has_gw)
            return k;
        uint32_t mask = ip_value(addrs[k].mask);
        if ((ip_value(addrs[k].ip) & mask) == (gw & mask))
            return k;
    }
    return last_valid;
}

// n < max is tested before make_adapter, so out[max] is never written. When the variable is set,
// even to an empty string, the physical check is skipped and only listed names count. A name
// listed twice yields that adapter twice.
int zepl_adapters_list(zepl_adapter_s *out, int max)
{
    std::vector<Interface> all = read_interfaces();
    std::vector<std::string> named = override_names();
    int n = 0;
    if (getenv("ZEPL_LAN_INTERFACES")) {
        for (const auto &want : named) {
            for (const auto &i : all) {
                if (n < max && i.name == want && make_adapter(i, &out[n]))
                    ++n;
            }
        }
        return n;
    }
    for (const auto &i : all) {
        if (n < max && is_physical(i.name) && make_adapter(i, &out[n]))
            ++n;
    }
    return n;
}
