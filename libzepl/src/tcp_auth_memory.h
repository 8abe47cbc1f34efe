/*
 * tcp_auth_memory.h - the cameras (address and port) that offered the challenge login (auth
 * type 2) since the TCP client started. A later login where such a camera offers the plain
 * login (type 1, or no challenge at all) is refused: a host that takes over the camera's
 * address cannot talk this side down to the weaker proof.
 *
 * Bounded: at most kTcpAuthMemoryMax cameras are remembered (the device map above holds
 * fewer); past that a warning is logged once and further cameras are not remembered.
 * Thread-safe (its own lock, a leaf: no other lock is taken under it).
 */
#pragma once

constexpr int kTcpAuthMemoryMax = 4096;

// Remembers that the camera at ip:port offered auth type 2.
void tcp_auth_memory_note_challenge(const char *ip, int port);
// True when the camera at ip:port offered auth type 2 before.
bool tcp_auth_memory_offered_challenge(const char *ip, int port);
// Forgets every camera (when the TCP client stops: a new run starts afresh).
void tcp_auth_memory_clear(void);
// How many cameras are remembered.
int tcp_auth_memory_count(void);
