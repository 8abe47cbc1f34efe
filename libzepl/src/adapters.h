/*
 * adapters.h - the list of usable network adapters for the LAN service: physical (a device
 * behind it in sysfs), up and running, with an IPv4 address. The environment variable
 * ZEPL_LAN_INTERFACES (comma-separated interface names) replaces the physical filter with
 * exactly the named interfaces, in that order; tests and the demo use it.
 */
#pragma once

#define ZEPL_MAX_ADAPTERS 6
#define ZEPL_IP_TEXT_SIZE 16

struct zepl_adapter_s {
    char name[32];
    char ip[ZEPL_IP_TEXT_SIZE];
    char mask[ZEPL_IP_TEXT_SIZE];
    char gateway[ZEPL_IP_TEXT_SIZE]; // empty when the adapter has no default gateway
};

struct zepl_addr_candidate_s {
    char ip[ZEPL_IP_TEXT_SIZE];
    char mask[ZEPL_IP_TEXT_SIZE];
};

// Fills out with at most max usable adapters in order; returns how many.
int zepl_adapters_list(zepl_adapter_s *out, int max);

// The address rule for one adapter: skip empty or 0.0.0.0 addresses and masks; take the first
// address in the gateway's subnet, or the first at all when gateway is empty; when none
// qualifies, the last address that had a valid mask. Returns its index, or -1.
int zepl_adapter_choose_address(const zepl_addr_candidate_s *addrs, int count, const char *gateway);
