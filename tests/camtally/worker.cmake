# Parameter records, the device worker's commands and the upgrade and import workers.
camtally_core_test(records test_records.cpp unit 60 ct_tsan_defaults.cpp)
camtally_core_test(worker test_worker.cpp net 300 ct_tsan_defaults.cpp)
# The worker's owner: stop before release (the library on this machine's interfaces).
camtally_core_test(workerhost test_workerhost.cpp unit 60 ct_tsan_defaults.cpp)
camtally_core_test(filejobs test_filejobs.cpp net 400 ct_tsan_defaults.cpp)
if(TARGET camfile)
  add_dependencies(test_ct_filejobs camfile)
endif()
camtally_core_test(outcomes test_outcomes.cpp net 400 ct_tsan_defaults.cpp)
if(TARGET camfile)
  add_dependencies(test_ct_outcomes camfile)
endif()
