# camtally_add_test(NAME name TARGET target LABELS unit|net|slow... [TIMEOUT s] [ARGS ...])
# Registers one ctest entry; net tests are skipped (exit 77) when not run as root.
find_package(GTest REQUIRED)
include(GoogleTest)

function(camtally_add_test)
  cmake_parse_arguments(T "NO_NETWORK" "NAME;TARGET;TIMEOUT" "LABELS;ARGS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(T_NO_NETWORK)
    # The camera library opens its LAN sockets (and joins the search group) on every adapter it
    # finds; a test that needs no camera runs where there is no adapter at all.
    add_test(NAME ${T_NAME} COMMAND unshare --net $<TARGET_FILE:${T_TARGET}> ${T_ARGS})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_TARGET} ${T_ARGS})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT} SKIP_RETURN_CODE 77
    ENVIRONMENT "CAMSIM=$<TARGET_FILE:camsim>;${T_ENV}")
endfunction()
