// Commands that end with a follow-up on the camera, against camsim: a new default account
// followed by a login with it, clearing custom data followed by a reset, and the file
// workers (firmware upgrade, customisation and configuration import) with the reboot or
// reset after them. The files are written by camfile and checked once for the process.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "ct_net_fixture.h"
#include "devparams.h"
#include "ipccommand.h"

namespace {

// The time a command or a follow-up request gets to show. Uploads and burns get kTransferWaitMs
// instead.
constexpr int kWaitMs = 10000;
constexpr int kTransferWaitMs = 90000;
// The model the files are made for. Every camera except camera 2 reports it as model2.
const char *kModel = "IPC-2130";

// Runs of progress texts collapse into their last one.
QStringList collapsed(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts) {
        const bool progress = text.startsWith("Uploading ") || text.startsWith("BurnStep ");
        // Progress texts are grouped by their first word. "Uploading 10%" followed by "Uploading
        // 55%" leaves only "Uploading 55%", while an "Uploading" run and a later "BurnStep" run
        // stay two entries. Any other text always starts a new entry.
        if (progress && !out.isEmpty() && out.last().section(' ', 0, 0) == text.section(' ', 0, 0))
            out.last() = text;
        else
            out << text;
    }
    return out;
}

// An import reports its upload percentage at most once a second, so how many such texts
// come depends on the speed; they are left out.
QStringList withoutUploadProgress(const QStringList &texts)
{
    // The pattern is anchored at both ends, so only a bare "Uploading N%" is dropped and a text
    // such as "UploadSuccess" stays. It is static, so it is built once.
    static const QRegularExpression percent("^Uploading \\d{1,3}%$");
    QStringList out;
    for (const QString &text : texts)
        if (!percent.match(text).hasMatch())
            out << text;
    return out;
}

DevAccountPara accountRecord(const char *user, const QString &password)
{
    // Value-initialised, so every member not set here stays zero.
    DevAccountPara account{};
    copyTextField(account.userName, sizeof account.userName, user);
    copyTextField(account.password, sizeof account.password, password);
    return account;
}

// One failing step per camera, from camera 3 on.
const char *const kFailures[] = {
    R"("tcp_results": {"0x4681": 151})",                      // 3: start of the firmware upload
    R"("upload_fail_at": {"percent": 10, "action": "refuse"})", // 4: a chunk, upgrade or import
    R"("tcp_results": {"0x4683": 151})",                      // 5: the camera's check of the upload
    R"("tcp_results": {"0x4684": 151})",                      // 6: the burn request
    R"("burn_fail_at": {"percent": 50, "action": "refuse"})",  // 7: the burn itself
    R"("tcp_results": {"0x4880": 151})",                      // 8: the import request
    R"("tcp_results": {"0x4881": 151})",                      // 9: start of the import upload
    R"("tcp_results": {"0x4883": 151})",                      // 10: the camera's check of the import
    R"("tcp_results": {"0x4884": 151})",                      // 11: the end of the import
};

// The texts an import of one file shows, in order. Importing both kinds shows the customisation
// sequence and then the configuration one.
const QStringList kImportCustom{"ImportCustomRequest", "RequestUploadData", "StartUploadData", "UploadSuccess"};
const QStringList kImportConfig{"ImportConfigRequest", "RequestUploadData", "StartUploadData", "UploadSuccess"};

} // namespace

// All tests share one camsim network and one set of cameras, set up once in initTestCase. So each
// test reads counts before it acts and compares the change, not absolute numbers.
class TestFileJobs : public QObject {
    Q_OBJECT

private:
    // Counts the finished entries already recorded for this command and key, then waits for one
    // more. Without this, an earlier finish of the same command on the same camera could satisfy
    // the wait. The returned value is what the callers compare with the LXt_ codes.
    int run(int command, const QString &key, const QVariant &var2 = {}, const QVariant &var3 = {},
            int timeout = kWaitMs)
    {
        int before = 0;
        for (const auto &f : recorder_->finished())
            before += f.command == command && f.key == key;
        ctnet::send(command, key, var2, var3);
        return recorder_->waitFinished(command, key, timeout, before + 1);
    }
    // The number of requests with this code that camsim has logged for the camera. Callers read it
    // before acting and compare the change.
    size_t requests(int camera, int code) const { return net_.tcpEvents(net_.serial(camera), "request", code).size(); }
    bool makeFile(const char *kind, const QString &path) { return ctnet::makeCamFile(kind, kModel, path); }

