// mp4_track.cpp: sample table growth.
#include "mp4_track.h"

namespace skorel::mp4 {

void Track::add_sample(const Sample &s)
{
    // Fixed steps keep a long recording from doubling a large table at once.
    if (samples.size() == samples.capacity())
        samples.reserve(samples.capacity() + 1024);
    samples.push_back(s);
}

} // namespace skorel::mp4
