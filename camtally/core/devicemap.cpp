/*
 * devicemap.cpp - the process-wide device map and its mutex.
 */
#include "devicemap.h"

#include <atomic>

#include <QtDebug>

std::mutex &DeviceMap::mutex()
{
    static std::mutex lock;
    return lock;
}

DeviceHash &DeviceMap::devices_nolock()
{
    static DeviceHash devices;
    return devices;
}

DevicePtr DeviceMap::find(const QString &key)
{
    std::lock_guard<std::mutex> locker(mutex());
    return devices_nolock().value(key);
}

DeviceHash DeviceMap::snapshot()
{
    std::lock_guard<std::mutex> locker(mutex());
    return devices_nolock();
}

bool DeviceMap::insert(const QString &key, const DevicePtr &device)
{
    std::lock_guard<std::mutex> locker(mutex());
    return insert_nolock(key, device);
}

bool DeviceMap::hasRoomFor_nolock(const QString &key)
{
    const DeviceHash &devices = devices_nolock();
    if (devices.size() < kMaxDevices || devices.contains(key))
        return true;
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qWarning().noquote() << QString("device map full at %1 cameras: further cameras are left out").arg(kMaxDevices);
    return false;
}

bool DeviceMap::insert_nolock(const QString &key, const DevicePtr &device)
{
    if (!hasRoomFor_nolock(key))
        return false;
    devices_nolock().insert(key, device);
    return true;
}

bool DeviceMap::remove(const QString &key)
{
    std::lock_guard<std::mutex> locker(mutex());
    return devices_nolock().remove(key) > 0;
}

void DeviceMap::clear()
{
    // The last references may go here: free them after the lock, so that a reader waiting
    // for the map never waits for a device's buffers to be freed.
    DeviceHash dropped;
    {
        std::lock_guard<std::mutex> locker(mutex());
        dropped.swap(devices_nolock());
    }
}

int DeviceMap::size()
{
    std::lock_guard<std::mutex> locker(mutex());
    return devices_nolock().size();
}
