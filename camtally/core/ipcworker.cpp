/*
 * ipcworker.cpp - the device worker: creation, library start-up and the commands that end
 * within one call (connection, settings and maintenance commands).
 */
#include "ipcworker.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include <QCoreApplication>
#include <QUuid>
#include <QtDebug>

#include "appsettings.h"
#include "devparams.h"
#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcupgradeworker.h"
#include "lxzepl/ZEPLSdk.h"
#include "upkeepclock.h"

namespace {

// Pairs a command with its success and failure texts. sendResult finds the pair by command number,
// so a command missing from the table sends no result text.
struct ResultTexts {
    int command;
    const char *success;
    const char *failure;
};

// Listed for the translation tools; translated when sent.
const ResultTexts kResultTexts[] = {
    {CmdSetOSD, QT_TRANSLATE_NOOP("IPCWorker", "SetOSDSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetOSDFail")},
    {CmdSetIP, QT_TRANSLATE_NOOP("IPCWorker", "SetIPSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetIPFail")},
    {CmdSetQwt, QT_TRANSLATE_NOOP("IPCWorker", "SetQwtSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetQwtFail")},
    {CmdSetAudio, QT_TRANSLATE_NOOP("IPCWorker", "SetAudioSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetAudioFail")},
    {CmdSetVideo, QT_TRANSLATE_NOOP("IPCWorker", "SetVideoSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetVideoFail")},
    {CmdSetImage, QT_TRANSLATE_NOOP("IPCWorker", "SetImageSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetImageFail")},
    {CmdSetLamp, QT_TRANSLATE_NOOP("IPCWorker", "SetLampSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetLampFail")},
    {CmdSetSystem, QT_TRANSLATE_NOOP("IPCWorker", "SetSystemSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetSystemFail")},
    {CmdSetUser, QT_TRANSLATE_NOOP("IPCWorker", "SetUserSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SetUserFail")},
    {CmdSyncTime, QT_TRANSLATE_NOOP("IPCWorker", "SyncTimeSuccess"), QT_TRANSLATE_NOOP("IPCWorker", "SyncTimeFail")},
    {CmdReboot, QT_TRANSLATE_NOOP("IPCWorker", "RebootDeviceSuccess"),
     QT_TRANSLATE_NOOP("IPCWorker", "RebootDeviceFail")},
    {CmdSimpleReset, QT_TRANSLATE_NOOP("IPCWorker", "ResetDeviceSuccess"),
     QT_TRANSLATE_NOOP("IPCWorker", "ResetDeviceFail")},
    {CmdFullReset, QT_TRANSLATE_NOOP("IPCWorker", "ResetDeviceSuccess"),
     QT_TRANSLATE_NOOP("IPCWorker", "ResetDeviceFail")},
    {CmdClearCustom, QT_TRANSLATE_NOOP("IPCWorker", "ClearCustomSuccess"),
     QT_TRANSLATE_NOOP("IPCWorker", "ClearCustomFail")},
};

// The record in var2: as it is when it holds the record's type, else converted, else zero.
template <class T> T recordFrom(const QVariant &var)
{
    // devParaTypeId registers the type on its first use, so this comparison works even if
    // registerDevParaTypes has not run yet.
    const int type = devParaTypeId<T>();
    if (var.userType() == type)
        return var.value<T>();
    // The conversion is done on a copy, which leaves the caller's variant untouched.
    QVariant copy(var);
    if (copy.convert(type))
        return copy.value<T>();
    // A variant that neither holds the record nor converts to it gives an all-zero record, so the
    // caller always gets a defined value.
    T zero;
    std::memset(&zero, 0, sizeof zero);
    return zero;
}

// The lxzepl struct of the same layout (checked in devparams.h).
template <class LX, class T> LX lxRecord(const T &record)
{
    // Only the size is checked here. The copy is byte for byte, which relies on the field offsets
    // checked in devparams.h.
    static_assert(sizeof(LX) == sizeof(T), "same layout");
    LX out;
    std::memcpy(&out, &record, sizeof out);
    return out;
}

void logFailure(int ret)
{
    if (ret != LXt_Success)
        qCritical("ret = %d", ret);
}

} // namespace

