/*
 * wire.cpp - field-by-field encoding and decoding of the wire records.
 */
#include "wire.h"

#include <cstring>

#include "wire_buf.h"

// OFF keeps each field call short; every position comes from the struct, never from a literal.
#define OFF(type, field) offsetof(type, field)

void wqp_link_header_encode(const wqp_link_header_s *h, uint8_t *out)
{
    // The writer is bounded by the record size, and each field lands at the offset wire.h checks
    // at compile time.
    WireWriter w(out, sizeof(wqp_link_header_s));
    w.u32(OFF(wqp_link_header_s, magic), h->magic);
    w.u8(OFF(wqp_link_header_s, version), h->version);
    // With the reserved bytes written, all 16 bytes are set, so this encoder needs no zero fill.
    w.bytes(OFF(wqp_link_header_s, reserved), "\0\0\0", 3);
    w.u16(OFF(wqp_link_header_s, link_code), h->link_code);
    w.u16(OFF(wqp_link_header_s, link_value), h->link_value);
    w.u32(OFF(wqp_link_header_s, body_length), h->body_length);
}

bool wqp_link_header_decode(const uint8_t *in, size_t size, wqp_link_header_s *h)
{
    // Longer input is accepted and its tail ignored; only too short input is refused.
    if (size < sizeof(wqp_link_header_s))
        return false;
    WireReader r(in, size);
    // The zero fill leaves reserved bytes zero, since they are never read from the wire.
    memset(h, 0, sizeof *h);
    h->magic = r.u32(OFF(wqp_link_header_s, magic));
    h->version = r.u8(OFF(wqp_link_header_s, version));
    h->link_code = r.u16(OFF(wqp_link_header_s, link_code));
    h->link_value = r.u16(OFF(wqp_link_header_s, link_value));
    h->body_length = r.u32(OFF(wqp_link_header_s, body_length));
    // The reader's status decides the result once the size check has passed.
    return r.ok();
}

void wqp_auth_info_encode(const wqp_auth_info_s *a, uint8_t *out)
{
    WireWriter w(out, sizeof(wqp_auth_info_s));
    // The zero fill covers the three reserved bytes, which no field write touches.
    memset(out, 0, sizeof(wqp_auth_info_s));
    w.u8(OFF(wqp_auth_info_s, auth_type), a->auth_type);
    w.bytes(OFF(wqp_auth_info_s, challenge), a->challenge, sizeof a->challenge);
    w.bytes(OFF(wqp_auth_info_s, camera_proof), a->camera_proof, sizeof a->camera_proof);
}

bool wqp_auth_info_decode(const uint8_t *in, size_t size, wqp_auth_info_s *a)
{
    if (size < sizeof(wqp_auth_info_s))
        return false;
    memset(a, 0, sizeof *a);
    // Single bytes and character arrays have no byte order, so they are copied straight from the
    // input.
    a->auth_type = in[OFF(wqp_auth_info_s, auth_type)];
    memcpy(a->challenge, in + OFF(wqp_auth_info_s, challenge), sizeof a->challenge);
    memcpy(a->camera_proof, in + OFF(wqp_auth_info_s, camera_proof), sizeof a->camera_proof);
    // The texts are zero-terminated on the wire; make sure a hostile peer cannot unterminate them.
    a->challenge[sizeof a->challenge - 1] = '\0';
    a->camera_proof[sizeof a->camera_proof - 1] = '\0';
    // Past the size check, decoding cannot fail.
    return true;
}

void wqp_login_info_encode(const wqp_login_info_s *l, uint8_t *out)
{
    WireWriter w(out, sizeof(wqp_login_info_s));
    memset(out, 0, sizeof(wqp_login_info_s));
    w.u8(OFF(wqp_login_info_s, auth_type), l->auth_type);
    w.bytes(OFF(wqp_login_info_s, user_name), l->user_name, sizeof l->user_name);
    w.bytes(OFF(wqp_login_info_s, password_proof), l->password_proof, sizeof l->password_proof);
    w.bytes(OFF(wqp_login_info_s, login_key), l->login_key, sizeof l->login_key);
}

