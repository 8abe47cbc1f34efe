/*
 * upkeep_lab.h - the upkeep's namespace test bed: private namespaces, camsim, and the
 * device worker started in the pc namespace on a thread of its own.
 */
#pragma once

#include <cjson/cJSON.h>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QList>
#include <QPair>
#include <QString>
#include <QThread>

#include "camsim_process.h"
#include "ct_net_fixture.h"
#include "devicemap.h"
#include "ipcworker.h"
#include "lxzepl/ZEPLSdk.h"
#include "netlab.h"
#include "scenario_builder.h"

// The namespaces, camsim and the worker on a thread of its own. The thread's start and end
// are also signalled through a std::mutex, because ThreadSanitizer does not see Qt's own
// hand-over (the worker is only reached through queued events once it has started).
class UpkeepLab {
public:
    ~UpkeepLab() { stop(); }

    // False with why; skip says that namespaces are unavailable.
    bool start(const netlab::ScenarioBuilder &cams, QString *why, bool *skip)
    {
        std::string reason;
        *skip = !netlab::Lab::available(&reason);
        if (*skip)
            return fail(why, reason);
        cams_ = cams;
        lab_ = std::make_unique<netlab::Lab>(
            std::vector<netlab::Link>{{"pc0", {"192.168.50.10/24"}, "cam0", cams.cidrs()}});
        if (!lab_->ok())
            return fail(why, "lab: " + lab_->error());
        camsim_ = std::make_unique<netlab::CamsimProcess>();
        if (!camsim_->start(*lab_, cams.json(), &reason))
            return fail(why, "camsim: " + reason);
        if (!lab_->enterPc())
            return fail(why, "cannot enter the pc namespace");
        setenv("ZEPL_LAN_INTERFACES", "pc0", 1);
        if (!IPCWorker::instance()->init())
            return fail(why, "IPCWorker::init failed");
        sdk_ = true;
        thread_ = std::make_unique<QThread>();
        QObject::connect(thread_.get(), &QThread::started, thread_.get(), [this] { mark(&started_); }, Qt::DirectConnection);
        QObject::connect(thread_.get(), &QThread::finished, thread_.get(), [this] { mark(&finished_); }, Qt::DirectConnection);
        IPCWorker::instance()->moveToThread(thread_.get());
        thread_->start();
        if (!ctnet::waitFor([this] { return marked(&started_); }, 5000))
            return fail(why, "worker thread did not start");
        return true;
    }

    void stop()
    {
        if (thread_) {
            thread_->quit();
            thread_->wait(10000);
            ctnet::waitFor([this] { return marked(&finished_); }, 1000);
            thread_.reset();
        }
        for (const DevicePtr &device : DeviceMap::snapshot())
            device->disconnect();
        DeviceMap::clear();
        if (sdk_)
            ZEPLSdk::release();
        sdk_ = false;
        unsetenv("ZEPL_LAN_INTERFACES");
        camsim_.reset();
        lab_.reset();
    }

    bool setLink(bool up) { return lab_ && lab_->ip(netlab::Side::Cams, {"link", "set", "cam0", up ? "up" : "down"}); }
    QString serial(int k) const { return QString::fromStdString(cams_.cameras().at(k).serial); }
    // camsim's login lines for one camera, as (user, result).
    QList<QPair<QString, int>> logins(const QString &serial) const
    {
        QList<QPair<QString, int>> out;
        auto events = camsim_->events();
        for (cJSON *e : events) {
            const auto text = [e](const char *key) {
                const cJSON *item = cJSON_GetObjectItem(e, key);
                return cJSON_IsString(item) ? QString::fromUtf8(item->valuestring) : QString();
            };
            const cJSON *result = cJSON_GetObjectItem(e, "result");
            if (text("event") == "login" && text("camera") == serial && cJSON_IsNumber(result))
                out << qMakePair(text("user"), result->valueint);
        }
        netlab::CamsimProcess::free_events(events);
        return out;
    }

private:
    bool fail(QString *why, const std::string &text)
    {
        *why = QString::fromStdString(text);
        stop();
        return false;
    }
    void mark(bool *flag)
    {
        std::lock_guard<std::mutex> locker(lock_);
        *flag = true;
    }
    bool marked(const bool *flag)
    {
        std::lock_guard<std::mutex> locker(lock_);
        return *flag;
    }

    netlab::ScenarioBuilder cams_;
    std::unique_ptr<netlab::Lab> lab_;
    std::unique_ptr<netlab::CamsimProcess> camsim_;
    std::unique_ptr<QThread> thread_;
    std::mutex lock_;
    bool started_ = false;
    bool finished_ = false;
    bool sdk_ = false;
};
