/*
 * zepl_lan_match.cpp - the table of open LAN exchanges.
 */
#include "zepl_lan_match.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

struct lan_exchange_s {
    uint64_t token;
    int path;
    uint32_t camera;
    uint16_t code;
};

std::mutex g_lock;
// A handful of exchanges are open at a time (one per calling thread): a vector is enough.
std::vector<lan_exchange_s> g_open;

} // namespace

bool zepl_lan_match_add(uint64_t token, int path, uint32_t camera, uint16_t code)
{
    std::lock_guard<std::mutex> guard(g_lock);
    try {
        g_open.push_back({token, path, camera, code});
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void zepl_lan_match_remove(uint64_t token)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto it = g_open.begin(); it != g_open.end(); ++it) {
        if (it->token == token) {
            g_open.erase(it);
            return;
        }
    }
}

int zepl_lan_match_check(uint64_t token, int path, uint32_t sender, uint16_t code)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (const auto &e : g_open) {
        if (e.token != token)
            continue;
        if (e.camera != sender)
            return ZEPL_LAN_MATCH_OTHER;
        return e.path == path && e.code == code ? ZEPL_LAN_MATCH_OK : ZEPL_LAN_MATCH_FORGED;
    }
    return ZEPL_LAN_MATCH_UNKNOWN;
}
