/*
 * searchupkeep.cpp - search rounds and the connect / reconnect / disconnect / forget upkeep
 * of the device map.
 */
#include "searchupkeep.h"

#include <QTimer>
#include <QVariant>
#include <memory>
#include <vector>

#include "appsettings.h"
#include "devicemap.h"
#include "devparams.h"
#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcworker.h"
#include "lxzepl/ZEPLSdk.h"
#include "upkeepclock.h"

namespace {
// The device-map mutex may be held only around in-memory device accessors, so commands
// are collected and emitted once it is released.
struct PendingCommand {
    int command;
    QString key;
    QVariant var2;
};
using PendingCommands = std::vector<PendingCommand>;

void send(const PendingCommands &commands)
{
    for (const PendingCommand &pending : commands)
        Q_EMIT IPCEvent::instance()->sig_sendCommand(pending.command, QVariant(pending.key),
                                                     pending.var2, QVariant());
}

bool retriesConnect(ChannelStatus status)
{
    return status == ChannelIdle || status == ChannelConnectFailed;
}

} // namespace

SearchUpkeep::SearchUpkeep(QObject *parent)
    : QObject(parent)
{
}

void SearchUpkeep::startRound(int answerWindowMs)
{
    Q_EMIT IPCEvent::instance()->sig_sendCommand(CmdLanSearch, QVariant(), QVariant(), QVariant());
    QTimer::singleShot(answerWindowMs, this, [this]() { processResults(); });
}

void SearchUpkeep::processResults()
{
    processResults(ZEPLSdk::getSearchedDeviceUserdatas());
}

void SearchUpkeep::processResults(const QList<_tag_wqs_lan_search_userdata_s> &records)
{
    for (const _tag_wqs_lan_search_userdata_s &record : records) {
        if (accept_ && !accept_(record))
            continue;
        addOrRefresh(record);
    }
    ageDevices();
    Q_EMIT roundProcessed();
}

void SearchUpkeep::setRecordFilter(std::function<bool(const _tag_wqs_lan_search_userdata_s &)> accept)
{
    accept_ = std::move(accept);
}

void SearchUpkeep::addOrRefresh(const _tag_wqs_lan_search_userdata_s &record)
{
    const QString key = serialOf(record);
    const QString address = addressOf(record);
    const int port = record.tcp_port;
    PendingCommands commands;
    {
        std::lock_guard<std::mutex> locker(DeviceMap::mutex());
        DeviceHash &devices = DeviceMap::devices_nolock();
        const auto found = devices.constFind(key);
        if (found == devices.constEnd()) {
            if (!DeviceMap::hasRoomFor_nolock(key))
                return;
            auto device = std::make_shared<ZEPLDevice>();
            device->setUserData(record);
            device->setLogin(defaultUserName(), defaultPassword());
            device->setParam(address, port);
            DeviceMap::insert_nolock(key, device);
            if (appSettings().enableFactoryTest)
                commands.push_back({CmdFactoryTestMode, key, QVariant(true)});
            if (device->isConnectParaUsable())
                commands.push_back({CmdConnect, key, QVariant()});
        } else {
            const DevicePtr &device = found.value();
            device->setUserData(record);
            if (retriesConnect(device->getConnectStatus())) {
                device->setParam(address, port);
                if (device->isConnectParaUsable())
                    commands.push_back({CmdConnect, key, QVariant()});
            }
            if (device->isNeedReconnect()) {
                device->setParam(address, port);
                commands.push_back({CmdReconnect, key, QVariant()});
            }
        }
    }
    send(commands);
}

void SearchUpkeep::ageDevices()
{
    const uint64_t now = upkeepclock::nowMs();
    const DeviceHash devices = DeviceMap::snapshot();
    PendingCommands commands;
    for (auto it = devices.constBegin(); it != devices.constEnd(); ++it) {
        const DevicePtr &device = it.value();
        // Signed: a record stamped after "now" (a clock read just before the answer was
        // parsed) is young, not ancient.
        const int64_t age = static_cast<int64_t>(now) -
                            static_cast<int64_t>(device->getUserData().receive_time);
        const bool silent = age > static_cast<int64_t>(kAgeingLimitMs);
        if (device->getConnectStatus() != ChannelClosed) {
            if (silent)
                commands.push_back({CmdDisconnect, it.key(), QVariant()});
        } else if (!silent) {
            commands.push_back({CmdConnect, it.key(), QVariant()});
        } else {
            // Forgotten on the worker's thread, between its commands: a connect of this
            // camera that is queued or running there would otherwise leave an open
            // connection behind a device that is no longer in the map.
            QMetaObject::invokeMethod(IPCWorker::instance(), "forgetDevice", Qt::QueuedConnection,
                                      Q_ARG(QString, it.key()), Q_ARG(qint64, qint64(kAgeingLimitMs)));
        }
    }
    send(commands);
}