    ctnet::CtNet net_;
    std::unique_ptr<ctnet::CmdRecorder> recorder_;
    // Holds the three generated files for the whole run.
    QTemporaryDir files_;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test and each data row, so results(key) holds only the texts of that row's
    // commands.
    void init() { recorder_->clear(); }
    void setUser_data();
    void setUser();
    void clearCustomThenReset_data();
    void clearCustomThenReset();
    void importFiles_data();
    void importFiles();
    void importWithoutFileKind();
    void upgradeTwoCamerasAtOnce();
    void upgradeThenReset();
    void followUpOnlyAfterSuccess_data();
    void followUpOnlyAfterSuccess();
    void wrongModel_data();
    void wrongModel();
};

void TestFileJobs::initTestCase()
{
    // Every test needs camsim and the generated files, so without CAMFILE the whole case is
    // skipped rather than failed.
    if (qEnvironmentVariableIsEmpty("CAMFILE"))
        QSKIP("CAMFILE is not set (run through ctest)");
    QVERIFY(files_.isValid());
    const QString firmware = files_.filePath("firmware.bin");
    const QString config = files_.filePath("config.bin");
    const QString custom = files_.filePath("custom.bin");
    QVERIFY(makeFile("firmware", firmware));
    QVERIFY(makeFile("config", config));
    QVERIFY(makeFile("custom", custom));
    // The engine's own checks must accept each file before any camera sees it. A later failure is
    // then a camera-side or transfer failure, not a bad file.
    QCOMPARE(int(ZEPLDevice::checkFirmwareFile(firmware)), int(LXt_Success));
    QCOMPARE(int(ZEPLDevice::checkConfigFile(config)), int(LXt_Success));
    QCOMPARE(int(ZEPLDevice::checkCustomFile(custom)), int(LXt_Success));

    // Shared by every camera but camera 2: a burn_step of 50 and a model2 equal to kModel, so the
    // files match.
    const std::string common = R"("version": "V01.09.45", "burn_step": 50, "model2": ")" + std::string(kModel) + "\"";
    netlab::ScenarioBuilder cams;
    cams.subnet("192.168.50", 101, 1, common);
    // Refuses the reset after clearing and the upgrade request.
    cams.subnet("192.168.50", 102, 1, common + R"(, "tcp_results": {"0x3A82": 150, "0x4680": 151})");
    // Camera 2's model2 differs from kModel, so the files don't fit it; wrongModel relies on this.
    cams.subnet("192.168.50", 103, 1, R"("version": "V01.09.45", "model2": "IPC-9999")");
    // Cameras 3 to 11 each fail one step of an upgrade or an import.
    for (const char *failure : kFailures)
        cams.subnet("192.168.50", 101 + int(cams.cameras().size()), 1, common + ", " + failure);
    QString why;
    bool skip = false;
    // Through skip, start tells apart a network that can't be set up here, which skips the case,
    // from a real failure.
    if (!net_.start(cams, &why, &skip)) {
        if (skip)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    recorder_ = std::make_unique<ctnet::CmdRecorder>();
    // Every scenario camera must be in the device map and connected before any test sends a
    // command.
    QCOMPARE(net_.fillDeviceMap(), int(cams.cameras().size()));
    for (const auto &device : DeviceMap::snapshot())
        QCOMPARE(int(device->getConnectStatus()), int(ChannelConnected));
}

void TestFileJobs::cleanupTestCase()
{
    // Torn down in the reverse order of initTestCase.
    recorder_.reset();
    net_.stop();
}

void TestFileJobs::setUser_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("newLogin");
    // Rows run in order. The first sets the password the camera already uses, so nothing
    // reconnects. The second leaves camera 0 on the new password for all later tests.
    QTest::newRow("password in use") << QString("583920") << false;
    QTest::newRow("new password") << QString("Nw-7391") << true;
}

