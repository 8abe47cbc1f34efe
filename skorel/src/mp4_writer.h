// mp4_writer.h: the state behind a skorel_mp4_writer handle.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "mp4_boxes.h"
#include "mp4_track.h"
#include "skorel_mp4.h"

struct skorel_mp4_writer {
    FILE *file = nullptr;
    std::unique_ptr<char[]> file_buffer;
    skorel::mp4::Movie movie;
    uint64_t mdat_pos = 0;    // offset of the mdat header
    uint64_t media_bytes = 0; // bytes after the mdat header
    int status = 0;           // first write failure, sticky

    bool has_video = false;
    bool has_audio = false;
    skorel_mp4_video_param_t video_param{};
    skorel_mp4_audio_param_t audio_param{};
    bool video_failed = false; // track creation failed: unusable for this kind
    bool audio_failed = false;

    std::unique_ptr<skorel::mp4::Track> video;
    std::unique_ptr<skorel::mp4::Track> audio;
    std::vector<const skorel::mp4::Track *> creation_order;
};

namespace skorel::mp4 {

// Appends bytes to the media data unless an earlier write failed; remembers a failure.
void append_media(skorel_mp4_writer *w, const uint8_t *data, size_t size);
// File offset where the next media byte goes.
uint64_t media_position(const skorel_mp4_writer *w);
// Gives the new track its ID and times and records its creation order.
void register_track(skorel_mp4_writer *w, Track *t);

} // namespace skorel::mp4