// instanceId is a new UUID in its 128-bit id form for each worker, sent as text with every network
// change. The types are registered before the connection so that recordFrom and the outcome
// signals find their ids. The queued connection runs handleCommand on this object's thread, in the
// order the commands were sent.
IPCWorker::IPCWorker() : instanceId(QUuid::createUuid().toByteArray(QUuid::Id128))
{
    registerDevParaTypes();
    registerCmdOutcomeType();
    connect(IPCEvent::instance(), &IPCEvent::sig_sendCommand, this, &IPCWorker::handleCommand, Qt::QueuedConnection);
}

// Double-checked creation. The acquire load skips the mutex once the worker exists, and the second
// load under the lock stops two threads from both creating it. The worker is never deleted.
IPCWorker *IPCWorker::instance()
{
    static std::atomic<IPCWorker *> worker{nullptr};
    static std::mutex lock;
    IPCWorker *current = worker.load(std::memory_order_acquire);
    if (current)
        return current;
    std::lock_guard<std::mutex> locker(lock);
    current = worker.load(std::memory_order_relaxed);
    if (!current) {
        current = new IPCWorker;
        worker.store(current, std::memory_order_release);
    }
    return current;
}

bool IPCWorker::init()
{
    // The reconnect interval comes from the app settings. A failing code is logged and turned into
    // false.
    const LXt_Error ret = ZEPLSdk::init(nullptr, 128, 1, appSettings().reconnectInterval);
    if (ret == LXt_Success)
        return true;
    qCritical().noquote() << QString(" ret = %1").arg(ret);
    return false;
}

void IPCWorker::sendResult(const QString &key, int command, int ret)
{
    // Commands without an entry, such as connect, PTZ and the transfers, emit no result text.
    for (const ResultTexts &texts : kResultTexts)
        if (texts.command == command) {
            const char *text = ret == LXt_Success ? texts.success : texts.failure;
            Q_EMIT IPCEvent::instance()->sig_cmdResult(key, QCoreApplication::translate("IPCWorker", text));
            return;
        }
}

void IPCWorker::handleCommand(int command, QVariant var1, QVariant var2, QVariant var3)
{
    IPCEvent *hub = IPCEvent::instance();
    if (command == CmdLanSearch) {
        // The search finishes with an empty key, and the search call's own code becomes ret.
        Q_EMIT hub->sig_cmdFinished(command, QString(), ZEPLSdk::lanSearchOnce(), CmdOutcome());
        return;
    }
    if (command == CmdDisconnectAll) {
        // The loop runs over a copy, so the map can be emptied afterwards. Every device is
        // disconnected before it is dropped.
        const DeviceHash devices = DeviceMap::snapshot();
        for (const DevicePtr &device : devices)
            device->disconnect();
        DeviceMap::clear();
        Q_EMIT hub->sig_cmdFinished(command, QString(), LXt_Success, CmdOutcome());
        return;
    }

    const QString key = var1.toString();
    const DevicePtr device = DeviceMap::find(key);
    // An unknown key still gets a finished signal with -1 and NotInDeviceMap. This happens before
    // the range check, so an unknown key with any command number ends this way.
    if (!device) {
        qWarning().noquote() << QString("%1 : %2").arg(command).arg(key);
        Q_EMIT hub->sig_cmdFinished(command, key, -1, CmdOutcome::of(CmdOutcome::NotInDeviceMap));
        return;
    }
    // A known key with a command outside 2-23 ends here with no finished signal.
    if (command < CmdConnect || command > CmdUpgrade)
        return;
    const int reason = stopReason_.load();
    // While stopped, every command except disconnect ends at once with the stop reason and nothing
    // reaches the camera.
    if (reason >= 0 && command != CmdDisconnect) {
        Q_EMIT hub->sig_cmdFinished(command, key, LXt_Failed, CmdOutcome::of(CmdOutcome::Kind(reason)));
        return;
    }

    int ret = LXt_Success;
    // The ranges overlap on purpose: 20 and 21 go to the connection commands before the range
    // tests. Then 5-14 go to settings (14 is PTZ), 15-19 go to maintenance, 22 is import and 23 is
    // upgrade.
    if (command <= CmdDisconnect || command == CmdFactoryTestMode || command == CmdSetLogin)
        ret = runConnectionCommand(command, device, var2, var3);
    else if (command <= CmdPtzControl)
        ret = runSettingsCommand(command, device, key, var2);
    else if (command <= CmdClearCustom)
        ret = runMaintenanceCommand(command, device, key, var2);
    else if (command == CmdImportFile)
        ret = startImport(device, key, var2.toInt(), var3.toInt());
    else
        ret = startUpgrade(device, key, var2.toInt());
    // A started transfer emits its own finished signal when it ends, so nothing is emitted here
    // for kFileWorkerStarted.
    if (ret != kFileWorkerStarted)
        Q_EMIT hub->sig_cmdFinished(command, key, ret, outcomeOf(command, device, ret));
}

