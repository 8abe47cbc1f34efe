/*
 * deviceregistry.cpp - the registry of live devices behind every device callback.
 */
#include "deviceregistry.h"

#include <QReadWriteLock>
#include <QSet>

namespace {

QReadWriteLock &registryLock()
{
    static QReadWriteLock lock;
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
    QWriteLocker locker(&registryLock());
    registry().insert(device);
}

void unregisterDevice(ZEPLDeviceImpl *device)
{
    QWriteLocker locker(&registryLock());
    registry().remove(device);
}

bool withDevice(uint64_t user_ctx, const std::function<void(ZEPLDeviceImpl *)> &fn)
{
    auto *device = reinterpret_cast<ZEPLDeviceImpl *>(static_cast<uintptr_t>(user_ctx));
    QReadLocker locker(&registryLock());
    if (!device || !registry().contains(device))
        return false;
    fn(device);
    return true;
}
