/*
 * tcp_handles.cpp - the slot table behind connection handles.
 */
#include "tcp_handles.h"

#include <cstdint>
#include <new>
#include <vector>

namespace {

// Low bits: slot number + 1 (so no handle is null); high bits: the slot's generation.
constexpr int kSlotBits = 20;
constexpr uint64_t kSlotMask = (1ull << kSlotBits) - 1;
static_assert(sizeof(void *) == 8, "handles carry a 64-bit slot and generation");

struct slot_s {
    rua_s *rua = nullptr;
    uint64_t generation = 1;
};

std::vector<slot_s> g_slots;
std::vector<uint32_t> g_free;

ZEPL_HANDLE make_handle(uint32_t slot, uint64_t generation)
{
    return reinterpret_cast<ZEPL_HANDLE>((uintptr_t)((generation << kSlotBits) | (slot + 1)));
}

bool split_handle(ZEPL_HANDLE handle, uint32_t *slot, uint64_t *generation)
{
    uint64_t v = (uint64_t)reinterpret_cast<uintptr_t>(handle);
    uint64_t s = v & kSlotMask;
    if (s == 0 || s > g_slots.size())
        return false;
    *slot = (uint32_t)(s - 1);
    *generation = v >> kSlotBits;
    return true;
}

} // namespace

ZEPL_HANDLE tcp_handle_issue_nolock(rua_s *rua)
{
    try {
        // Room for the slot's return is made now, so retiring never allocates.
        g_free.reserve(g_slots.size() + 1);
        if (g_free.empty()) {
            if (g_slots.size() >= kSlotMask - 1)
                return nullptr;
            g_slots.emplace_back();
            g_free.push_back((uint32_t)(g_slots.size() - 1));
        }
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    uint32_t slot = g_free.back();
    g_free.pop_back();
    g_slots[slot].rua = rua;
    return make_handle(slot, g_slots[slot].generation);
}

rua_s *tcp_handle_lookup_nolock(ZEPL_HANDLE handle, int *why)
{
    uint32_t slot;
    uint64_t generation;
    if (!split_handle(handle, &slot, &generation) || generation > g_slots[slot].generation || generation == 0) {
        *why = TCP_HANDLE_UNKNOWN;
        return nullptr;
    }
    const slot_s &s = g_slots[slot];
    if (generation < s.generation) {
        *why = TCP_HANDLE_GONE;
        return nullptr;
    }
    if (!s.rua) { // the slot is free: this generation was never handed out
        *why = TCP_HANDLE_UNKNOWN;
        return nullptr;
    }
    *why = TCP_HANDLE_LIVE;
    return s.rua;
}

void tcp_handle_retire_nolock(ZEPL_HANDLE handle)
{
    uint32_t slot;
    uint64_t generation;
    if (!split_handle(handle, &slot, &generation) || generation != g_slots[slot].generation || !g_slots[slot].rua)
        return;
    g_slots[slot].rua = nullptr;
    g_slots[slot].generation++;
    g_free.push_back(slot); // capacity was reserved when the handle was issued
}
