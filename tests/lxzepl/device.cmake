# Device object, SDK object and streams.
lxzepl_test(device_local test_device_local.cpp unit 60)
lxzepl_test(device_net test_device_net.cpp net 180)
lxzepl_test(device_transfer test_device_transfer.cpp net 240)
if(TARGET camfile)
  set_property(TEST lxzepl.device_transfer APPEND PROPERTY ENVIRONMENT "CAMFILE=$<TARGET_FILE:camfile>")
endif()
lxzepl_test(sdk_local test_sdk_local.cpp unit 60)
