# camtally-cli's settings parsers: key=value words and JSON settings files.
if(TARGET camtally_cli_fields)
  target_compile_options(camtally_cli_fields_objects PRIVATE ${FUZZ_FLAGS})
  camtally_fuzz_target(fuzz_cli_fields fuzz_cli_fields.cpp camtally_cli_fields)
endif()
if(TARGET camtally-cli)
  # The libraries under the program are instrumented in this build; it links their runtime.
  target_link_options(camtally-cli PRIVATE -fsanitize=address,undefined)
endif()