void TestFileJobs::setUser()
{
    QFETCH(QString, password);
    QFETCH(bool, newLogin);
    const QString key = net_.serial(0);
    const DevicePtr device = DeviceMap::find(key);
    QVERIFY(device);
    // The logs grow over the whole run, so counts are taken before the command.
    const size_t logins = net_.tcpEvents(key, "login").size();
    const size_t closes = net_.tcpEvents(key, "close").size();
    const size_t accounts = net_.tcpEvents(key, "account").size();

    QCOMPARE(run(CmdSetUser, key, QVariant::fromValue(accountRecord("admin", password))), int(LXt_Success));
    QCOMPARE(recorder_->results(key), QStringList{"SetUserSuccess"});
    QCOMPARE(device->loginPassword(), password);
    // The account change may be logged after the command has finished, so it is waited for rather
    // than read at once.
    QVERIFY(ctnet::waitFor([&] { return net_.tcpEvents(key, "account").size() == accounts + 1; }, kWaitMs));
    if (newLogin) {
        // The old connection ends and camsim accepts the new password only.
        QVERIFY(ctnet::waitFor([&] { return net_.tcpEvents(key, "login").size() > logins; }, kWaitMs));
        // The newest login must have result 0, which here means the new password was accepted.
        QCOMPARE(net_.tcpEvents(key, "login").back().value("result").toInt(), 0);
        QVERIFY(ctnet::waitFor([&] { return net_.tcpEvents(key, "close").size() > closes; }, kWaitMs));
        // The status is polled until the device is connected again after the old connection
        // closed.
        QTRY_COMPARE_WITH_TIMEOUT(int(device->getConnectStatus()), int(ChannelConnected), kWaitMs);
    } else {
        // With the same password there is no new login and no close, and the connection stays up.
        QCOMPARE(net_.tcpEvents(key, "login").size(), logins);
        QCOMPARE(net_.tcpEvents(key, "close").size(), closes);
        QCOMPARE(int(device->getConnectStatus()), int(ChannelConnected));
    }
}

void TestFileJobs::clearCustomThenReset_data()
{
    QTest::addColumn<int>("camera");
    QTest::addColumn<QString>("result");
    QTest::newRow("reset done") << 0 << QString("ClearCustomSuccess");
    // Camera 1 refuses the reset that follows the clear. The command then reports ClearCustomFail,
    // although the clear request itself was sent.
    QTest::newRow("reset refused") << 1 << QString("ClearCustomFail");
}

void TestFileJobs::clearCustomThenReset()
{
    QFETCH(int, camera);
    QFETCH(QString, result);
    const QString key = net_.serial(camera);
    const size_t clears = requests(camera, 0x4A00);
    const size_t resets = requests(camera, 0x3A82);
    const int ret = run(CmdClearCustom, key, 1);
    // Only camera 0 may return LXt_Success; camera 1 fails through its refused reset.
    QCOMPARE(ret == LXt_Success, camera == 0);
    QCOMPARE(recorder_->results(key), QStringList{result});
    // Each camera gets exactly one clear request (0x4A00) and one reset request, the refused reset
    // included.
    QVERIFY(ctnet::waitFor([&] {
        return requests(camera, 0x4A00) == clears + 1 && requests(camera, 0x3A82) == resets + 1;
    }, kWaitMs));
}

void TestFileJobs::importFiles_data()
{
    // kinds is a bit mask, as the rows show: 1 customisation, 2 configuration, 3 both.
    QTest::addColumn<int>("kinds");
    // Any non-zero reset asks for the reset, so 7 behaves like 1.
    QTest::addColumn<int>("reset");
    QTest::addColumn<QList<int>>("imported"); // camsim's kind: 0 customisation, 1 configuration
    QTest::addColumn<QStringList>("texts");
    // Both kinds import customisation first, then configuration, and a single reset follows the
    // pair.
    QTest::newRow("custom then config, reset") << 3 << 1 << QList<int>{0, 1} << QStringList(kImportCustom + kImportConfig);
    QTest::newRow("custom only") << 1 << 0 << QList<int>{0} << kImportCustom;
    QTest::newRow("config only, reset") << 2 << 7 << QList<int>{1} << kImportConfig;
}

