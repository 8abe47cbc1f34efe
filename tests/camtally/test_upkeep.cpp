/*
 * test_upkeep.cpp - search rounds and connection upkeep.
 * Unit part: search records built here, a stepped clock and no worker; the commands the
 * upkeep sends to the worker are read from IPCEvent.
 * Net part ("net" argument): a real worker thread and camsim in private namespaces; the
 * upkeep runs real rounds, connects the camera it finds, disconnects it once it has been
 * silent for longer than the ageing limit (the cams link is taken down and the clock
 * stepped), connects it again when it is back in time and forgets it otherwise.
 */
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

#include "appsettings.h"
#include "devicemap.h"
#include "ipccommand.h"
#include "ipcevent.h"
#include "ipcworker.h"
#include "searchupkeep.h"
#include "ct_net_fixture.h"
#include "upkeepclock.h"
#include "zepldevice_p.h"

namespace {
using Record = _tag_wqs_lan_search_userdata_s;

// Starts from initSearchRecordDefaults and copies at most size-1 characters of serial and address,
// so longer inputs are cut and the last byte keeps its default value.
Record makeRecord(const char *serial, const char *address, uint64_t receiveTime, int port = 34567)
{
    Record r;
    initSearchRecordDefaults(&r);
    std::strncpy(r.serial_no, serial, sizeof r.serial_no - 1);
    std::strncpy(r.address, address, sizeof r.address - 1);
    r.tcp_port = port;
    r.receive_time = receiveTime;
    return r;
}

// "command:key" or "command:key:var2" for every command sent so far.
QStringList commandsSent(const QSignalSpy &spy)
{
    // The spy stores each QVariant argument wrapped in another QVariant, hence value<QVariant>()
    // to unwrap it. var3 is shown only by its presence. For example, command 20 with key SN1 and
    // var2 true gives "20:SN1:true".
    QStringList out;
    for (const QList<QVariant> &args : spy) {
        QString text = QString::number(args.at(0).toInt()) + ":" + args.at(1).value<QVariant>().toString();
        const QVariant var2 = args.at(2).value<QVariant>();
        if (var2.isValid())
            text += ":" + var2.toString();
        if (args.at(3).value<QVariant>().isValid())
            text += ":var3";
        out << text;
    }
    return out;
}

// Writes the status straight into the implementation, so a test can put a device in any state
// without a worker.
void setStatus(const DevicePtr &device, int status)
{
    ZEPLDeviceImpl::of(*device)->cmd_status = status;
}

QString connectAddress(const DevicePtr &device)
{
    const ZEPLDeviceImpl *d = ZEPLDeviceImpl::of(*device);
    std::lock_guard<std::mutex> locker(d->mutex);
    return d->conn_ip + ":" + QString::number(d->conn_port);
}

// Clock value for the unit tests. Tests move it forward by hand, so ageing depends only on the
// numbers they add.
std::atomic<uint64_t> steppedNow{1000000};
} // namespace

