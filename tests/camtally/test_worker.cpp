// The device worker against camsim: two cameras in the device map, the second answering
// every settings and maintenance request with a failure. Each command is sent through the
// signal hub; the request camsim received and the result text sent back are checked.
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "ct_net_fixture.h"
#include "devparams.h"
#include "ipccommand.h"

namespace {

// One timeout in milliseconds, shared by every wait here: the end of a command, the arrival of a
// request at camsim, and a change of connection status.
constexpr int kWaitMs = 10000;

// Appended to the second camera's scenario. It gives result 150 for each TCP request code and for
// the LAN code 0x2200 that the refused rows use. Codes 0x3C91 and 0x4CFE are not listed, which is
// why the ptz and factory test mode rows have no refused row.
const char *kFailingCamera = R"("tcp_results": {"0x3487": 150, "0x3492": 150, "0x3484": 150, "0x3485": 150,
    "0x3486": 150, "0x349A": 150, "0x3480": 150, "0x3684": 150, "0x3481": 150, "0x3A80": 150,
    "0x3A81": 150, "0x3A82": 150, "0x4A00": 150}, "lan_results": {"0x2200": 150})";

// QJsonDocument::fromJson gives a null document on malformed text, and object() of it is empty. A
// typo in an expected body therefore reads as "no payload" rather than failing here.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

DevOSDPara osdRecord()
{
    // The channel text is filled in below. "Gate 1" is what the osd row expects as the
    // ChannelTitle text.
    DevOSDPara osd{1, 1, 2, 1, 1, 0, 1, 3, {}, 1};
    copyTextField(osd.channelText, sizeof osd.channelText, "Gate 1");
    return osd;
}

DevSystemPara systemRecord()
{
    DevSystemPara system{1, 27, {}, 0};
    // "IPC-X1" must match DeviceModel in the system row's expected body.
    copyTextField(system.deviceModel, sizeof system.deviceModel, "IPC-X1");
    return system;
}

DevAccountPara accountRecord(const char *user, const char *password)
{
    // Value-initialised first, so the bytes after each copied string stay zero.
    DevAccountPara account{};
    copyTextField(account.userName, sizeof account.userName, user);
    copyTextField(account.password, sizeof account.password, password);
    return account;
}

} // namespace

// QtTest runs the private slots in declaration order. disconnectAll comes last because it empties
// the device map that every earlier test uses.
class TestWorker : public QObject {
    Q_OBJECT

private:
    // Sends one command and waits for its end; ret of sig_cmdFinished (INT_MIN: none).
    int run(int command, const QString &key, const QVariant &var2 = {}, const QVariant &var3 = {})
    {
        // Counts earlier finishes of the same command and key, so the wait needs one more. Without
        // this, a finish left by an earlier row would end the wait at once.
        const int before = countFinished(command, key);
        ctnet::send(command, key, var2, var3);
        return recorder_->waitFinished(command, key, kWaitMs, before + 1);
    }
    int countFinished(int command, const QString &key) const
    {
        int n = 0;
        // Adding the bool counts the matching entries.
        for (const auto &f : recorder_->finished())
            n += f.command == command && f.key == key;
        return n;
    }
    std::vector<QJsonObject> requests(const QString &transport, const QString &serial, int code) const
    {
        // LAN requests are looked up by code alone, not per camera. TCP ones come from the named
        // camera's "request" events.
        return transport == "lan" ? net_.lanRequests(code) : net_.tcpEvents(serial, "request", code);
    }
    void addRows(const char *name, int command, const QVariant &var2, const char *transport, int code,
                 const QJsonObject &body, const QString &ok, const QString &fail);

    ctnet::CtNet net_;
    std::unique_ptr<ctnet::CmdRecorder> recorder_;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void requestAndResult_data();
    void requestAndResult();
    void connectionCommands();
    void unknownKeyAndUnknownCommand();
    void disconnectAll();
};

// Two cameras, at host parts 101 and 102 of 192.168.50, share the same version. Only the second
// gets the failing results, so camera index 0 succeeds and index 1 is refused.
void TestWorker::initTestCase()
{
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, R"("version": "V01.09.45")");
    cams.subnet("192.168.50", 102, 1, std::string(R"("version": "V01.09.45", )") + kFailingCamera);
    QString why;
    bool skip = false;
    if (!net_.start(cams, &why, &skip)) {
        if (skip)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    recorder_ = std::make_unique<ctnet::CmdRecorder>();
    // Both scenario cameras must be in the map and connected before any row runs.
    QCOMPARE(net_.fillDeviceMap(), 2);
    for (const auto &device : DeviceMap::snapshot())
        QCOMPARE(int(device->getConnectStatus()), int(ChannelConnected));
}

