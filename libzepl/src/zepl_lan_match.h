/*
 * zepl_lan_match.h - which LAN datagram may answer which LAN exchange. A LAN exchange goes to
 * the whole segment, so every host sees its token; the token alone proves nothing. An answer
 * is taken only when it comes from the camera the exchange names, on the path the request
 * went out on, with the request's code. One mutex of its own guards the table; it is never
 * held while another lock is taken.
 */
#pragma once

#include <cstdint>

// Registers an exchange before its request is sent: answers to token must come from camera
// (IPv4, network order) on path with code. False when memory ran out.
bool zepl_lan_match_add(uint64_t token, int path, uint32_t camera, uint16_t code);
// Forgets the exchange (after its wait ended); later datagrams with its token are unknown.
void zepl_lan_match_remove(uint64_t token);

enum zepl_lan_match_e {
    ZEPL_LAN_MATCH_OK = 0,       // the datagram answers the exchange
    ZEPL_LAN_MATCH_UNKNOWN = -1, // no LAN exchange has this token (a TCP one may: not ours)
    ZEPL_LAN_MATCH_OTHER = -2,   // another host: every camera answers a segment-wide command
    ZEPL_LAN_MATCH_FORGED = -3,  // the camera's address, but the wrong path or code
};
// Classifies a received datagram with a non-zero token.
int zepl_lan_match_check(uint64_t token, int path, uint32_t sender, uint16_t code);