class TestUpkeepUnit final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Routes the upkeep's clock to steppedNow for every unit test. cleanupTestCase installs an
    // empty source again.
    void initTestCase()
    {
        upkeepclock::setSource([] { return steppedNow.load(); });
    }
    void cleanupTestCase() { upkeepclock::setSource({}); }
    // DeviceMap, appSettings and the stepped clock are global, so each is reset before every test
    // and every data row.
    void init()
    {
        DeviceMap::clear();
        appSettings() = AppSettings();
        steppedNow = 1000000;
    }

    // A usable address gets one command carrying the serial as key. With factory test on, a
    // command 20 with var2 true comes first. A zero, broadcast or empty address gets no command
    // after that, yet the camera is still added to the map, as checked below.
    void newCamera_data()
    {
        QTest::addColumn<bool>("factoryTest");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("usable") << false << "10.1.1.5" << QStringList{"2:SN1"};
        QTest::newRow("factory test first") << true << "10.1.1.5" << QStringList{"20:SN1:true", "2:SN1"};
        QTest::newRow("zero address") << false << "0.0.0.0" << QStringList{};
        QTest::newRow("broadcast address") << false << "255.255.255.255" << QStringList{};
        QTest::newRow("empty address") << false << "" << QStringList{};
        QTest::newRow("factory test, unusable") << true << "0.0.0.0" << QStringList{"20:SN1:true"};
    }
    void newCamera()
    {
        QFETCH(bool, factoryTest);
        QFETCH(QString, address);
        QFETCH(QStringList, expected);
        appSettings().enableFactoryTest = factoryTest ? 1 : 0;
        defaultUserName() = "operator";
        defaultPassword() = "s3cret";
        // The default login is changed for this test and set back at the end, and the new device
        // must take these credentials.
        SearchUpkeep upkeep;
        QSignalSpy spy(IPCEvent::instance(), &IPCEvent::sig_sendCommand);
        QSignalSpy rounds(&upkeep, &SearchUpkeep::roundProcessed);
        upkeep.processResults({makeRecord("SN1", address.toUtf8().constData(), steppedNow)});
        QCOMPARE(commandsSent(spy), expected);
        QCOMPARE(rounds.count(), 1);
        const DevicePtr device = DeviceMap::find("SN1");
        QVERIFY(device);
        QCOMPARE(DeviceMap::size(), 1);
        QCOMPARE(device->loginUser(), QString("operator"));
        QCOMPARE(device->loginPassword(), QString("s3cret"));
        QCOMPARE(connectAddress(device), address + ":34567");
        QCOMPARE(device->getConnectStatus(), ChannelStatus(ChannelIdle));
        defaultUserName() = "admin";
        defaultPassword() = "583920";
    }

    // A camera already in the map answers again, maybe from a new address.
    void knownCamera_data()
    {
        // The rows cover each status and address change. A connected camera at the same address
        // needs nothing, while one that moved, whether connected or connecting, gets command 3.
        // Idle, failed and closed cameras get command 2. A closed camera that moved gets 3 and
        // then 2. A failed camera that is now unusable, and one whose login failed at the same
        // address, get nothing.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("connected, same address") << int(ChannelConnected) << "10.1.1.5" << QStringList{};
        QTest::newRow("connected, moved") << int(ChannelConnected) << "10.1.1.9" << QStringList{"3:SN1"};
        QTest::newRow("connecting, moved") << int(ChannelConnecting) << "10.1.1.9" << QStringList{"3:SN1"};
        QTest::newRow("idle retries") << int(ChannelIdle) << "10.1.1.5" << QStringList{"2:SN1"};
        QTest::newRow("failed retries at new address")
            << int(ChannelConnectFailed) << "10.1.1.9" << QStringList{"2:SN1"};
        QTest::newRow("failed, now unusable") << int(ChannelConnectFailed) << "0.0.0.0" << QStringList{};
        QTest::newRow("closed, back") << int(ChannelClosed) << "10.1.1.5" << QStringList{"2:SN1"};
        QTest::newRow("closed, back moved") << int(ChannelClosed) << "10.1.1.9" << QStringList{"3:SN1", "2:SN1"};
        QTest::newRow("auth failed, same address") << int(ChannelAuthFailed) << "10.1.1.5" << QStringList{};
    }
    // The second answer comes 5000 later on port 34568. In every row the same DevicePtr stays in
    // the map and its stored record takes the new address and port, even when no command is sent.
    void knownCamera()
    {
        QFETCH(int, status);
        QFETCH(QString, address);
        QFETCH(QStringList, expected);
        SearchUpkeep upkeep;
        upkeep.processResults({makeRecord("SN1", "10.1.1.5", steppedNow)});
        const DevicePtr device = DeviceMap::find("SN1");
        QVERIFY(device);
        setStatus(device, status);
        steppedNow += 5000;
        QSignalSpy spy(IPCEvent::instance(), &IPCEvent::sig_sendCommand);
        upkeep.processResults({makeRecord("SN1", address.toUtf8().constData(), steppedNow, 34568)});
        QCOMPARE(commandsSent(spy), expected);
        QVERIFY(DeviceMap::find("SN1") == device);
        QCOMPARE(QString::fromUtf8(device->getUserData().address), address);
        QCOMPARE(device->getUserData().tcp_port, 34568);
    }

    // Nothing answers; the stored answer is `age` old. Two rounds.
    void ageing_data()
    {
        // The rows place the boundary: an age of exactly 32000 still counts as fresh and 32001 as
        // silent. A silent connected, connecting or idle camera gets command 4 in each of the two
        // rounds and stays. A closed camera at the limit gets command 2 each round. Past the
        // limit, a closed camera gets nothing and is removed.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("age");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("kept");
        QTest::newRow("connected, at the limit") << int(ChannelConnected) << 32000 << QStringList{} << true;
        QTest::newRow("connected, past the limit")
            << int(ChannelConnected) << 32001 << QStringList{"4:SN1", "4:SN1"} << true;
        QTest::newRow("connecting, silent")
            << int(ChannelConnecting) << 40000 << QStringList{"4:SN1", "4:SN1"} << true;
        QTest::newRow("idle, silent") << int(ChannelIdle) << 32001 << QStringList{"4:SN1", "4:SN1"} << true;
        QTest::newRow("closed, at the limit")
            << int(ChannelClosed) << 32000 << QStringList{"2:SN1", "2:SN1"} << true;
        QTest::newRow("closed, past the limit") << int(ChannelClosed) << 32001 << QStringList{} << false;
        // steppedNow is unsigned, so adding -500 wraps around and moves it 500 back. The stored
        // answer is then newer than now, and the camera is treated as fresh.
        QTest::newRow("answer stamped after now") << int(ChannelConnected) << -500 << QStringList{} << true;
    }
    void ageing()
    {
        QFETCH(int, status);
        QFETCH(int, age);
        QFETCH(QStringList, expected);
        QFETCH(bool, kept);
        SearchUpkeep upkeep;
        // The zero address means the first round issues no connect, and the status is then set by
        // hand.
        upkeep.processResults({makeRecord("SN1", "0.0.0.0", steppedNow)});
        const DevicePtr device = DeviceMap::find("SN1");
        QVERIFY(device);
        setStatus(device, status);
        steppedNow += age;
        QSignalSpy spy(IPCEvent::instance(), &IPCEvent::sig_sendCommand);
        upkeep.processResults({});
        upkeep.processResults({});
        QCOMPARE(commandsSent(spy), expected);
        // Forgetting happens on the worker's thread (here: this one's event loop).
        QCoreApplication::processEvents();
        QCOMPARE(bool(DeviceMap::find("SN1")), kept);
    }

    // A flood of answers (or of forged serial numbers) stops growing the map at its bound;
    // cameras already in it keep being refreshed.
    void mapStopsGrowingAtItsBound()
    {
        SearchUpkeep upkeep;
        QList<Record> records;
        // This builds kMaxDevices + 5 distinct serials. The first kMaxDevices in record order are
        // kept and the rest are dropped, while SN0's later answer still updates its receive_time.
        for (int i = 0; i < DeviceMap::kMaxDevices + 5; ++i)
            records << makeRecord(qPrintable(QString("SN%1").arg(i)), "0.0.0.0", steppedNow);
        upkeep.processResults(records);
        QCOMPARE(DeviceMap::size(), DeviceMap::kMaxDevices);
        QVERIFY(!DeviceMap::find(QString("SN%1").arg(DeviceMap::kMaxDevices)));
        upkeep.processResults({makeRecord("SN0", "0.0.0.0", steppedNow + 7)});
        QCOMPARE(DeviceMap::find("SN0")->getUserData().receive_time, steppedNow + 7);
    }

    // A silent camera closed on request is forgotten only if it is still closed when the
    // worker gets to it: a connect that the worker ran first keeps it in the map, so the
    // connection it opened is never orphaned.
    void forgetAfterTheWorkersCommands()
    {
        SearchUpkeep upkeep;
        upkeep.processResults({makeRecord("SN1", "0.0.0.0", steppedNow)});
        const DevicePtr device = DeviceMap::find("SN1");
        QVERIFY(device);
        setStatus(device, ChannelClosed);
        steppedNow += 40000;
        // Stands in for the worker taking up a connect of the camera just before the round.
        QMetaObject::invokeMethod(
            IPCWorker::instance(), [device] { setStatus(device, ChannelConnecting); }, Qt::QueuedConnection);
        upkeep.processResults({});
        QVERIFY(DeviceMap::find("SN1"));
        QCoreApplication::processEvents();
        QVERIFY(DeviceMap::find("SN1"));
        // Set back to closed with no queued connect in front, so the next round's forget removes
        // it.
        setStatus(device, ChannelClosed);
        upkeep.processResults({});
        QCoreApplication::processEvents();
        QVERIFY(!DeviceMap::find("SN1"));
    }

    void sameSerialTwiceIsOneEntry()
    {
        SearchUpkeep upkeep;
        QSignalSpy spy(IPCEvent::instance(), &IPCEvent::sig_sendCommand);
        // Two answers with the same serial in one round make a single entry. The later record's
        // address and port win, and each answer issues its own command 2.
        upkeep.processResults({makeRecord("SN1", "10.1.1.5", steppedNow, 1000),
                               makeRecord("SN1", "10.1.2.7", steppedNow, 2000)});
        QCOMPARE(DeviceMap::size(), 1);
        const DevicePtr device = DeviceMap::find("SN1");
        QCOMPARE(QString::fromUtf8(device->getUserData().address), QString("10.1.2.7"));
        QCOMPARE(connectAddress(device), QString("10.1.2.7:2000"));
        QCOMPARE(commandsSent(spy), (QStringList{"2:SN1", "2:SN1"}));
    }

    void recordFilter()
    {
        SearchUpkeep upkeep;
        upkeep.processResults({makeRecord("SN1", "10.1.1.5", steppedNow), makeRecord("SN2", "10.1.1.6", steppedNow)});
        // The filter drops every record whose serial is SN1. SN2 and SN3 are processed, and SN1,
        // now 32001 old, ages.
        upkeep.setRecordFilter([](const Record &r) { return std::strcmp(r.serial_no, "SN1") != 0; });
        steppedNow += 32001;
        QSignalSpy spy(IPCEvent::instance(), &IPCEvent::sig_sendCommand);
        upkeep.processResults({makeRecord("SN1", "10.1.1.9", steppedNow), makeRecord("SN2", "10.1.1.6", steppedNow),
                               makeRecord("SN3", "10.1.1.7", steppedNow)});
        // SN1's answer is ignored as if it had not come: not refreshed, so it ages.
        QCOMPARE(commandsSent(spy), (QStringList{"2:SN2", "2:SN3", "4:SN1"}));
        QCOMPARE(QString::fromUtf8(DeviceMap::find("SN1")->getUserData().address), QString("10.1.1.5"));
        // Assigning an empty function lets SN1's answer through again, and it gets command 2.
        upkeep.setRecordFilter({});
        spy.clear();
        upkeep.processResults({makeRecord("SN1", "10.1.1.9", steppedNow)});
        QCOMPARE(commandsSent(spy), QStringList{"2:SN1"});
    }

    void roundSearchesThenProcessesAfterTheWindow()
    {
        // startRound sends command 0 with an empty key at once. roundProcessed fires only after
        // the 50 ms window, through the event loop that rounds.wait spins.
        SearchUpkeep upkeep;
        QSignalSpy spy(IPCEvent::instance(), &IPCEvent::sig_sendCommand);
        QSignalSpy rounds(&upkeep, &SearchUpkeep::roundProcessed);
        upkeep.startRound(50);
        QCOMPARE(commandsSent(spy), QStringList{"0:"});
        QCOMPARE(rounds.count(), 0);
        QVERIFY(rounds.wait(5000));
        QCOMPARE(rounds.count(), 1);
    }
};

