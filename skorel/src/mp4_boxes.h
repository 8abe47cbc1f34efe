// mp4_boxes.h: the index (moov box tree) of a finished recording.
#pragma once

#include <cstdint>
#include <vector>

#include "mp4_byte_writer.h"
#include "mp4_track.h"

namespace skorel::mp4 {

struct Movie {
    uint64_t creation_time = 0; // seconds since 1904-01-01
    uint64_t modification_time = 0;
    uint32_t timescale = 1000;
    uint32_t next_track_id = 1;
    bool fragmented = false; // moov with mvex and empty sample tables; media in moof/mdat
};

// Appends the whole moov box for the given tracks, in the given order (plain files: those
// that hold samples; fragmented files: every track, with empty tables and an mvex).
void write_moov(ByteWriter &w, const Movie &movie, const std::vector<const Track *> &tracks);

// A track's duration in movie units.
uint64_t track_movie_duration(const Track &t, const Movie &movie);

} // namespace skorel::mp4
