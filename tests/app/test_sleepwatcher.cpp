// test_sleepwatcher.cpp - suspend and resume from logind's PrepareForSleep signal, on a
// private dbus-daemon started (and stopped, by its PID) by this test: the test owns the
// name org.freedesktop.login1 there and emits the signal as logind does.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>

#include "sleepwatcher.h"

class TestSleepWatcher final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void prepareForSleep_data();
    void prepareForSleep();
    void otherSenderIsIgnored();
    void noBusMeansNoWatch();

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

void TestSleepWatcher::initTestCase()
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (exe.isEmpty()) {
        QSKIP("dbus-daemon missing: scripts/deps.sh installs dbus");
    }
    QVERIFY(dir_.isValid());
    address_ = QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("bus"));
    daemon_.start(exe, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--address=") + address_,
                        QStringLiteral("--print-address=1")});
    QVERIFY(daemon_.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(daemon_.canReadLine(), 10000); // it prints once it listens
}

void TestSleepWatcher::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    if (daemon_.state() != QProcess::NotRunning) {
        ::kill(pid_t(daemon_.processId()), SIGTERM);
        if (!daemon_.waitForFinished(10000)) {
            ::kill(pid_t(daemon_.processId()), SIGKILL);
            daemon_.waitForFinished(10000);
        }
    }
}

void TestSleepWatcher::prepareForSleep_data()
{
    QTest::addColumn<bool>("start");
    QTest::newRow("before sleep") << true;
    QTest::newRow("after wake-up") << false;
}

void TestSleepWatcher::prepareForSleep()
{
    QFETCH(bool, start);
    QDBusConnection logind = QDBusConnection::connectToBus(address_, QStringLiteral("logind"));
    QVERIFY(logind.isConnected());
    QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    QDBusConnection program = QDBusConnection::connectToBus(address_, QStringLiteral("program"));
    SleepWatcher watcher(program);
    QVERIFY(watcher.watching());
    QSignalSpy sleeping(&watcher, &SleepWatcher::sig_aboutToSleep);
    QSignalSpy resumed(&watcher, &SleepWatcher::sig_resumed);

    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << start;
    QVERIFY(logind.send(signal));
    QSignalSpy &expected = start ? sleeping : resumed;
    QTRY_COMPARE(expected.count(), 1);
    QCOMPARE((start ? resumed : sleeping).count(), 0);
}

void TestSleepWatcher::otherSenderIsIgnored()
{
    // Only logind may put the program to sleep: the same signal from another sender is not
    // taken. A marker from logind afterwards shows that the stranger's was dropped, not late.
    QDBusConnection logind = QDBusConnection::connectToBus(address_, QStringLiteral("logind"));
    QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    QDBusConnection stranger = QDBusConnection::connectToBus(address_, QStringLiteral("stranger"));
    QDBusConnection program = QDBusConnection::connectToBus(address_, QStringLiteral("program"));
    SleepWatcher watcher(program);
    QSignalSpy sleeping(&watcher, &SleepWatcher::sig_aboutToSleep);
    QSignalSpy resumed(&watcher, &SleepWatcher::sig_resumed);
    const auto prepare = [](bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << start;
        return signal;
    };
    QVERIFY(stranger.send(prepare(true)));
    QVERIFY(stranger.send(prepare(true)));
    // The bus answers a call only after routing what the caller sent before it: once this
    // returns, the stranger's signals (had they matched) would be ahead of the marker.
    const QDBusMessage id = stranger.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    QCOMPARE(id.type(), QDBusMessage::ReplyMessage);
    QVERIFY(logind.send(prepare(false)));
    QTRY_COMPARE(resumed.count(), 1);
    QCOMPARE(sleeping.count(), 0);
}

void TestSleepWatcher::noBusMeansNoWatch()
{
    QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("nothing-here")),
        QStringLiteral("none"));
    QVERIFY(!none.isConnected());
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no D-Bus system bus")));
    SleepWatcher watcher(none);
    QVERIFY(!watcher.watching());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(TestSleepWatcher)
#include "test_sleepwatcher.moc"
