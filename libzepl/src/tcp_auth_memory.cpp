/*
 * tcp_auth_memory.cpp - the set of cameras that offered the challenge login.
 */
#include "tcp_auth_memory.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_set>

#include <arpa/inet.h>

#define LOG_TAG "TC"
#include "log.h"

namespace {

std::mutex g_lock;
std::unordered_set<uint64_t> *g_seen = nullptr; // created on first use, never freed
bool g_full_logged = false;

// A camera as one number: its IPv4 address and port. Callers pass addresses the TCP
// client already checked; an unreadable one maps to no camera.
bool camera_key(const char *ip, int port, uint64_t *key)
{
    in_addr a;
    if (!ip || inet_pton(AF_INET, ip, &a) != 1)
        return false;
    *key = (uint64_t)ntohl(a.s_addr) << 16 | (uint16_t)port;
    return true;
}

} // namespace

void tcp_auth_memory_note_challenge(const char *ip, int port)
{
    uint64_t key;
    if (!camera_key(ip, port, &key))
        return;
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_seen)
        g_seen = new (std::nothrow) std::unordered_set<uint64_t>;
    if (!g_seen || g_seen->count(key))
        return;
    if ((int)g_seen->size() >= kTcpAuthMemoryMax) {
        if (!g_full_logged)
            ZLOG_W("auth memory holds %d cameras; %s:%d and later ones are not remembered", kTcpAuthMemoryMax,
                   ip, port);
        g_full_logged = true;
        return;
    }
    try {
        g_seen->insert(key);
    } catch (const std::bad_alloc &) {
        // Out of memory: the camera is not remembered, as when the set is full.
    }
}

bool tcp_auth_memory_offered_challenge(const char *ip, int port)
{
    uint64_t key;
    if (!camera_key(ip, port, &key))
        return false;
    std::lock_guard<std::mutex> g(g_lock);
    return g_seen && g_seen->count(key) != 0;
}

void tcp_auth_memory_clear(void)
{
    std::lock_guard<std::mutex> g(g_lock);
    if (g_seen)
        g_seen->clear();
    g_full_logged = false;
}

int tcp_auth_memory_count(void)
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_seen ? (int)g_seen->size() : 0;
}