void TestFileJobs::importFiles()
{
    QFETCH(int, kinds);
    QFETCH(int, reset);
    QFETCH(QList<int>, imported);
    QFETCH(QStringList, texts);
    const QString key = net_.serial(0);
    const size_t starts = net_.tcpEvents(key, "import").size();
    const size_t resets = requests(0, 0x3A82);

    // kinds goes in var2 and the reset flag in var3.
    QCOMPARE(run(CmdImportFile, key, kinds, reset, kTransferWaitMs), int(LXt_Success));
    // Upload percentages are dropped because their number depends on speed; the remaining texts
    // must match exactly.
    QCOMPARE(withoutUploadProgress(recorder_->results(key)), texts);

    QList<int> seen;
    // Only import events after this run count. Each "end" stage adds the kind camsim received, in
    // the order received.
    QVERIFY(ctnet::waitFor([&] {
        seen.clear();
        const auto events = net_.tcpEvents(key, "import");
        for (size_t i = starts; i < events.size(); ++i)
            if (events[i].value("stage").toString() == "end")
                seen << events[i].value("kind").toInt();
        return seen.size() >= imported.size();
    }, kWaitMs));
    QCOMPARE(seen, imported);
    // Without a reset the wait ends at once. With one, it ends at the first new reset request, and
    // the next line rules out a second.
    QVERIFY(ctnet::waitFor([&] { return requests(0, 0x3A82) > resets || !reset; },
                            kWaitMs));
    QCOMPARE(requests(0, 0x3A82), resets + (reset ? 1 : 0));
}

void TestFileJobs::importWithoutFileKind()
{
    const QString key = net_.serial(0);
    const size_t imports = net_.tcpEvents(key, "import").size();
    // A zero mask names no file, so the command is refused with LXt_InvalidParam and no import
    // reaches the camera.
    QCOMPARE(run(CmdImportFile, key, 0, 1), int(LXt_InvalidParam));
    // Commands run in order: once the next one ended nothing of the refused one can follow.
    QCOMPARE(run(CmdSyncTime, key), int(LXt_Success));
    // The refused import added no text of its own to the row; only the sync's text is there.
    QCOMPARE(recorder_->results(key), QStringList{"SyncTimeSuccess"});
    QCOMPARE(net_.tcpEvents(key, "import").size(), imports);
}

void TestFileJobs::upgradeTwoCamerasAtOnce()
{
    // Both sends happen before any wait, so the two upgrades are under way together.
    const size_t reboots[2] = {requests(0, 0x3A80), requests(1, 0x3A80)};
    // var2 0 asks for no reset, so a reboot follows the upgrade.
    ctnet::send(CmdUpgrade, net_.serial(0), 0);
    ctnet::send(CmdUpgrade, net_.serial(1), 0);
    QCOMPARE(recorder_->waitFinished(CmdUpgrade, net_.serial(0), kTransferWaitMs), int(LXt_Success));
    // Camera 1 refuses the upgrade request, so its result is only checked to be above zero.
    QVERIFY(recorder_->waitFinished(CmdUpgrade, net_.serial(1), kTransferWaitMs) > 0);

    // collapsed keeps one "Uploading" and one "BurnStep" entry, each the final 100%.
    QCOMPARE(collapsed(recorder_->results(net_.serial(0))),
             (QStringList{"FirmUpRequest", "RequestUploadData", "StartUploadData", "Uploading 100%", "UploadSuccess",
                          "RequestBurnData", "StartBurnData", "BurnStep 100%", "BurnFinish"}));
    // Refused at once, and rebooted all the same.
    QCOMPARE(recorder_->results(net_.serial(1)), (QStringList{"FirmUpRequest", "FirmUpRequestFail"}));
    // Each camera must get exactly one new reboot request.
    for (int k = 0; k < 2; ++k)
        QVERIFY(ctnet::waitFor([&] { return requests(k, 0x3A80) == reboots[k] + 1; },
                                kWaitMs));
    // camsim's last upgrade event for camera 0 must reach its "end" stage, so the camera side is
    // done before later tests use it.
    QVERIFY(ctnet::waitFor([&] {
        const auto upgrades = net_.tcpEvents(net_.serial(0), "upgrade");
        return !upgrades.empty() && upgrades.back().value("stage").toString() == "end";
    }, kWaitMs));
}

