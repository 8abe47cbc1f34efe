# Codec session tests (video decoder, G.711): references come from the ffmpeg command line.
skorel_test(video_decoder test_video_decoder.cpp)
skorel_test(g711 test_g711.cpp)
