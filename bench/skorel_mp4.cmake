# MP4 recording throughput beside ffmpeg's stream copy of the same stream.
add_executable(bench_mp4 bench_mp4.cpp ${PROJECT_SOURCE_DIR}/tests/skorel/test_mp4_support.cpp)
target_include_directories(bench_mp4 PRIVATE ${PROJECT_SOURCE_DIR}/tests/skorel)
target_link_libraries(bench_mp4 PRIVATE skorel_internal)
