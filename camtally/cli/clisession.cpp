/*
 * clisession.cpp - start, search round and stop of the command line's engine.
 */
#include "clisession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>

#include "appsettings.h"
#include "devicemap.h"
#include "devparams.h"
#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcworker.h"
#include "lxzepl/ZEPLSdk.h"
#include "searchupkeep.h"

namespace {

// Statuses after which a connect will not succeed without a new attempt.
bool connectSettled(ChannelStatus status)
{
    return status == 1 || (status >= 2 && status <= 8) || status == ChannelConnectFailed;
}

} // namespace

CliSession::CliSession(const CliOptions &options, QObject *parent)
    : QObject(parent), options_(options)
{
    workerThread_.setObjectName(QStringLiteral("ct-worker"));
}

CliSession::~CliSession() { stop(); }

bool CliSession::start(QString *error)
{
    // The adapter layer reads the override when the LAN service starts.
    if (!options_.interfaces.isEmpty())
        qputenv("ZEPL_LAN_INTERFACES", options_.interfaces.toLocal8Bit());
    defaultUserName() = options_.user;
    if (options_.passwordGiven)
        defaultPassword() = options_.password;
    IPCWorker *worker = IPCWorker::instance();
    if (!worker->init()) {
        *error = QStringLiteral("the camera library did not start");
        return false;
    }
    worker->moveToThread(&workerThread_);
    workerThread_.start();
    started_ = true;
    // An interface that is still coming up (or none at all) makes the search fail; give it
    // a few seconds before giving up.
    for (int tries = 0; tries < 60; ++tries) {
        if (ZEPLSdk::lanSearchOnce() == LXt_Success)
            return true;
        QThread::msleep(50);
    }
    *error = QStringLiteral("no network interface to search on");
    return false;
}

QList<SearchRecord> CliSession::searchRound(bool connect)
{
    QList<SearchRecord> found;
    SearchUpkeep upkeep;
    const TargetSelection selection = options_.targets;
    const bool everything = selection.isEmpty();
    upkeep.setRecordFilter([&](const SearchRecord &record) {
        if (!everything && !selection.accepts(record))
            return false;
        found << record;
        return connect;
    });
    bool processed = false;
    QObject::connect(&upkeep, &SearchUpkeep::roundProcessed, this, [&processed]() { processed = true; });
    upkeep.startRound(options_.windowMs);
    waitUntil([&processed]() { return processed; }, options_.windowMs + 5000);
    selection.sort(found);
    return found;
}

void CliSession::waitConnections(const QList<SearchRecord> &targets, int timeoutMs)
{
    waitUntil(
        [&targets]() {
            for (const SearchRecord &r : targets) {
                const DevicePtr device = DeviceMap::find(serialOf(r));
                if (device && !connectSettled(device->getConnectStatus()))
                    return false;
            }
            return true;
        },
        timeoutMs);
}

bool CliSession::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void CliSession::stop()
{
    if (!started_)
        return;
    started_ = false;
    bool disconnected = false;
    auto conn = QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished, this,
                                 [&disconnected](int command, const QString &, int) {
                                     if (command == CmdDisconnectAll)
                                         disconnected = true;
                                 });
    Q_EMIT IPCEvent::instance()->sig_sendCommand(CmdDisconnectAll, QVariant(), QVariant(), QVariant());
    // Commands queued before it (a slow camera each) run first; never wait forever.
    waitUntil([&disconnected]() { return disconnected; }, 60000);
    QObject::disconnect(conn);
    workerThread_.quit();
    workerThread_.wait(10000);
    ZEPLSdk::release();
}
