/*
 * upgradereturn.cpp - search rounds for upgraded cameras. A camera counts as back only on
 * evidence that it went through its restart: it reports another version, its run time
 * went back, or it was seen away (a round without its answer, its connection lost) before
 * it answered again. A first answer from a camera that has not gone down yet does not
 * count.
 */
#include "upgradereturn.h"

#include <algorithm>

#include "devicemap.h"
#include "devparams.h"
#include "lxzepl/ZEPLSdk.h"

namespace {

// Rounds start at most this often, so that a camera that takes minutes to return is
// looked for every few seconds without flooding the network.
constexpr int kMinRoundPeriodMs = 3000;
// A restart shows as run time that fell this many seconds behind our clock.
constexpr qint64 kRunTimeSlackS = 5;

QString serialText(const _tag_wqs_lan_search_userdata_s &record)
{
    return textField(record.serial_no, sizeof record.serial_no);
}

QString versionText(const _tag_wqs_lan_search_userdata_s &record)
{
    return textField(record.software_version, sizeof record.software_version);
}

} // namespace

UpgradeReturn::UpgradeReturn(int windowMs)
    : windowMs_(windowMs), periodMs_(std::max(windowMs + 500, kMinRoundPeriodMs))
{
}

void UpgradeReturn::expect(const QString &serial, qint64 nowMs)
{
    Camera camera;
    camera.expectedAtMs = nowMs;
    const DevicePtr device = DeviceMap::find(serial);
    if (device)
        camera.before = device->getUserData();
    else
        camera.before = _tag_wqs_lan_search_userdata_s{};
    cameras_.insert(serial, camera);
}

void UpgradeReturn::poll(qint64 nowMs)
{
    if (!waiting())
        return;
    for (auto it = cameras_.begin(); it != cameras_.end(); ++it) {
        if (it->back || it->gone)
            continue;
        const DevicePtr device = DeviceMap::find(it.key());
        if (device && device->getConnectStatus() != ChannelConnected)
            it->gone = true;
    }
    if (roundStartMs_ >= 0 && nowMs - roundStartMs_ >= windowMs_) {
        readRound();
        roundStartMs_ = -1;
    }
    if (roundStartMs_ < 0 && nowMs >= nextRoundMs_ && waiting()) {
        // Cameras expected from now on must not count this round's answers as a look.
        roundStartMs_ = nowMs;
        nextRoundMs_ = nowMs + periodMs_;
        ZEPLSdk::lanSearchOnce();
    }
}

void UpgradeReturn::readRound()
{
    QHash<QString, _tag_wqs_lan_search_userdata_s> answered;
    for (const _tag_wqs_lan_search_userdata_s &record : ZEPLSdk::getSearchedDeviceUserdatas())
        answered.insert(serialText(record), record);
    for (auto it = cameras_.begin(); it != cameras_.end(); ++it) {
        // A round that began before the upgrade ended says nothing about the return.
        if (it->back || it->expectedAtMs > roundStartMs_)
            continue;
        it->lookedFor = true;
        const auto found = answered.constFind(it.key());
        if (found == answered.constEnd()) {
            it->gone = true;
            continue;
        }
        if (it->gone || restarted(*it, found.value())) {
            it->back = true;
            it->version = versionText(found.value());
        }
    }
}

bool UpgradeReturn::restarted(const Camera &camera, const _tag_wqs_lan_search_userdata_s &now)
{
    if (versionText(now) != versionText(camera.before))
        return true;
    if (camera.before.device_run_time == 0 || camera.before.receive_time == 0)
        return false;
    const qint64 ourSeconds = static_cast<qint64>(now.receive_time - camera.before.receive_time) / 1000;
    return static_cast<qint64>(now.device_run_time) + kRunTimeSlackS <
           static_cast<qint64>(camera.before.device_run_time) + ourSeconds;
}

bool UpgradeReturn::waiting() const
{
    for (const Camera &camera : cameras_)
        if (!camera.back)
            return true;
    return false;
}

bool UpgradeReturn::eachLookedFor() const
{
    for (const Camera &camera : cameras_)
        if (!camera.back && !camera.lookedFor)
            return false;
    return true;
}

bool UpgradeReturn::isBack(const QString &serial) const { return cameras_.value(serial).back; }

QString UpgradeReturn::version(const QString &serial) const { return cameras_.value(serial).version; }
