// mp4_stbl.h: the sample table box (stbl) of one track.
#pragma once

#include "mp4_byte_writer.h"
#include "mp4_track.h"

namespace skorel::mp4 {

// Appends stbl: stsd, stts, stss (video), stsc, stsz and stco or co64.
void write_stbl(ByteWriter &w, const Track &t);

} // namespace skorel::mp4