void TestWorker::cleanupTestCase()
{
    // The recorder is dropped before the network is stopped.
    recorder_.reset();
    net_.stop();
}

void TestWorker::addRows(const char *name, int command, const QVariant &var2, const char *transport, int code,
                         const QJsonObject &body, const QString &ok, const QString &fail)
{
    // The camera 0 row expects the ok text. A "refused" row on camera 1 with the same request and
    // code is added only when a fail text is given.
    QTest::newRow(name) << command << 0 << var2 << QString(transport) << code << body << ok;
    if (!fail.isEmpty())
        QTest::newRow(qPrintable(QString(name) + " refused"))
            << command << 1 << var2 << QString(transport) << code << body << fail;
}

void TestWorker::requestAndResult_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("camera");
    QTest::addColumn<QVariant>("var2");
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("code");
    QTest::addColumn<QJsonObject>("body"); // empty: no payload; {"*": 1}: not checked
    QTest::addColumn<QString>("result");   // empty: no result text

    // A body holding the key "*" makes requestAndResult return once the request has arrived,
    // without comparing the payload.
    const QJsonObject anyBody{{"*", 1}};
    addRows("osd", CmdSetOSD, QVariant::fromValue(osdRecord()), "tcp", 0x3487,
            json(R"({"Enable":true,"TimeTitle":{"Enable":true,"Position":"Right Top","DateFormat":"YYYY/MM/DD",
                 "TimeFormat":"24","ShowWeek":false},"ChannelTitle":[{"Enable":true,"Position":"Right Bottom",
                 "Text":"Gate 1"}],"LockDefault":true})"),
            "SetOSDSuccess", "SetOSDFail");

    // The camera's own address, so that its connection stays where it is.
    const DevNetPara net{1, 0, 0xC0A83265u, 0xFFFFFF00u, 0xC0A83201u, 0x08080808u, 0};
    QJsonObject netBody = json(R"({"DHCP":false,"Address":"192.168.50.101","Submask":"255.255.255.0",
        "GateWay":"192.168.50.1","DNS":"8.8.8.8","LockDefault":false})");
    // These three fields depend on the running worker and on camsim's cameras, so they are filled
    // in after parsing.
    netBody["NvrMac"] = QString::fromLatin1(IPCWorker::instance()->instanceId);
    netBody["MAC"] = QString::fromStdString(net_.cams().cameras()[0].mac);
    netBody["SerialNo"] = net_.serial(0);
    // Built by hand rather than with addRows, because the refused row does not check the body
    // while the ok row does.
    QTest::newRow("ip") << int(CmdSetIP) << 0 << QVariant::fromValue(net) << QString("lan") << 0x2200
                        << netBody << QString("SetIPSuccess");
    QTest::newRow("ip refused") << int(CmdSetIP) << 1 << QVariant::fromValue(net) << QString("lan") << 0x2200
                                << anyBody << QString("SetIPFail");

    addRows("qwt", CmdSetQwt, QVariant::fromValue(DevQWTPara{1, 0, 1}), "tcp", 0x3492,
            json(R"({"Enable":true,"IPAdaptive":false,"LockDefault":true})"), "SetQwtSuccess", "SetQwtFail");
    addRows("audio", CmdSetAudio, QVariant::fromValue(DevAudioPara{1, 40, 60, 0}), "tcp", 0x3484,
            json(R"({"Enable":true,"InputVolume":40,"OutputVolume":60,"LockDefault":false})"), "SetAudioSuccess",
            "SetAudioFail");
    // The expected body for this record is set against the conversion failure in the next row,
    // whose record cannot be converted and so gives the all-zero one.
    addRows("video", CmdSetVideo, QVariant::fromValue(DevVideoPara{2, 1, 1, 1}), "tcp", 0x3485,
            json(R"({"MainFormat":{"Video":{"Encoder":"H.265","DefaultResolution":2}},
                 "SubFormat":{"Video":{"Encoder":"H.265","DefaultResolution":1}},"LockDefault":true})"),
            "SetVideoSuccess", "SetVideoFail");
    // A record of the wrong type cannot be converted: the camera gets the all-zero one.
    addRows("video from an audio record", CmdSetVideo, QVariant::fromValue(DevAudioPara{1, 40, 60, 1}), "tcp",
            0x3485,
            json(R"({"MainFormat":{"Video":{"Encoder":"H.264","DefaultResolution":0}},
                 "SubFormat":{"Video":{"Encoder":"H.264","DefaultResolution":0}},"LockDefault":false})"),
            "SetVideoSuccess", QString());
    addRows("image", CmdSetImage, QVariant::fromValue(DevImagePara{1, 0, 1, 0}), "tcp", 0x3486,
            json(R"({"Mirror":false,"Flip":true,"VideoFormat":"NTSC","LockDefault":false})"), "SetImageSuccess",
            "SetImageFail");
    addRows("lamp", CmdSetLamp, QVariant::fromValue(DevLampPara{2, 1, 7, 8, 1}), "tcp", 0x349A,
            json(R"({"LampType":2,"DayNightSwitch":1,"LockDefault":true})"), "SetLampSuccess", "SetLampFail");
    addRows("system", CmdSetSystem, QVariant::fromValue(systemRecord()), "tcp", 0x3480,
            json(R"({"Language":"English","TimeZone":"UTC+08:00","DeviceModel":"IPC-X1","LockDefault":false})"),
            "SetSystemSuccess", "SetSystemFail");
    addRows("user with the password in use", CmdSetUser, QVariant::fromValue(accountRecord("admin", "583920")),
            "tcp", 0x3684, json(R"({"Name":"admin","Password":"583920","LockDefault":false})"), "SetUserSuccess",
            "SetUserFail");
    // Preset call (17): code 0x3C00 + ((17 + 0x80) & 0xFF), the preset number in the body.
    addRows("ptz", CmdPtzControl, QVariant::fromValue(DevPtzPara{17, 0, 5}), "tcp", 0x3C91, json(R"({"ID":5})"),
            QString(), QString());
    // The body is not checked; only the code and the result text are.
    addRows("sync time", CmdSyncTime, QVariant(), "tcp", 0x3481, anyBody, "SyncTimeSuccess", "SyncTimeFail");
    // An empty body means the request's payload must be an empty string.
    addRows("reboot", CmdReboot, QVariant(), "tcp", 0x3A80, QJsonObject(), "RebootDeviceSuccess",
            "RebootDeviceFail");
    addRows("simple reset", CmdSimpleReset, QVariant(), "tcp", 0x3A81, QJsonObject(), "ResetDeviceSuccess",
            "ResetDeviceFail");
    addRows("full reset", CmdFullReset, QVariant(), "tcp", 0x3A82, QJsonObject(), "ResetDeviceSuccess",
            "ResetDeviceFail");
    addRows("clear custom", CmdClearCustom, QVariant(0), "tcp", 0x4A00, QJsonObject(), "ClearCustomSuccess",
            "ClearCustomFail");
    // The lan transport with code 0x4CFE. requestAndResult compares the request's "param" with
    // var2 (1), and no result text is expected.
    addRows("factory test mode", CmdFactoryTestMode, QVariant(1), "lan", 0x4CFE, QJsonObject(), QString(),
            QString());
}

