// test_singleinstance.cpp - one program per user, with whole processes of ct_app_probe
// (the program's own start-up, offscreen, private runtime and configuration folders):
// a second start ends with 1 and the first is asked to show its window; after kill -9 of
// the first, a new start runs. Every process is stopped by its PID, also on failure.
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <signal.h>

#include "singleinstance.h"

namespace {

// Kills its process on destruction, so that a failed check leaves nothing running.
struct Program {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~Program()
    {
        if (process->state() != QProcess::NotRunning) {
            ::kill(pid_t(process->processId()), SIGKILL);
            process->waitForFinished(10000);
        }
    }
};

// True once a program accepts connections on the socket (a file left by a killed
// program refuses them).
bool listening(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    const bool up = socket.waitForConnected(1000);
    socket.abort();
    return up;
}

} // namespace

class TestSingleInstance final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void secondStartRaisesFirst();
    void startAfterKill9Runs();
    void lockInOneProcess();

private:
    void start(Program &program);
    QString probe_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSingleInstance::init()
{
    probe_ = QString::fromLocal8Bit(qgetenv("CT_APP_PROBE"));
    QVERIFY2(QFileInfo(probe_).isExecutable(), "CT_APP_PROBE names the probe program");
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("run")));
    QFile::setPermissions(dir_->filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
}

void TestSingleInstance::start(Program &program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_->filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_->filePath(QStringLiteral("config")));
    // No system bus in a test: the sleep watcher notes that and the program runs on.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + dir_->filePath(QStringLiteral("no-bus")));
    program.process->setProcessEnvironment(env);
    program.process->setProcessChannelMode(QProcess::MergedChannels);
    program.process->start(probe_, QStringList());
    QVERIFY(program.process->waitForStarted(10000));
}

void TestSingleInstance::secondStartRaisesFirst()
{
    Program first;
    start(first);
    // The first is up once it listens on its socket.
    SingleInstance view(dir_->filePath(QStringLiteral("run")));
    QTRY_VERIFY_WITH_TIMEOUT(listening(view.socketPath()), 20000);

    Program second;
    start(second);
    QVERIFY(second.process->waitForFinished(20000));
    QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process->exitCode(), 1);
    QVERIFY(!second.process->readAll().contains("qt.qpa")); // no window was made

    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += first.process->readAll()).contains(
                                 "a second start asked for the window"),
                             20000);
    QCOMPARE(first.process->state(), QProcess::Running);
}

void TestSingleInstance::startAfterKill9Runs()
{
    Program first;
    start(first);
    SingleInstance view(dir_->filePath(QStringLiteral("run")));
    QTRY_VERIFY_WITH_TIMEOUT(listening(view.socketPath()), 20000);
    ::kill(pid_t(first.process->processId()), SIGKILL);
    QVERIFY(first.process->waitForFinished(10000));
    QVERIFY(QFileInfo::exists(view.lockPath())); // the crash left its lock behind
    QVERIFY(!listening(view.socketPath()));

    Program next;
    start(next);
    // The new start takes the stale lock and runs; a third start is sent back to it.
    QTRY_VERIFY_WITH_TIMEOUT(listening(view.socketPath()), 20000);
    QCOMPARE(next.process->state(), QProcess::Running);
    Program third;
    start(third);
    QVERIFY(third.process->waitForFinished(20000));
    QCOMPARE(third.process->exitCode(), 1);
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += next.process->readAll()).contains(
                                 "a second start asked for the window"),
                             20000);
    QCOMPARE(next.process->state(), QProcess::Running);
}

void TestSingleInstance::lockInOneProcess()
{
    const QString run = dir_->filePath(QStringLiteral("run"));
    SingleInstance first(run);
    QVERIFY(first.tryLock());
    SingleInstance second(run);
    QVERIFY(!second.tryLock());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
