# lxzepl file checks (firmware, configuration, customisation) on arbitrary file contents.
camtally_fuzz_target(fuzz_lxzepl_files fuzz_lxzepl_files.cpp lxzepl_internal)
