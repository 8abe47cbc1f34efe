// fuzz_mp4_annexb.cpp: the Annex B splitter and the H.264/H.265 parameter set readers
// (and the avcC/hvcC records built from them) on arbitrary key frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "annexb.h"
#include "h26x_params.h"
#include "mp4_decoder_config.h"

using namespace skorel::mp4;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<NalUnit> units = split_annexb(data, size);
    for (const NalUnit &u : units) {
        if (u.data < data || u.data + u.size > data + size || u.size == 0)
            __builtin_trap();
        AvcSpsInfo avc;
        parse_avc_sps(u.data, u.size, &avc);
        HevcSpsInfo hevc;
        parse_hevc_sps(u.data, u.size, &hevc);
    }
    std::vector<uint8_t> record;
    if (build_avcc(collect_avc_parameter_sets(units), &record) && record.size() > 1023)
        __builtin_trap();
    if (build_hvcc(collect_hevc_parameter_sets(units), &record) && record.size() > 1024)
        __builtin_trap();
    return 0;
}
