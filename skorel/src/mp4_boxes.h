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
};

// Appends the whole moov box for the tracks that hold samples, in the given order.
void write_moov(ByteWriter &w, const Movie &movie, const std::vector<const Track *> &tracks);

// A track's duration in movie units.
uint64_t track_movie_duration(const Track &t, const Movie &movie);

} // namespace skorel::mp4