void TestFileJobs::upgradeThenReset()
{
    const QString key = net_.serial(0);
    const size_t reboots = requests(0, 0x3A80);
    const size_t resets = requests(0, 0x3A82);
    // var2 1 asks for the reset in place of the reboot. One reset request must follow, and no
    // reboot request.
    QCOMPARE(run(CmdUpgrade, key, 1, {}, kTransferWaitMs), int(LXt_Success));
    QCOMPARE(recorder_->results(key).last(), QString("BurnFinish"));
    QVERIFY(ctnet::waitFor([&] { return requests(0, 0x3A82) == resets + 1; },
                            kWaitMs));
    QCOMPARE(requests(0, 0x3A80), reboots);
}

void TestFileJobs::followUpOnlyAfterSuccess_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("camera");
    QTest::addColumn<int>("reset");
    QTest::addColumn<int>("reboots"); // follow-up requests the camera must receive
    QTest::addColumn<int>("resets");
    QTest::addColumn<QString>("outcome"); // a pattern for the whole outcome text
    // A reboots or resets value of -1 is derived from the reset flag below. An empty outcome means
    // a success text built below.
    struct Row {
        const char *name;
        int command, camera, reboots, resets;
        const char *outcome;
        int onlyReset = -1; // the camera keeps a session it was refused to end: one run only
    };
    // Every row runs with and without the reset asked for: only a good transfer is ever
    // followed by the reset; a failed upgrade gets a plain reboot, a failed import nothing.
    const Row rows[] = {
        {"upgrade ok", CmdUpgrade, 0, -1, -1, ""},
        {"upgrade request refused", CmdUpgrade, 1, 1, 0, "Refused\\(151\\) at FirmUpRequestFail; rebooted"},
        {"upload start refused", CmdUpgrade, 3, 1, 0, "Refused\\(151\\) at StartUploadDataFail; rebooted"},
        {"upgrade chunk refused", CmdUpgrade, 4, 1, 0, "Refused\\(151\\) at (Uploading \\d+%|StartUploadData); rebooted"},
        {"upload check refused", CmdUpgrade, 5, 1, 0, "Refused\\(151\\) at VerifyDataFail; rebooted"},
        {"burn request refused", CmdUpgrade, 6, 1, 0, "Refused\\(151\\) at BurnRequestFail; rebooted"},
        {"burn fails at 50%", CmdUpgrade, 7, 1, 0, "Refused\\(152\\) at BurnFail; rebooted"},
        {"import ok", CmdImportFile, 0, 0, -1, ""},
        {"import request refused", CmdImportFile, 8, 0, 0, "Refused\\(151\\) at ImportConfigRequestFail"},
        {"import upload start refused", CmdImportFile, 9, 0, 0, "Refused\\(151\\) at StartUploadDataFail"},
        {"import chunk refused", CmdImportFile, 4, 0, 0, "Refused\\(151\\) at (Uploading \\d+%|StartUploadData)"},
        {"import check refused", CmdImportFile, 10, 0, 0, "Refused\\(151\\) at VerifyDataFail"},
        {"import end refused", CmdImportFile, 11, 0, 0, "Refused\\(151\\) at VerifyDataFail", 1},
    };
    for (const Row &row : rows)
        for (int reset = 0; reset <= 1; ++reset) {
            // A row with onlyReset set gives one data row instead of two.
            if (row.onlyReset >= 0 && reset != row.onlyReset)
                continue;
            // Example: "upgrade ok" with reset 1 gets 0 reboots, 1 reset and "ok; reset"; with
            // reset 0 it gets 1 reboot, 0 resets and "ok; rebooted". "import ok" keeps 0 reboots
            // and gets "ok" without the reset.
            int reboots = row.reboots, resets = row.resets;
            QString outcome = QString::fromLatin1(row.outcome);
            if (reboots < 0) // a good upgrade: reboot, or the reset in its place
                reboots = reset ? 0 : 1;
            if (resets < 0)
                resets = reset;
            if (outcome.isEmpty())
                outcome = reset ? "ok; reset" : (row.command == CmdUpgrade ? "ok; rebooted" : "ok");
            // Each name carries the flag, e.g. "upgrade ok, reset 1".
            QTest::newRow(qPrintable(QString("%1, reset %2").arg(row.name).arg(reset)))
                << row.command << row.camera << reset << reboots << resets << outcome;
        }
}

