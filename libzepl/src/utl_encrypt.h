/*
 * utl_encrypt.h - the login proof: an 8-character text over "0-9A-Za-z" derived from a
 * text, an optional key and a version, so that no password ever travels in clear.
 */
#pragma once

#include <cstddef>

// Writes the proof of text (with key and version when key is given) into output, which is
// zero-filled first (size at least 9). Returns 0, or -1 (logged) when text is absent or
// empty or output is absent; the output then stays all zero.
int utl_encrypt_pwd(const char *text, const char *key, int version, char *output, int output_size);
