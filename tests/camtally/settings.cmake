# Settings, default records, addresses, row texts and the search upkeep.
camtally_core_test(setupini test_setupini.cpp unit 60 ct_tsan_defaults.cpp)
camtally_core_test(ipv4 test_ipv4.cpp unit 60 ct_tsan_defaults.cpp)
camtally_core_test(devicetexts test_devicetexts.cpp unit 60 ct_tsan_defaults.cpp)
# One program, two registrations: the unit part by default, the namespace part with "net".
camtally_core_test(upkeep test_upkeep.cpp unit 60 ct_tsan_defaults.cpp)
camtally_add_test(NAME camtally.upkeep_net TARGET test_ct_upkeep LABELS net TIMEOUT 240 ARGS net)
