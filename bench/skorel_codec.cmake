# Codec benchmarks of the media library (included by bench/CMakeLists.txt).
add_executable(bench_decode bench_decode.cpp)
target_link_libraries(bench_decode PRIVATE skorel_core)
