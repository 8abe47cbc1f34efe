/*
 * ct_net_fixture.h - a camtally test against camsim: the shared fixture's connected worker
 * (tests/support/worker_fixture.h: private namespaces, the device worker started in the pc
 * namespace, the device map filled from a search), a thread-safe record of the worker's
 * answers and camsim's event log as JSON objects.
 * Usable from Qt Test and GoogleTest alike (no test macros inside).
 */
#pragma once

#include <chrono>
#include <climits>
#include <cjson/cJSON.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>
#include <QVariant>

#include "camsim_process.h"
#include "devicemap.h"
#include "ipcevent.h"
#include "ipcworker.h"
#include "lxzepl/ZEPLDevice.h"
#include "lxzepl/ZEPLSdk.h"
#include "netlab.h"
#include "poll_until.h"
#include "scenario_builder.h"
#include "worker_fixture.h"

namespace ctnet {

// The shared polling helper with this thread's events run between the polls.
template <class Pred> inline bool waitFor(Pred pred, int timeout_ms)
{
    return testsupport::pollUntil(pred, timeout_ms, testsupport::QtEvents());
}

// Writes a valid file of this kind ("firmware", "config", "custom") for the model with
// camfile (its path in $CAMFILE); false when camfile is missing or failed.
inline bool makeCamFile(const char *kind, const char *model, const QString &path)
{
    QProcess camfile;
    camfile.start(qEnvironmentVariable("CAMFILE"), {kind, "--model", model, "--random-bytes", "300000", "--out", path});
    return camfile.waitForFinished(30000) && camfile.exitStatus() == QProcess::NormalExit && camfile.exitCode() == 0;
}

inline void send(int command, const QVariant &var1 = {}, const QVariant &var2 = {}, const QVariant &var3 = {})
{
    Q_EMIT IPCEvent::instance()->sig_sendCommand(command, var1, var2, var3);
}

struct Finished {
    int command;
    QString key;
    int ret;
    CmdOutcome outcome;
};

// Records sig_cmdResult and sig_cmdFinished from whatever thread emits them.
class CmdRecorder {
public:
    CmdRecorder() : state_(std::make_shared<State>())
    {
        auto s = state_;
        results_ = QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdResult,
                                    [s](const QString &key, const QString &text) {
                                        std::lock_guard<std::mutex> g(s->lock);
                                        s->results.push_back({key, text});
                                    });
        finished_ = QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished,
                                     [s](int command, const QString &key, int ret, const CmdOutcome &outcome) {
                                         std::lock_guard<std::mutex> g(s->lock);
                                         s->finished.push_back({command, key, ret, outcome});
                                     });
    }
    ~CmdRecorder()
    {
        QObject::disconnect(results_);
        QObject::disconnect(finished_);
    }
    CmdRecorder(const CmdRecorder &) = delete;
    CmdRecorder &operator=(const CmdRecorder &) = delete;

    void clear()
    {
        std::lock_guard<std::mutex> g(state_->lock);
        state_->results.clear();
        state_->finished.clear();
    }
    // The result texts for one camera, in the order sent.
    QStringList results(const QString &key) const
    {
        std::lock_guard<std::mutex> g(state_->lock);
        QStringList out;
        for (const auto &r : state_->results)
            if (r.first == key)
                out << r.second;
        return out;
    }
    std::vector<Finished> finished() const
    {
        std::lock_guard<std::mutex> g(state_->lock);
        return state_->finished;
    }
    // Waits for the n-th (from 1) sig_cmdFinished of this command and key; its ret, or
    // INT_MIN when it did not come in time.
    int waitFinished(int command, const QString &key, int timeout_ms, int n = 1) const
    {
        int ret = INT_MIN;
        waitFor(
            [&] {
                int seen = 0;
                for (const auto &f : finished())
                    if (f.command == command && f.key == key && ++seen == n) {
                        ret = f.ret;
                        return true;
                    }
                return false;
            },
            timeout_ms);
        return ret;
    }
    // The outcome of the n-th (from 1) sig_cmdFinished of this command and key; the text
    // "none" when it has not come.
    QString outcomeText(int command, const QString &key, int n = 1) const
    {
        int seen = 0;
        for (const auto &f : finished())
            if (f.command == command && f.key == key && ++seen == n)
                return f.outcome.text();
        return QStringLiteral("none");
    }
    // How many sig_cmdFinished came for this command and key.
    int finishedCount(int command, const QString &key) const
    {
        int seen = 0;
        for (const auto &f : finished())
            seen += f.command == command && f.key == key;
        return seen;
    }
    bool waitResult(const QString &key, const QString &text, int timeout_ms) const
    {
        return waitFor([&] { return results(key).contains(text); }, timeout_ms);
    }