class TestUpkeepNet final : public QObject {
    Q_OBJECT

private:
    ctnet::CtNet lab_;
    std::unique_ptr<SearchUpkeep> upkeep_;
    // This is static so that the captureless clock lambda can read it. Adding it to boot time
    // moves the upkeep's clock forward without waiting.
    static std::atomic<int64_t> offset_;
    QString key_;

    // Milliseconds of CLOCK_BOOTTIME. For example, 12 s and 345678901 ns give 12345.
    static uint64_t bootMs()
    {
        struct timespec now {};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    }
    // Runs one round with a 1000 ms window and waits up to 10 s for roundProcessed. It returns
    // false on timeout.
    bool round()
    {
        QSignalSpy done(upkeep_.get(), &SearchUpkeep::roundProcessed);
        upkeep_->startRound(1000);
        return done.wait(10000);
    }
    // Takes the cameras' side of the link down or up: the camera falls silent or answers again.
    // Only once the lab is up (key_ is set then).
    bool setLink(bool up)
    {
        // Runs an ip link command for cam0 on the Cams side of the lab.
        return !key_.isEmpty() && lab_.lab().ip(netlab::Side::Cams, {"link", "set", "cam0", up ? "up" : "down"});
    }
    // Polls getConnectStatus through ctnet::waitFor until it equals status or the timeout passes.
    static bool waitStatus(const DevicePtr &device, int status, int timeoutMs)
    {
        return ctnet::waitFor([&] { return device->getConnectStatus() == status; }, timeoutMs);
    }
    // Rounds (bounded) until the camera is in the map and connected.
    DevicePtr connectedCamera()
    {
        // Tries at most eight rounds and gives up at once if one round times out.
        for (int i = 0; i < 8; ++i) {
            if (!round())
                return nullptr;
            const DevicePtr device = DeviceMap::find(key_);
            if (device && waitStatus(device, 1, 5000))
                return device;
        }
        return nullptr;
    }
    // Takes the camera off the network and lets more than the ageing limit pass since its
    // last answer: the next round has it disconnected.
    void silenceAndDisconnect(const DevicePtr &device)
    {
        QVERIFY(setLink(false));
        // The link is down, so no fresh answer comes. Shifting the clock by the limit plus 1000
        // makes the last answer older than kAgeingLimitMs by the next round.
        offset_ = int64_t(SearchUpkeep::kAgeingLimitMs) + 1000;
        QSignalSpy commands(IPCEvent::instance(), &IPCEvent::sig_sendCommand);
        QVERIFY(round());
        QVERIFY(commandsSent(commands).contains(QString("%1:%2").arg(CmdDisconnect).arg(key_)));
        QVERIFY(waitStatus(device, 6, 10000));
    }

private Q_SLOTS:
    // Starts the lab with one camera subnet. It skips when the lab reports skip and fails
    // otherwise. The clock source, boot time plus offset_, is installed only after a successful
    // start.
    void initTestCase()
    {
        QString why;
        bool skip = false;
        if (!lab_.start(netlab::ScenarioBuilder().subnet("192.168.50", 101, 1), &why, &skip)) {
            if (skip)
                QSKIP(qPrintable(why));
            QFAIL(qPrintable(why));
        }
        key_ = lab_.serial(0);
        upkeep_ = std::make_unique<SearchUpkeep>();
        upkeepclock::setSource([] { return uint64_t(int64_t(bootMs()) + offset_.load()); });
    }
    // The lab is stopped first, then the clock source and the upkeep are dropped.
    void cleanupTestCase()
    {
        lab_.stop();
        upkeepclock::setSource({});
        upkeep_.reset();
    }
    // Runs after every test: the clock offset is cleared and the link brought up again. setLink
    // does nothing while key_ is empty.
    void cleanup()
    {
        offset_ = 0;
        setLink(true);
    }