bool wqp_login_info_decode(const uint8_t *in, size_t size, wqp_login_info_s *l)
{
    if (size < sizeof(wqp_login_info_s))
        return false;
    // The texts are fixed-width fields copied without a forced terminator, so readers must bound
    // them by their array size.
    memset(l, 0, sizeof *l);
    l->auth_type = in[OFF(wqp_login_info_s, auth_type)];
    memcpy(l->user_name, in + OFF(wqp_login_info_s, user_name), sizeof l->user_name);
    memcpy(l->password_proof, in + OFF(wqp_login_info_s, password_proof), sizeof l->password_proof);
    memcpy(l->login_key, in + OFF(wqp_login_info_s, login_key), sizeof l->login_key);
    return true;
}

void wqp_msg_header_encode(const wqp_msg_header_s *h, uint8_t *out)
{
    WireWriter w(out, sizeof(wqp_msg_header_s));
    // The zero fill covers reserved1 and reserved2, which are never written field by field.
    memset(out, 0, sizeof(wqp_msg_header_s));
    w.u16(OFF(wqp_msg_header_s, flag), h->flag);
    w.u8(OFF(wqp_msg_header_s, version), h->version);
    w.u16(OFF(wqp_msg_header_s, code), h->code);
    w.u16(OFF(wqp_msg_header_s, result), h->result);
    w.u32(OFF(wqp_msg_header_s, param), h->param);
    w.u64(OFF(wqp_msg_header_s, token), h->token);
    // length travels as its unsigned bit pattern: -1 goes out as 0xFFFFFFFF, and decoding casts it
    // back to -1.
    w.u32(OFF(wqp_msg_header_s, length), (uint32_t)h->length);
}

bool wqp_msg_header_decode(const uint8_t *in, size_t size, wqp_msg_header_s *h)
{
    if (size < sizeof(wqp_msg_header_s))
        return false;
    WireReader r(in, size);
    memset(h, 0, sizeof *h);
    h->flag = r.u16(OFF(wqp_msg_header_s, flag));
    h->version = r.u8(OFF(wqp_msg_header_s, version));
    h->code = r.u16(OFF(wqp_msg_header_s, code));
    h->result = r.u16(OFF(wqp_msg_header_s, result));
    h->param = r.u32(OFF(wqp_msg_header_s, param));
    h->token = r.u64(OFF(wqp_msg_header_s, token));
    h->length = (int32_t)r.u32(OFF(wqp_msg_header_s, length));
    return r.ok();
}

bool wqp_video_frame_header_decode(const uint8_t *in, size_t size, wqp_video_frame_header_s *h)
{
    if (size < sizeof(wqp_video_frame_header_s))
        return false;
    WireReader r(in, size);
    // Every field of the record is assigned, so no zero fill precedes.
    h->header_length = r.u32(OFF(wqp_video_frame_header_s, header_length));
    for (int i = 0; i < 6; ++i)
        h->attr16[i] = r.u16(OFF(wqp_video_frame_header_s, attr16) + 2 * (size_t)i);
    h->data_length = r.u32(OFF(wqp_video_frame_header_s, data_length));
    h->attr32 = r.u32(OFF(wqp_video_frame_header_s, attr32));
    h->attr64 = r.u64(OFF(wqp_video_frame_header_s, attr64));
    return r.ok();
}

bool wqp_audio_frame_header_decode(const uint8_t *in, size_t size, wqp_audio_frame_header_s *h)
{
    if (size < sizeof(wqp_audio_frame_header_s))
        return false;
    WireReader r(in, size);
    // As for video, every field is assigned and the record is not zeroed first.
    h->header_length = r.u32(OFF(wqp_audio_frame_header_s, header_length));
    h->attr1 = r.u32(OFF(wqp_audio_frame_header_s, attr1));
    h->attr2 = r.u32(OFF(wqp_audio_frame_header_s, attr2));
    h->attr3 = r.u32(OFF(wqp_audio_frame_header_s, attr3));
    h->data_length = r.u32(OFF(wqp_audio_frame_header_s, data_length));
    h->attr4 = r.u32(OFF(wqp_audio_frame_header_s, attr4));
    h->attr64 = r.u64(OFF(wqp_audio_frame_header_s, attr64));
    return r.ok();
}
