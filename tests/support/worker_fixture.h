/*
 * worker_fixture.h - the third level of the fixture hierarchy, for the camtally tests: the
 * lab with camsim, the device worker started in the pc namespace through WorkerHost (as the
 * front ends start it), and the device map filled from a search, cameras connected.
 * Header-only: it needs camtally_core, which only the camtally tests link.
 */
#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "devicemap.h"
#include "lab_fixture.h"
#include "lxzepl/ZEPLDevice.h"
#include "lxzepl/ZEPLSdk.h"
#include "poll_until.h"
#include "workerhost.h"

namespace testsupport {

// The step between two polls in a Qt test: this thread's events, so that queued signals land.
struct QtEvents {
    void operator()() const { QCoreApplication::processEvents(); }
};

class WorkerFixture : public CamsimFixture {
public:
    ~WorkerFixture() override { stopWorker(); }

    // camsim with these cameras, then the worker on a thread of its own; the library's
    // threads start here, so they live in the pc namespace.
    bool startWorker(const netlab::ScenarioBuilder &cams, std::string *why, bool *skip = nullptr)
    {
        if (!startCamsim(cams, why, skip))
            return false;
        setenv("ZEPL_LAN_INTERFACES", "pc0", 1);
        host_ = std::make_unique<WorkerHost>();
        if (!host_->start()) {
            *why = "IPCWorker::init failed";
            return false;
        }
        return true;
    }

    // The worker stopped (cameras disconnected, library released), then camsim and the lab.
    void stopWorker()
    {
        if (host_ && host_->running() && !host_->stop())
            std::fprintf(stderr, "worker fixture: the worker did not stop; the library stays unreleased\n");
        host_.reset();
        DeviceMap::clear();
        unsetenv("ZEPL_LAN_INTERFACES");
        stopCamsim();
    }

    // Searches (bounded) until every camera answered, then puts one device per camera in
    // the device map with these credentials, connected when connect is true. The number of
    // devices in the map.
    int fillDeviceMap(bool connect = true, const QString &user = "admin", const QString &password = "583920")
    {
        QList<_tag_wqs_lan_search_userdata_s> found;
        for (int round = 0; round < 6 && found.size() < (int)cams_.cameras().size(); ++round) {
            ZEPLSdk::lanSearchOnce(); // a datagram can be lost: search again until all answered
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            found = ZEPLSdk::getSearchedDeviceUserdatas();
        }
        for (const auto &rec : found) {
            auto dev = std::make_shared<ZEPLDevice>();
            dev->setUserData(rec);
            dev->setParam(rec.address, rec.tcp_port);
            dev->setLogin(user, password);
            DeviceMap::insert(dev->serialNumber(), dev);
        }
        if (connect)
            for (const auto &dev : DeviceMap::snapshot())
                if (dev->connect(5000) == LXt_Success)
                    pollUntil([&] { return dev->getConnectStatus() == ChannelConnected; }, 5000, QtEvents());
        return DeviceMap::size();
    }

    // The serial number of camera k of the scenario.
    QString serial(int k) const { return QString::fromStdString(cams_.cameras().at(k).serial); }

private:
    std::unique_ptr<WorkerHost> host_;
};

} // namespace testsupport