CmdOutcome IPCWorker::outcomeOf(int command, const DevicePtr &device, int ret)
{
    if (ret == LXt_Success)
        return CmdOutcome();
    // For connect and reconnect, the outcome comes from the connection status rather than from the
    // library's last result.
    if (command == CmdConnect || command == CmdReconnect)
        return CmdOutcome::fromConnectStatus(device->getConnectStatus());
    // For a transfer, LXt_Failed before any worker starts is reported as FileVersionInvalid.
    if ((command == CmdImportFile || command == CmdUpgrade) && ret == LXt_Failed)
        return CmdOutcome::of(CmdOutcome::FileVersionInvalid);
    return CmdOutcome::fromDeviceCall(ret, ZEPLDevice::lastLibraryResult(), device->getConnectStatus());
}

void IPCWorker::stopAll(CmdOutcome::Kind reason)
{
    // The reason is stored before the lock is taken, so a command handled meanwhile is already
    // refused by handleCommand. Each running transfer is then asked to stop.
    stopReason_.store(int(reason));
    std::lock_guard<std::mutex> locker(transfersLock_);
    for (IPCUpgradeWorker *worker : transfers_)
        worker->requestStop(reason);
}

void IPCWorker::resumeAll()
{
    // Only clears the flag. Transfers already asked to stop stay stopped, and refused commands are
    // not run again.
    stopReason_.store(-1);
}

bool IPCWorker::stopped() const
{
    return stopReason_.load() >= 0;
}

QStringList IPCWorker::runningTransfers() const
{
    std::lock_guard<std::mutex> locker(transfersLock_);
    return transfers_.keys();
}

void IPCWorker::forgetDevice(QString key, qint64 maxAgeMs)
{
    const DevicePtr device = DeviceMap::find(key);
    if (!device || device->getConnectStatus() != ChannelClosed)
        return;
    // Both values are widened to signed 64 bits, so a receive_time later than now gives a negative
    // age instead of wrapping around. With receive_time 1000, now 7000 and maxAgeMs 5000, the age
    // is 6000 and the closed device is removed; an age equal to maxAgeMs keeps it.
    const int64_t age =
        static_cast<int64_t>(upkeepclock::nowMs()) - static_cast<int64_t>(device->getUserData().receive_time);
    if (age <= maxAgeMs)
        return;
    DeviceMap::remove(key);
}

int IPCWorker::runConnectionCommand(int command, const DevicePtr &device, const QVariant &var2,
                                    const QVariant &var3)
{
    int ret = LXt_Success;
    switch (command) {
    case CmdConnect:
        // Connect returns once the login has been started; its end shows in the connection status.
        return device->connect(kConnectTimeoutMs);
    case CmdReconnect:
        device->disconnect();
        return device->connect(kConnectTimeoutMs);
    case CmdDisconnect:
        // Disconnect has no result to check and always counts as a success.
        device->disconnect();
        return LXt_Success;
    case CmdFactoryTestMode:
        ret = device->EnableFactoryTestMode(var2.toInt());
        break;
    case CmdSetLogin:
        // The new credentials are stored before resetConnectParam is called.
        device->setLogin(var2.toString(), var3.toString());
        ret = device->resetConnectParam();
        break;
    default:
        break;
    }
    // Connect, reconnect and disconnect return before this point, so only factory test mode and
    // set login failures are logged.
    logFailure(ret);
    return ret;
}

