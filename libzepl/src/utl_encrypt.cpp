/*
 * utl_encrypt.cpp - the login proof over MD5.
 */
#include "utl_encrypt.h"

#include <cstdio>
#include <cstring>

#include "md5.h"

// The log tag is this file's own, so failures here appear under "Encrypt".
#define LOG_TAG "Encrypt"
#include "log.h"

int utl_encrypt_pwd(const char *text, const char *key, int version, char *output, int output_size)
{
    // Absent or empty text fails before output is checked, but a usable output is still zeroed, so
    // a caller never reads an earlier proof.
    if (!text || !*text) {
        ZLOG_E("invalid password %s", text ? text : "null");
        if (output && output_size > 0)
            memset(output, 0, (size_t)output_size);
        return -1;
    }
    // Nine bytes are the eight proof characters plus the terminator that the zero fill leaves
    // behind.
    if (!output || output_size < 9) {
        ZLOG_E("invalid output %p, %d", (void *)output, output_size);
        if (output && output_size > 0)
            memset(output, 0, (size_t)output_size);
        return -1;
    }
    memset(output, 0, (size_t)output_size);

    uint8_t d1[16];
    md5_digest(text, strlen(text), d1);
    md5_ctx_s m;
    md5_init(&m);
    md5_update(&m, "BEGIN", 5);
    md5_update(&m, "pwd:", 4);
    md5_update(&m, d1, 16);
    // Without a key the digest covers only the tagged password digest, and version plays no part.
    if (key) {
        uint8_t d2[16] = {0}; // an empty key counts as sixteen zero bytes, not as MD5("")
        if (*key)
            md5_digest(key, strlen(key), d2);
        char ver[8]; // at most seven hex digits
        // The version enters as lowercase hex text, e.g. 26 becomes "1a".
        snprintf(ver, sizeof ver, "%x", (unsigned)version);
        uint8_t d3[16];
        md5_digest(ver, strlen(ver), d3);
        md5_update(&m, "key:", 4);
        md5_update(&m, d2, 16);
        md5_update(&m, "ver:", 4);
        md5_update(&m, d3, 16);
    }
    md5_update(&m, "END", 3);
    uint8_t d[16];
    md5_final(&m, d);

    // Each character folds two digest bytes: bytes 48 and 16 sum to 64, 64 % 62 = 2, giving '2';
    // 40 would give 'e'.
    for (int i = 0; i < 8; ++i) {
        int v = (d[2 * i] + d[2 * i + 1]) % 62;
        output[i] = (char)(v < 10 ? '0' + v : v < 36 ? 'A' + (v - 10) : 'a' + (v - 36));
    }
    return 0;
}