    // The lab's recorded login events must include one by admin with result 0.
    void connectsFoundCamera()
    {
        const DevicePtr device = connectedCamera();
        QVERIFY(device);
        QCOMPARE(QString::fromUtf8(device->getUserData().address), QString("192.168.50.101"));
        const auto logins = lab_.tcpEvents(key_, "login");
        QVERIFY(std::any_of(logins.begin(), logins.end(), [](const QJsonObject &e) {
            return e.value("user").toString() == "admin" && e.value("result") == QJsonValue(0);
        }));
    }

    // With the link back and the clock reset, the camera answers fresh again. The same DevicePtr
    // must stay in the map through each round until it reconnects, and a CmdConnect for its key
    // must be among the commands sent.
    void connectsAgainWhenBackInTime()
    {
        const DevicePtr device = connectedCamera();
        QVERIFY(device);
        silenceAndDisconnect(device);
        QVERIFY(setLink(true));
        offset_ = 0;
        QSignalSpy commands(IPCEvent::instance(), &IPCEvent::sig_sendCommand);
        bool connected = false;
        for (int i = 0; i < 6 && !connected; ++i) {
            QVERIFY(round());
            QVERIFY(DeviceMap::find(key_) == device);
            connected = waitStatus(device, 1, 3000);
        }
        QVERIFY(connected);
        QVERIFY(commandsSent(commands).contains(QString("%1:%2").arg(CmdConnect).arg(key_)));
    }

    // After the disconnect, one more round while the camera is still silent and aged must remove
    // it from the map. Its final status is closed.
    void forgetsSilentCamera()
    {
        const DevicePtr device = connectedCamera();
        QVERIFY(device);
        silenceAndDisconnect(device);
        QVERIFY(round());
        // The worker forgets it between its commands.
        QVERIFY(ctnet::waitFor([&] { return !DeviceMap::find(key_); }, 5000));
        QCOMPARE(device->getConnectStatus(), ChannelStatus(ChannelClosed));
    }
};

std::atomic<int64_t> TestUpkeepNet::offset_{0};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A trailing "net" argument selects the network suite. It is removed from argc so QTest does
    // not take it as a test function name.
    const bool net = argc > 1 && std::strcmp(argv[argc - 1], "net") == 0;
    if (net)
        --argc;
    if (net) {
        TestUpkeepNet test;
        return QTest::qExec(&test, argc, argv);
    }
    TestUpkeepUnit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_upkeep.moc"
