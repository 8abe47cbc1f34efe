# MP4 writer tests: files written by the library, checked with ffprobe and ffmpeg.
skorel_test(mp4 test_mp4.cpp)
target_sources(test_sk_mp4 PRIVATE test_mp4_support.cpp)

# More than 4 GiB of media (64-bit mdat header, co64); skips without 5 GiB free in /tmp.
skorel_test(mp4_large test_mp4_large.cpp)
target_sources(test_sk_mp4_large PRIVATE test_mp4_support.cpp)
set_tests_properties(skorel.mp4_large PROPERTIES LABELS "unit;slow" TIMEOUT 900)

# Recording faults: sync, write failures, NAL splitting, H.265 sets, sample table.
skorel_test(mp4_faults test_mp4_faults.cpp)
target_sources(test_sk_mp4_faults PRIVATE test_mp4_support.cpp)

# Fragmented recordings, also one killed with SIGKILL halfway.
skorel_test(mp4_fragmented test_mp4_fragmented.cpp)
target_sources(test_sk_mp4_fragmented PRIVATE test_mp4_support.cpp)
