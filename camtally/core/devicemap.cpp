/*
 * devicemap.cpp - the process-wide device map and its mutex.
 */
#include "devicemap.h"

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

void DeviceMap::insert(const QString &key, const DevicePtr &device)
{
    std::lock_guard<std::mutex> locker(mutex());
    devices_nolock().insert(key, device);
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
