/*
 * deviceregistry.h - the set of live device objects. The library's callbacks carry a device
 * pointer as their user value; they run their handler only while the device is registered,
 * holding the registry's read lock, so destroying a device waits for a running callback and
 * later callbacks for it are dropped.
 */
#pragma once

#include <cstdint>
#include <functional>

class ZEPLDeviceImpl;

void registerDevice(ZEPLDeviceImpl *device);
// Returns once no callback for the device is running.
void unregisterDevice(ZEPLDeviceImpl *device);
// Runs fn with the device when it is registered; false when it is not (the callback is late).
bool withDevice(uint64_t user_ctx, const std::function<void(ZEPLDeviceImpl *)> &fn);