void TestWorker::requestAndResult()
{
    QFETCH(int, command);
    QFETCH(int, camera);
    QFETCH(QVariant, var2);
    QFETCH(QString, transport);
    QFETCH(int, code);
    QFETCH(QJsonObject, body);
    QFETCH(QString, result);

    const QString key = net_.serial(camera);
    // Taken before sending so the later wait needs a new request. This matters most for LAN, whose
    // list holds the requests of every camera and earlier row.
    const size_t before = requests(transport, key, code).size();
    // Cleared so results(key) holds only this row's result text.
    recorder_->clear();
    const int ret = run(command, key, var2);
    QVERIFY2(ret != INT_MIN, "the command did not end");
    // Success exactly when the target is camera 0, the one without failing results.
    QCOMPARE(ret == LXt_Success, camera == 0);
    QCOMPARE(recorder_->results(key), result.isEmpty() ? QStringList() : QStringList{result});

    std::vector<QJsonObject> seen;
    // The assignment inside the lambda keeps the last fetched list for use after the wait. back()
    // is then the request this row caused.
    QVERIFY(ctnet::waitFor([&] { return (seen = requests(transport, key, code)).size() > before; }, kWaitMs));
    const QJsonObject &request = seen.back();
    if (code == 0x4CFE)
        QCOMPARE(request.value("param").toInt(), var2.toInt());
    if (body.contains("*"))
        return;
    // The payload is JSON carried as a string. It is parsed and compared as an object, so the key
    // order in the expected text does not matter.
    const QString payload = request.value("payload").toString();
    if (body.isEmpty())
        QCOMPARE(payload, QString());
    else
        QCOMPARE(QJsonDocument::fromJson(payload.toUtf8()).object(), body);
}

