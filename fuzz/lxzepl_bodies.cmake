# lxzepl's JSON answer parsers and OSD title encoding.
camtally_fuzz_target(fuzz_lxzepl_parsers fuzz_lxzepl_parsers.cpp lxzepl_internal)
