// mp4_writer.h: the state behind a skorel_mp4_writer handle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mp4_boxes.h"
#include "mp4_file_out.h"
#include "mp4_track.h"
#include "skorel_mp4.h"

struct skorel_mp4_writer {
    skorel::mp4::FileOut file;
    skorel::mp4::Movie movie;
    uint64_t mdat_pos = 0;    // offset of the mdat header (plain files)
    uint64_t media_bytes = 0; // bytes after the mdat header (plain files)
    int status = 0;           // first write failure, sticky

    bool has_video = false;
    bool has_audio = false;
    skorel_mp4_video_param_t video_param{};
    skorel_mp4_audio_param_t audio_param{};
    bool video_failed = false; // track creation failed: unusable for this kind
    bool audio_failed = false;

    // One time origin for the whole file: the first time stamp any track accepted.
    bool origin_set = false;
    int64_t origin_ms = 0;

    // Parameter sets seen so far (copies), until the video track exists.
    std::vector<std::vector<uint8_t>> pending_sets;

    // Fragmented files.
    bool fragmented = false;
    bool moov_written = false;
    uint32_t fragment_sequence = 0;
    int64_t fragment_start_ms = -1; // audio-only: first time of the fragment being gathered

    std::unique_ptr<skorel::mp4::Track> video;
    std::unique_ptr<skorel::mp4::Track> audio;
    std::vector<const skorel::mp4::Track *> creation_order;
};

namespace skorel::mp4 {

// Takes the file's first failure into the sticky status (with one log line).
void check_file(skorel_mp4_writer *w);
// Appends bytes to the media data unless an earlier write failed; remembers a failure.
void append_media(skorel_mp4_writer *w, const uint8_t *data, size_t size);
// File offset where the next media byte goes.
uint64_t media_position(const skorel_mp4_writer *w);
// Gives the new track its ID and times and records its creation order.
void register_track(skorel_mp4_writer *w, Track *t);
// The track's first sample, stamped first_ms: sets the file's origin when it is the first
// of all, and the track's start in the file.
void start_track(skorel_mp4_writer *w, Track *t, int64_t first_ms);
// Creates the audio track (described before its first sample in fragmented files).
void create_audio_track(skorel_mp4_writer *w);
// Fragmented files: writes the moov once every configured track can be described.
void write_fragmented_moov(skorel_mp4_writer *w);
// Fragmented files: writes the gathered samples of every track as one moof + mdat and
// hands them to the kernel. next_video_ms: the time of the video sample that follows
// (gives the last video sample its length), or -1.
void flush_fragment(skorel_mp4_writer *w, int64_t next_video_ms);

} // namespace skorel::mp4
