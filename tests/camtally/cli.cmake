# camtally-cli: the record-field parsers (unit) and the program end to end against camsim
# in private namespaces (net; slow: it waits for burns, reboots and its own time limits).
if(TARGET camtally-cli)
  camtally_core_test(cli_fields test_cli_fields.cpp unit 60 ct_tsan_defaults.cpp)
  target_link_libraries(test_ct_cli_fields PRIVATE camtally_cli_fields)
  # What the command line is given and prints: UTF-8, JSON, addresses, duplicates, columns.
  camtally_core_test(cli_inputs test_cli_inputs.cpp unit 60 ct_tsan_defaults.cpp)
  target_link_libraries(test_ct_cli_inputs PRIVATE camtally_cli_fields)
  # The engine's value tables and the command line's words for them.
  camtally_core_test(valuetables test_valuetables.cpp unit 60 ct_tsan_defaults.cpp)
  target_link_libraries(test_ct_valuetables PRIVATE camtally_cli_fields)

  # The checks before sending: a table of runs over one shared lab per suite.
  camtally_core_test(cli_checks test_cli_checks.cpp net 900 ct_tsan_defaults.cpp)
  add_dependencies(test_ct_cli_checks camtally-cli)
  set_property(TEST camtally.cli_checks APPEND PROPERTY ENVIRONMENT "CAMTALLY_CLI=$<TARGET_FILE:camtally-cli>")

  camtally_core_test(cli test_cli.cpp "net;slow" 1200 ct_tsan_defaults.cpp)
  add_dependencies(test_ct_cli camtally-cli)
  set_property(TEST camtally.cli APPEND PROPERTY ENVIRONMENT "CAMTALLY_CLI=$<TARGET_FILE:camtally-cli>")
endif()
