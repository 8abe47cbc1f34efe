# The camtally engine benchmark: 250 simulated cameras through the device worker, the
# search upkeep and camtally-cli, each beside the same lxzepl calls made directly.
add_executable(bench_camtally bench_camtally.cpp bench_camtally_upgrade.cpp bench_camtally_cli.cpp)
target_link_libraries(bench_camtally PRIVATE camtally_core lxzepl_internal zepl_internal netlab)
