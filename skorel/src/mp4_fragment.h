// mp4_fragment.h: movie fragments (ISO/IEC 14496-12 8.8): one moof (mfhd, a traf per track
// with tfhd, tfdt and trun) followed by its mdat.
#pragma once

#include <cstdint>
#include <vector>

#include "mp4_byte_writer.h"
#include "mp4_track.h"

namespace skorel::mp4 {

// One track's part of a fragment: its samples (sizes, flags, durations) and where its
// decoding times start. The bytes follow each other in the mdat in the order of the runs.
struct FragmentRun {
    const Track *track;
    const std::vector<Sample> *samples;
    std::vector<uint32_t> durations;
    uint64_t base_time; // tfdt baseMediaDecodeTime (track units)
};

// Appends the moof for these runs and the mdat header for `media_bytes` bytes; the trun
// data offsets count from the moof's first byte (default-base-is-moof).
void write_moof_and_mdat_header(ByteWriter &w, uint32_t sequence,
                                const std::vector<FragmentRun> &runs, uint64_t media_bytes);

} // namespace skorel::mp4