void TestWorker::connectionCommands()
{
    const QString key = net_.serial(0);
    const DevicePtr device = DeviceMap::find(key);
    QVERIFY(device);
    auto logins = [&] { return net_.tcpEvents(key, "login"); };

    // Disconnect first so the following connect produces one fresh login, counted from the closed
    // state.
    QCOMPARE(run(CmdDisconnect, key), int(LXt_Success));
    QTRY_COMPARE_WITH_TIMEOUT(int(device->getConnectStatus()), int(ChannelClosed), kWaitMs);
    size_t before = logins().size();
    QCOMPARE(run(CmdConnect, key), int(LXt_Success));
    QTRY_COMPARE_WITH_TIMEOUT(int(device->getConnectStatus()), int(ChannelConnected), kWaitMs);
    QVERIFY(ctnet::waitFor([&] { return logins().size() == before + 1; }, kWaitMs));

    // The login data of command 21 is what the next reconnect logs in with.
    QCOMPARE(run(CmdSetLogin, key, "viewer", "wrong"), int(LXt_Success));
    // SetLogin only stores the credentials on the device; they take effect at the next reconnect.
    QCOMPARE(device->loginUser(), QString("viewer"));
    QCOMPARE(device->loginPassword(), QString("wrong"));
    before = logins().size();
    // The result is not checked: this reconnect logs in with the wrong password. camsim's last
    // login line must name the user and give "credentials" as the reason.
    run(CmdReconnect, key);
    QVERIFY(ctnet::waitFor([&] { return logins().size() > before; }, kWaitMs));
    QCOMPARE(logins().back().value("user").toString(), QString("viewer"));
    QCOMPARE(logins().back().value("reason").toString(), QString("credentials"));

    // Puts back the credentials the camera accepts, so later tests can connect. Only that the
    // command ended is checked.
    QVERIFY(run(CmdSetLogin, key, "admin", "583920") != INT_MIN);
    before = logins().size();
    QCOMPARE(run(CmdReconnect, key), int(LXt_Success));
    QTRY_COMPARE_WITH_TIMEOUT(int(device->getConnectStatus()), int(ChannelConnected), kWaitMs);
    QVERIFY(ctnet::waitFor([&] { return logins().size() > before; }, kWaitMs));
    QCOMPARE(logins().back().value("user").toString(), QString("admin"));
    // Result 0 here, against the refused login above.
    QCOMPARE(logins().back().value("result").toInt(), 0);
}

void TestWorker::unknownKeyAndUnknownCommand()
{
    ctnet::LogCapture log;
    const QString key = net_.serial(0);
    // An unknown key ends the command with -1 and logs one warning holding that key.
    QCOMPARE(run(CmdSetVideo, "NO-SUCH-CAMERA", QVariant::fromValue(DevVideoPara{})), -1);
    QCOMPARE(log.lines(QtWarningMsg), QStringList{"9 : NO-SUCH-CAMERA"});

    log.clear();
    // Counts every TCP request of camera 0. The single request added by the sync below shows that
    // command 30 sent nothing.
    const size_t requestsBefore = net_.tcpEvents(key, "request").size();
    // Sent without waiting, because it never emits a finish; the next run() shows it has been
    // handled.
    ctnet::send(30, key);
    // Commands run in order: once this one ended, command 30 has been handled.
    QCOMPARE(run(CmdSyncTime, key), int(LXt_Success));
    QVERIFY(ctnet::waitFor([&] {
        return net_.tcpEvents(key, "request").size() == requestsBefore + 1;
    }, kWaitMs));
    // Command 30 gives no finish, no result text, and no warning or critical log line.
    QCOMPARE(countFinished(30, key), 0);
    QCOMPARE(recorder_->results(key), QStringList{"SyncTimeSuccess"});
    QCOMPARE(log.lines(QtWarningMsg), QStringList());
    QCOMPARE(log.lines(QtCriticalMsg), QStringList());
}

void TestWorker::disconnectAll()
{
    // The snapshot keeps the device pointers after the map is emptied, so their status can still
    // be checked.
    const DeviceHash devices = DeviceMap::snapshot();
    QCOMPARE(devices.size(), 2);
    std::vector<size_t> closes;
    // Close events per camera before the command, so each wait needs a new one.
    for (int k = 0; k < 2; ++k)
        closes.push_back(net_.tcpEvents(net_.serial(k), "close").size());
    // An empty key: the command applies to every camera in the map.
    QCOMPARE(run(CmdDisconnectAll, QString()), int(LXt_Success));
    QCOMPARE(DeviceMap::size(), 0);
    for (const auto &device : devices)
        QTRY_COMPARE_WITH_TIMEOUT(int(device->getConnectStatus()), int(ChannelClosed), kWaitMs);
    for (int k = 0; k < 2; ++k)
        QVERIFY(ctnet::waitFor([&] {
            return net_.tcpEvents(net_.serial(k), "close").size() > closes[k];
        }, kWaitMs));

    ctnet::LogCapture log;
    // With the map empty, camera 1 is an unknown key. The command ends with -1 and the same kind
    // of warning as in unknownKeyAndUnknownCommand.
    QCOMPARE(run(CmdReboot, net_.serial(1)), -1);
    QCOMPARE(log.lines(QtWarningMsg), QStringList{"16 : " + net_.serial(1)});
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
