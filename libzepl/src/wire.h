/*
 * wire.h - every byte layout that travels between the PC and a camera: link header, login
 * challenge and login record, message header, media frame headers. The structs fix
 * the layout (sizes and offsets are checked at compile time); bytes are read and written
 * field by field through wire_buf.h at the struct's offsets.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#define WQP_LINK_MAGIC 0xF1F2F3F4u
#define WQP_MSG_FLAG 0xFFE8u
#define WQP_VERSION 1

#define WQP_TCP_PORT 8600
#define WQP_LAN_BROADCAST_ADDR "255.255.255.255"
#define WQP_LAN_BROADCAST_PORT 38600
#define WQP_LAN_MULTICAST_ADDR "239.255.255.250"
#define WQP_LAN_MULTICAST_PORT 38601
// A LAN datagram carries one message: 40 to 1063 bytes sent, up to 1064 taken in.
#define WQP_LAN_MAX_SEND 1063
#define WQP_LAN_RECV_SIZE 1064

// Every field sits at its natural alignment, so the records need no packing (which would
// make references to their fields misaligned); the checks below hold the layout.
struct wqp_link_header_s {
    uint32_t magic;
    uint8_t version;
    uint8_t reserved[3];
    uint16_t link_code;
    uint16_t link_value;
    uint32_t body_length;
};

struct wqp_auth_info_s {
    uint8_t auth_type;
    uint8_t reserved[3];
    char challenge[32];
    char camera_proof[28];
};

struct wqp_login_info_s {
    uint8_t auth_type;
    uint8_t reserved[3];
    char user_name[32];
    char password_proof[16];
    char login_key[12];
};

struct wqp_msg_header_s {
    uint16_t flag;
    uint8_t version;
    uint8_t reserved1[13];
    uint16_t code;
    uint16_t result;
    uint32_t param;
    uint64_t token;
    uint32_t reserved2;
    int32_t length;
};

struct wqp_video_frame_header_s {
    uint32_t header_length;
    uint16_t attr16[6];
    uint32_t data_length;
    uint32_t attr32;
    uint64_t attr64;
};

struct wqp_audio_frame_header_s {
    uint32_t header_length;
    uint32_t attr1;
    uint32_t attr2;
    uint32_t attr3;
    uint32_t data_length;
    uint32_t attr4;
    uint64_t attr64;
};

static_assert(sizeof(wqp_link_header_s) == 16, "link header is 16 bytes");
static_assert(offsetof(wqp_link_header_s, link_code) == 8 && offsetof(wqp_link_header_s, body_length) == 12,
              "link header offsets");
static_assert(sizeof(wqp_auth_info_s) == 64, "auth info is 64 bytes");
static_assert(offsetof(wqp_auth_info_s, challenge) == 4 && offsetof(wqp_auth_info_s, camera_proof) == 36,
              "auth info offsets");
static_assert(sizeof(wqp_login_info_s) == 64, "login record is 64 bytes");
static_assert(offsetof(wqp_login_info_s, user_name) == 4 && offsetof(wqp_login_info_s, password_proof) == 36 &&
                  offsetof(wqp_login_info_s, login_key) == 52,
              "login record offsets");
static_assert(sizeof(wqp_msg_header_s) == 40, "message header is 40 bytes");
static_assert(offsetof(wqp_msg_header_s, code) == 16 && offsetof(wqp_msg_header_s, result) == 18 &&
                  offsetof(wqp_msg_header_s, param) == 20 && offsetof(wqp_msg_header_s, token) == 24 &&
                  offsetof(wqp_msg_header_s, length) == 36,
              "message header offsets");
static_assert(sizeof(wqp_video_frame_header_s) == 32 && offsetof(wqp_video_frame_header_s, data_length) == 16 &&
                  offsetof(wqp_video_frame_header_s, attr64) == 24,
              "video frame header");
static_assert(sizeof(wqp_audio_frame_header_s) == 32 && offsetof(wqp_audio_frame_header_s, data_length) == 16 &&
                  offsetof(wqp_audio_frame_header_s, attr64) == 24,
              "audio frame header");

#define WQP_MSG_HEADER_SIZE ((int)sizeof(wqp_msg_header_s))
#define WQP_LINK_HEADER_SIZE ((int)sizeof(wqp_link_header_s))

// Link codes of the TCP framing.
enum wqp_link_code_e {
    WQP_LINK_CONNECT = 0x1001,
    WQP_LINK_DISCONNECT = 0x1002,
    WQP_LINK_KEEPALIVE = 0x1003,
    WQP_LINK_DATA = 0x1004,
    WQP_LINK_MEDIA_CTRL = 0x1005,
    WQP_LINK_AUTH = 0x1006
};

// Encoders write the whole record into out (which must hold sizeof the record);
// decoders return false when the input is too short.
void wqp_link_header_encode(const wqp_link_header_s *h, uint8_t *out);
bool wqp_link_header_decode(const uint8_t *in, size_t size, wqp_link_header_s *h);
void wqp_auth_info_encode(const wqp_auth_info_s *a, uint8_t *out);
bool wqp_auth_info_decode(const uint8_t *in, size_t size, wqp_auth_info_s *a);
void wqp_login_info_encode(const wqp_login_info_s *l, uint8_t *out);
bool wqp_login_info_decode(const uint8_t *in, size_t size, wqp_login_info_s *l);
void wqp_msg_header_encode(const wqp_msg_header_s *h, uint8_t *out);
bool wqp_msg_header_decode(const uint8_t *in, size_t size, wqp_msg_header_s *h);
bool wqp_video_frame_header_decode(const uint8_t *in, size_t size, wqp_video_frame_header_s *h);
bool wqp_audio_frame_header_decode(const uint8_t *in, size_t size, wqp_audio_frame_header_s *h);