void TestFileJobs::followUpOnlyAfterSuccess()
{
    QFETCH(int, command);
    QFETCH(int, camera);
    QFETCH(int, reset);
    QFETCH(int, reboots);
    QFETCH(int, resets);
    QFETCH(QString, outcome);
    const QString key = net_.serial(camera);
    const size_t rebootsBefore = requests(camera, 0x3A80);
    const size_t resetsBefore = requests(camera, 0x3A82);
    // Imports take the configuration file (mask 2), the reset flag in var3.
    const QVariant var2 = command == CmdUpgrade ? QVariant(reset) : QVariant(2);
    const QVariant var3 = command == CmdUpgrade ? QVariant() : QVariant(reset);
    const int ret = run(command, key, var2, var3, kTransferWaitMs);
    // The test treats INT_MIN as no finish within the timeout.
    QVERIFY(ret != INT_MIN);
    // A success result and an outcome that starts with "ok" must go together.
    QCOMPARE(ret == LXt_Success, outcome.startsWith("ok"));
    // Exactly one finish per command, even when it failed midway.
    QCOMPARE(recorder_->finishedCount(command, key), 1);
    const QString text = recorder_->outcomeText(command, key);
    // The pattern is anchored at both ends, so it must match the whole outcome; on a mismatch the
    // actual text is printed.
    QVERIFY2(QRegularExpression("^" + outcome + "$").match(text).hasMatch(), qPrintable(text));
    // Waiting for at least the expected counts and then comparing them exactly catches both a
    // follow-up that never came and an extra one that arrived in time.
    QVERIFY(ctnet::waitFor([&] {
        return requests(camera, 0x3A80) >= rebootsBefore + size_t(reboots) &&
               requests(camera, 0x3A82) >= resetsBefore + size_t(resets);
    }, kWaitMs));
    QCOMPARE(requests(camera, 0x3A80), rebootsBefore + size_t(reboots));
    QCOMPARE(requests(camera, 0x3A82), resetsBefore + size_t(resets));
}

void TestFileJobs::wrongModel_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("firstCode");
    // firstCode is the request each command would send first; the test checks it never reaches
    // camera 2.
    QTest::newRow("upgrade") << int(CmdUpgrade) << 0 << 0x4680;
    QTest::newRow("custom and config") << int(CmdImportFile) << 3 << 0x4880;
    QTest::newRow("config") << int(CmdImportFile) << 2 << 0x4880;
}

void TestFileJobs::wrongModel()
{
    QFETCH(int, command);
    QFETCH(int, kinds);
    QFETCH(int, firstCode);
    const QString key = net_.serial(2);
    const QVariant var2 = command == CmdUpgrade ? QVariant(0) : QVariant(kinds);
    // A file that doesn't fit the camera's model ends with LXt_Failed and the single text
    // FileVersionInvalid, with var3 1 passed in every row.
    QCOMPARE(run(command, key, var2, 1), int(LXt_Failed));
    QCOMPARE(recorder_->results(key), QStringList{"FileVersionInvalid"});
    QCOMPARE(recorder_->outcomeText(command, key), QString("FileVersionInvalid"));
    QCOMPARE(requests(2, firstCode), size_t(0));
    // Unlike a failed transfer, a rejected file is followed by neither a reboot nor a reset.
    QCOMPARE(requests(2, 0x3A80) + requests(2, 0x3A82), size_t(0));
}

QTEST_GUILESS_MAIN(TestFileJobs)
#include "test_filejobs.moc"
