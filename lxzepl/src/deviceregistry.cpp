/*
 * deviceregistry.cpp - the registry of live devices behind every device callback.
 */
#include "deviceregistry.h"

#include <QSet>
#include <mutex>
#include <shared_mutex>

namespace {

// Function-local statics are built on first use and are thread-safe, so the lock and the set exist
// before the first register or callback.
std::shared_mutex &registryLock()
{
    static std::shared_mutex lock;
    return lock;
}

QSet<ZEPLDeviceImpl *> &registry()
{
    static QSet<ZEPLDeviceImpl *> devices;
    return devices;
}

} // namespace

void registerDevice(ZEPLDeviceImpl *device)
{
    std::unique_lock<std::shared_mutex> locker(registryLock());
    registry().insert(device);
}

void unregisterDevice(ZEPLDeviceImpl *device)
{
    // The exclusive lock waits until every withDevice holding the shared lock has returned.
    std::unique_lock<std::shared_mutex> locker(registryLock());
    registry().remove(device);
}

bool withDevice(uint64_t user_ctx, const std::function<void(ZEPLDeviceImpl *)> &fn)
{
    // The pointer is only compared against the set before fn gets it, so a value from a late
    // callback is never used. fn runs under the shared lock, so it must not register or unregister
    // a device.
    auto *device = reinterpret_cast<ZEPLDeviceImpl *>(static_cast<uintptr_t>(user_ctx));
    std::shared_lock<std::shared_mutex> locker(registryLock());
    if (!device || !registry().contains(device))
        return false;
    fn(device);
    return true;
}
