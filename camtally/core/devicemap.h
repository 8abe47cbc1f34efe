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
    // Every camera costs two threads and a connection; past this many, new cameras are
    // left out (with one warning) rather than letting a flood of answers exhaust the PC.
    static constexpr int kMaxDevices = 2048;

    // The device-map mutex; hold it only around the _nolock calls.
    static std::mutex &mutex();
    static DeviceHash &devices_nolock();

    // Each of these takes the mutex itself.
    static DevicePtr find(const QString &key);
    static DeviceHash snapshot();
    // False (and one warning per run) when the map is full and the key is new.
    static bool insert(const QString &key, const DevicePtr &device);
    static bool insert_nolock(const QString &key, const DevicePtr &device);
    // True when the key is in the map or there is room for it; warns once per run when not.
    static bool hasRoomFor_nolock(const QString &key);
    static bool remove(const QString &key);
    static void clear();
    static int size();
};
