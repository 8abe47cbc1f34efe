/*
 * devicemap.h - the process-wide map from a camera's serial number to its device object.
 * The search upkeep inserts and removes; every other reader takes the lock only to look
 * up or copy, and never calls a camera while holding it.
 */
#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <mutex>

#include "lxzepl/ZEPLDevice.h"

using DevicePtr = std::shared_ptr<ZEPLDevice>;
using DeviceHash = QHash<QString, DevicePtr>;

class DeviceMap {
public:
    // The device-map mutex; hold it only around the _nolock calls.
    static std::mutex &mutex();
    static DeviceHash &devices_nolock();

    // Each of these takes the mutex itself.
    static DevicePtr find(const QString &key);
    static DeviceHash snapshot();
    static void insert(const QString &key, const DevicePtr &device);
    static bool remove(const QString &key);
    static void clear();
    static int size();
};
