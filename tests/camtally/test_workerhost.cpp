// The worker's owner: the worker is stopped before the library is released, a worker that
// does not end keeps the library, and a stopped host can start again. The library starts
// without adapters (the test runs in a network namespace of its own): no camera is needed.
#include <QtTest>
#include <atomic>
#include <mutex>

#include "ct_net_fixture.h"
#include "ipccommand.h"
#include "workerhost.h"

namespace {

// What the finished-command slot saw. The slot runs on the worker's thread and is handed over
// inside Qt, which the thread sanitizer cannot see: it keeps no captured state and takes a
// lock the sanitizer does see.
std::mutex g_finishedLock;
QString g_finishedThread;
std::atomic<bool> g_finished{false};

void noteFinished(int command, const QString &, int, const CmdOutcome &)
{
    if (command != CmdReboot)
        return;
    std::lock_guard<std::mutex> hold(g_finishedLock);
    g_finishedThread = QThread::currentThread()->objectName();
    g_finished.store(true);
}

// Whether the camera library is started; a released one is started and released again.
bool libraryStarted()
{
    const LXt_Error ret = ZEPLSdk::init(nullptr, 1, 0, 5);
    if (ret == LXt_Success)
        ZEPLSdk::release();
    return ret == LXt_AlreadyInited;
}

// Keeps the worker's thread busy until open() (or the destructor).
class WorkerGate {
public:
    WorkerGate()
    {
        auto open = open_;
        QMetaObject::invokeMethod(
            IPCWorker::instance(),
            [open]() {
                while (!open->load())
                    QThread::msleep(5);
            },
            Qt::QueuedConnection);
    }
    ~WorkerGate() { open(); }
    void open() { open_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(false);
};

bool workerIsHome()
{
    return IPCWorker::instance()->thread() == QThread::currentThread();
}

} // namespace

class TestWorkerHost final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        registerCmdOutcomeType();
        QVERIFY(!libraryStarted());
    }
    void cleanup()
    {
        DeviceMap::clear();
        IPCWorker::instance()->resumeAll();
    }

    // A command still queued when the stop begins ends as stopped, without reaching its
    // camera; only then are the cameras disconnected and the library released.
    void queuedCommandEndsStoppedBeforeTheRelease()
    {
        ctnet::CmdRecorder recorder;
        WorkerGate gate;
        WorkerHost host([&gate](const std::function<bool()> &done, int timeoutMs) {
            gate.open(); // the worker reaches the queued command only now
            return ctnet::waitFor(done, timeoutMs);
        });
        QVERIFY(host.start());
        DeviceMap::insert(QStringLiteral("CTQUEUED"), std::make_shared<ZEPLDevice>());
        ctnet::send(CmdReboot, QStringLiteral("CTQUEUED"));
        QVERIFY(host.stop());
        QCOMPARE(recorder.outcomeText(CmdReboot, QStringLiteral("CTQUEUED")), QStringLiteral("Aborted"));
        QCOMPARE(recorder.finishedCount(CmdDisconnectAll, QString()), 1);
        QCOMPARE(DeviceMap::size(), 0);
        QVERIFY(workerIsHome());
        QVERIFY(!libraryStarted());
    }

    // A worker whose thread does not end in time may still be inside the library: it is
    // not released, and the caller is told why.
    void workerThatDoesNotEndKeepsTheLibrary()
    {
        WorkerGate gate;
        WorkerHost host;
        QVERIFY(host.start());
        WorkerHost::Limits limits;
        limits.transfersMs = 0;
        limits.disconnectMs = 200;
        limits.threadMs = 200;
        QVERIFY(!host.stop(limits));
        QVERIFY(!host.workerEnded());
        QVERIFY(host.transfersLeft().isEmpty());
        QVERIFY(libraryStarted());
        // Once free, the worker still disconnects and comes home; then the library can go.
        gate.open();
        QVERIFY(ctnet::waitFor(workerIsHome, 5000));
        ZEPLSdk::release();
    }

    // The worker comes home at every stop, so a second start moves it to a new thread
    // that runs its commands.
    void stoppedHostStartsAgain()
    {
        WorkerHost host;
        for (int round = 0; round < 2; ++round) {
            {
                std::lock_guard<std::mutex> hold(g_finishedLock);
                g_finishedThread.clear();
                g_finished.store(false);
            }
            // Connected before the worker's thread starts: the slot runs on that thread.
            const auto conn = QObject::connect(IPCEvent::instance(), &IPCEvent::sig_cmdFinished, &noteFinished);
            QVERIFY(host.start());
            // A camera the map does not know: the worker answers at once, nothing is sent.
            ctnet::send(CmdReboot, QStringLiteral("CTUNKNOWN"));
            const bool answered = ctnet::waitFor([] { return g_finished.load(); }, 5000);
            const bool stopped = host.stop();
            QObject::disconnect(conn);
            QVERIFY2(answered, qPrintable(QStringLiteral("round %1").arg(round)));
            QString thread;
            {
                std::lock_guard<std::mutex> hold(g_finishedLock);
                thread = g_finishedThread;
            }
            QCOMPARE(thread, QStringLiteral("ct-worker"));
            QVERIFY(stopped);
            QVERIFY(workerIsHome());
        }
        QVERIFY(!libraryStarted());
    }
};

QTEST_GUILESS_MAIN(TestWorkerHost)
#include "test_workerhost.moc"
