# File checks, CRC-32, scrambling and transfer rules; camfile's files are checked too.
find_package(ZLIB REQUIRED)
lxzepl_test(filecheck test_filecheck.cpp unit 120)
target_link_libraries(test_lx_filecheck PRIVATE ZLIB::ZLIB)
if(TARGET camfile)
  add_dependencies(test_lx_filecheck camfile)
  target_compile_definitions(test_lx_filecheck PRIVATE CAMFILE_PATH="$<TARGET_FILE:camfile>")
endif()
