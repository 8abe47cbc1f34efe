/*
 * ffmpeg_audio.h - G.711 (A-law, mu-law) decoder and encoder sessions over libavcodec.
 */
#pragma once

#include <cstdint>

#include "skorel.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

struct audio_session_s {
    uint32_t codec;
    int channels;
    int sample_rate;
    int bytes_per_sample;
    AVCodecContext *ctx;
    AVPacket *packet;
    AVFrame *frame;       // decoder: the decoded frame; encoder: the input samples
    uint8_t *out;         // decoded samples or coded bytes, handed to the caller
    int out_capacity;
};

// The functions behind the skorel_*_audio_* exports; they log every failure themselves.
audio_session_s *audio_decoder_create(const skorel_audio_param_s *param);
int audio_decoder_decode(audio_session_s *s, const uint8_t *data, uint32_t len, uint64_t user,
                         skorel_audio_frame_s *out);
int audio_decoder_destroy(audio_session_s *s);

audio_session_s *audio_encoder_create(const skorel_audio_param_s *param);
int audio_encoder_encode(audio_session_s *s, const uint8_t *data, uint32_t len, uint64_t user,
                         skorel_audio_frame_s *out);
int audio_encoder_destroy(audio_session_s *s);

// Shared by both directions.
bool audio_param_valid(const skorel_audio_param_s *param);
AVCodecID audio_codec_id(uint32_t codec);
audio_session_s *audio_session_alloc(const skorel_audio_param_s *param, const AVCodec *codec);
void audio_session_free(audio_session_s *s);