private:
    struct State {
        std::mutex lock;
        std::vector<std::pair<QString, QString>> results;
        std::vector<Finished> finished;
    };
    std::shared_ptr<State> state_;
    QMetaObject::Connection results_;
    QMetaObject::Connection finished_;
};

// Collects the Qt log lines of every thread, by type, while it exists (one at a time);
// each line is passed on to the handler that was installed before.
class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard<std::mutex> g(state().lock);
        state().lines.clear();
        state().previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(state().previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines(QtMsgType type) const
    {
        std::lock_guard<std::mutex> g(state().lock);
        QStringList out;
        for (const auto &line : state().lines)
            if (line.first == type)
                out << line.second;
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(state().lock);
        state().lines.clear();
    }

private:
    struct State {
        std::mutex lock;
        std::vector<std::pair<QtMsgType, QString>> lines;
        QtMessageHandler previous = nullptr;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        QtMessageHandler previous;
        {
            std::lock_guard<std::mutex> g(state().lock);
            state().lines.push_back({type, text});
            previous = state().previous;
        }
        if (previous)
            previous(type, context, text);
    }
};

// One lab per test case (or per test function): start() brings everything up, stop() (or
// the destructor) takes it all down again, also after a failed start.
class CtNet : public testsupport::WorkerFixture {
public:
    // False with *why on failure; *skip says the namespaces are unavailable (skip the test).
    bool start(const netlab::ScenarioBuilder &cams, QString *why, bool *skip = nullptr)
    {
        std::string reason;
        if (startWorker(cams, &reason, skip))
            return true;
        *why = QString::fromStdString(reason);
        stop();
        return false;
    }
    void stop() { stopWorker(); }

    // camsim's event log so far, one object per line.
    std::vector<QJsonObject> events() const
    {
        std::vector<QJsonObject> out;
        auto all = camsim_->events();
        for (cJSON *e : all) {
            char *text = cJSON_PrintUnformatted(e);
            out.push_back(QJsonDocument::fromJson(QByteArray(text)).object());
            cJSON_free(text);
        }
        netlab::CamsimProcess::free_events(all);
        return out;
    }
    // The TCP events of one kind ("request", "import", "account", ...) of one camera,
    // optionally only those with this message code.
    std::vector<QJsonObject> tcpEvents(const QString &serial, const QString &event, int code = -1) const
    {
        std::vector<QJsonObject> out;
        for (const auto &e : events())
            if (e.value("transport").toString() == "tcp" && e.value("event").toString() == event &&
                e.value("camera").toString() == serial && (code < 0 || e.value("code").toInt() == code))
                out.push_back(e);
        return out;
    }
    // The LAN requests with this code.
    std::vector<QJsonObject> lanRequests(int code) const
    {
        std::vector<QJsonObject> out;
        for (const auto &e : events())
            if (e.value("transport").toString() == "lan" && e.value("event").toString() == "request" &&
                e.value("code").toInt() == code)
                out.push_back(e);
        return out;
    }
    // Waits until pred holds for camsim's event log (camsim writes some lines just after
    // it answered).
    bool waitEvents(const std::function<bool(const std::vector<QJsonObject> &)> &pred, int timeout_ms) const
    {
        return waitFor([&] { return pred(events()); }, timeout_ms);
    }
};

} // namespace ctnet
