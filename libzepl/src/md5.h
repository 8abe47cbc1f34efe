/*
 * md5.h - MD5 message digest (RFC 1321), incremental.
 */
#pragma once

#include <cstddef>
#include <cstdint>

struct md5_ctx_s {
    uint32_t state[4];
    uint64_t bytes;      // message length so far
    uint8_t block[64];   // partial input block
};

void md5_init(md5_ctx_s *ctx);
void md5_update(md5_ctx_s *ctx, const void *data, size_t length);
void md5_final(md5_ctx_s *ctx, uint8_t digest[16]);
// One-shot digest of a buffer.
void md5_digest(const void *data, size_t length, uint8_t digest[16]);