int IPCWorker::runSettingsCommand(int command, const DevicePtr &device, const QString &key, const QVariant &var2)
{
    int ret = LXt_Success;
    switch (command) {
    case CmdSetOSD:
        ret = device->setVideoOSD(lxRecord<osd_param_s>(recordFrom<DevOSDPara>(var2)));
        break;
    case CmdSetIP:
        ret = device->lanSetNetwork(QString::fromLatin1(instanceId),
                                    lxRecord<net_param_s>(recordFrom<DevNetPara>(var2)));
        break;
    case CmdSetQwt:
        ret = device->setQWT(lxRecord<qwt_param_s>(recordFrom<DevQWTPara>(var2)));
        break;
    case CmdSetAudio:
        ret = device->setAudioEncoder(lxRecord<audio_param_s>(recordFrom<DevAudioPara>(var2)));
        break;
    case CmdSetVideo:
        ret = device->setVideoEncoder(lxRecord<video_param_s>(recordFrom<DevVideoPara>(var2)));
        break;
    case CmdSetImage:
        ret = device->setVideoColor(lxRecord<image_param_s>(recordFrom<DevImagePara>(var2)));
        break;
    case CmdSetLamp:
        ret = device->setLamp(lxRecord<lamp_param_s>(recordFrom<DevLampPara>(var2)));
        break;
    case CmdSetSystem:
        ret = device->setSystem(lxRecord<system_param_s>(recordFrom<DevSystemPara>(var2)));
        break;
    case CmdSetUser:
        // setUser sends its own result text, because a re-login may follow the change.
        return setUser(device, key, var2);
    case CmdPtzControl: {
        const DevPtzPara ptz = recordFrom<DevPtzPara>(var2);
        // PTZ sends no result text; only a failure is logged.
        ret = device->ptzControl(static_cast<wqp_cmd_ptz_e>(ptz.command), ptz.value1, ptz.value2);
        logFailure(ret);
        return ret;
    }
    default:
        return ret;
    }
    // Only the set commands that break out of the switch send a result text.
    sendResult(key, command, ret);
    return ret;
}

int IPCWorker::setUser(const DevicePtr &device, const QString &key, const QVariant &var2)
{
    const DevAccountPara account = recordFrom<DevAccountPara>(var2);
    const int ret = device->setDefaultUser(lxRecord<account_s>(account));
    // The text reflects only the account change. The ret returned below may still come from the
    // re-login.
    sendResult(key, CmdSetUser, ret);
    if (ret != LXt_Success)
        return ret;
    const QString password = textField(account.password, sizeof account.password);
    // The password did not change, so the current session stays valid and no re-login is needed.
    if (device->loginPassword() == password)
        return LXt_Success;
    // The camera now refuses the old password: log in again with the new one.
    device->disconnect();
    // The user name is kept and only the password is replaced.
    device->setLogin(device->loginUser(), password);
    // The connect result becomes the command's ret, so a failed re-login fails the command even
    // though the result text said success.
    return device->connect(kConnectTimeoutMs);
}

int IPCWorker::runMaintenanceCommand(int command, const DevicePtr &device, const QString &key, const QVariant &var2)
{
    int ret = LXt_Success;
    switch (command) {
    case CmdSyncTime:
        ret = device->syncDeviceTime();
        break;
    case CmdReboot:
        ret = device->rebootDevice();
        break;
    case CmdSimpleReset:
        // The simple reset passes 0 and the full reset passes 1 to the same device call.
        ret = device->resetDevice(0);
        break;
    case CmdFullReset:
        ret = device->resetDevice(1);
        break;
    case CmdClearCustom:
        ret = device->clearCustomData();
        // A non-zero var2 adds a full reset after a successful clear. The result text and ret then
        // belong to that reset.
        if (ret == LXt_Success && var2.toInt() != 0)
            ret = device->resetDevice(1);
        break;
    default:
        return ret;
    }
    sendResult(key, command, ret);
    return ret;
}
