# camtally-cli: the record-field parsers (unit) and the program end to end against camsim
# in private namespaces (net; slow: it waits for burns, reboots and its own time limits).
if(TARGET camtally-cli)
  camtally_core_test(cli_fields test_cli_fields.cpp unit 60 ct_tsan_defaults.cpp)
  target_link_libraries(test_ct_cli_fields PRIVATE camtally_cli_fields)

  camtally_core_test(cli test_cli.cpp "net;slow" 1200 ct_tsan_defaults.cpp)
  add_dependencies(test_ct_cli camtally-cli)
  set_property(TEST camtally.cli APPEND PROPERTY ENVIRONMENT "CAMTALLY_CLI=$<TARGET_FILE:camtally-cli>")
endif()
