// How each camera's command ends, against camsim: the machine-readable outcome of settings
// commands that succeed, are refused, go unanswered or find no connection; a stop of the
// batch work that skips queued commands, abandons a running upload in order and leaves a
// burning camera alone; burns that stall and uploads whose connection drops. Every command
// ends with exactly one sig_cmdFinished.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "ct_net_fixture.h"
#include "devparams.h"
#include "ipccommand.h"

namespace {

constexpr int kWaitMs = 15000;
constexpr int kTransferWaitMs = 90000;
const char *kModel = "IPC-2130";

// Camera k of the scenario, and what makes it misbehave.
enum Camera { Good, RefusesVideo, DropsVideo, SlowUpload, SlowBurn, StuckBurn, DropsMidUpload, CameraCount };
// Indexed by Camera and appended after the common part, so every non-empty entry starts with a
// comma.
const char *const kBehaviour[CameraCount] = {
    "",
    R"(, "tcp_results": {"0x3485": 150})",
    R"(, "tcp_drop": ["0x3485"])",
    R"(, "tcp_delay_ms": {"0x4682": 400})",
    R"(, "burn_step": 10)",
    R"(, "burn_stuck_at": 50)",
    R"(, "upload_fail_at": {"percent": 30, "action": "close"})",
};

bool matches(const QString &pattern, const QString &text)
{
    // The pattern is anchored at both ends, so it must match the whole outcome text.
    return QRegularExpression("^" + pattern + "$").match(text).hasMatch();
}

} // namespace

class TestOutcomes : public QObject {
    Q_OBJECT

private:
    int run(int command, const QString &key, const QVariant &var2 = {}, int timeout = kWaitMs)
    {
        // Waits for one more finish than already recorded, so an earlier finish of the same
        // command and key doesn't satisfy the wait.
        const int before = recorder_->finishedCount(command, key);
        ctnet::send(command, key, var2);
        return recorder_->waitFinished(command, key, timeout, before + 1);
    }
    size_t requests(int camera, int code) const { return net_.tcpEvents(net_.serial(camera), "request", code).size(); }
    // Waits until the camera's row shows a text that starts with prefix.
    bool waitStep(int camera, const QString &prefix, int timeout = kTransferWaitMs) const
    {
        // Scans every text the row has shown so far, so a step already passed still counts.
        return ctnet::waitFor([&] {
            for (const QString &text : recorder_->results(net_.serial(camera)))
                if (text.startsWith(prefix))
                    return true;
            return false;
        }, timeout);
    }

    ctnet::CtNet net_;
    std::unique_ptr<ctnet::CmdRecorder> recorder_;
    QTemporaryDir files_;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init() { recorder_->clear(); }
    void cleanup()
    {
        // Runs after every test, failed ones included. It resumes the worker after a stop and sets
        // the burn stall limit back to 0, so neither carries into the next test.
        IPCWorker::instance()->resumeAll();
        ZEPLDevice::setBurnStallLimitMs(0);
    }
    void settingsOutcome_data();
    void settingsOutcome();
    void stopSkipsQueuedCommands();
    void stopAbandonsUploadInOrder();
    void stopLeavesBurningCameraAlone();
    void stalledBurnEnds();
    void uploadLosesItsConnection();
    void deviceRemovedDuringUpgrade();
};

void TestOutcomes::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("CAMFILE"))
        QSKIP("CAMFILE is not set (run through ctest)");
    QVERIFY(files_.isValid());
    const QString firmware = files_.filePath("firmware.bin");
    QVERIFY(ctnet::makeCamFile("firmware", kModel, firmware));
    QCOMPARE(int(ZEPLDevice::checkFirmwareFile(firmware)), int(LXt_Success));

    netlab::ScenarioBuilder cams;
    // Camera k sits at .101 + k, matching its Camera value.
    for (int k = 0; k < CameraCount; ++k)
        cams.subnet("192.168.50", 101 + k, 1,
                    std::string(R"("version": "V01.09.45", "model2": ")") + kModel + "\"" +
                        (k == SlowBurn ? "" : R"(, "burn_step": 50)") + kBehaviour[k]);
    QString why;
    bool skip = false;
    if (!net_.start(cams, &why, &skip)) {
        if (skip)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    recorder_ = std::make_unique<ctnet::CmdRecorder>();
    // CTUNREACHED is not inserted yet, so the count is the scenario's cameras only.
    QCOMPARE(net_.fillDeviceMap(), int(CameraCount));
    for (const auto &device : DeviceMap::snapshot())
        QCOMPARE(int(device->getConnectStatus()), int(ChannelConnected));
    // A camera the engine knows but never reached.
    auto unreachable = std::make_shared<ZEPLDevice>();
    _tag_wqs_lan_search_userdata_s record{};
    copyTextField(record.serial_no, sizeof record.serial_no, "CTUNREACHED");
    unreachable->setUserData(record);
    DeviceMap::insert("CTUNREACHED", unreachable);
}

void TestOutcomes::cleanupTestCase()
{
    recorder_.reset();
    net_.stop();
}

void TestOutcomes::settingsOutcome_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("text");
    // net_.serial is read here, after initTestCase has started the network.
    QTest::newRow("done") << net_.serial(Good) << "ok" << "SetVideoSuccess";
    QTest::newRow("refused") << net_.serial(RefusesVideo) << "Refused(150)" << "SetVideoFail";
    QTest::newRow("never answered") << net_.serial(DropsVideo) << "Timeout(108)" << "SetVideoFail";
    QTest::newRow("never connected") << "CTUNREACHED" << "NotConnected" << "SetVideoFail";
    // An unknown key shows no row text, only the outcome.
    QTest::newRow("not in the map") << "CTNOSUCH" << "NotInDeviceMap" << "";
}

void TestOutcomes::settingsOutcome()
{
    QFETCH(QString, key);
    QFETCH(QString, outcome);
    QFETCH(QString, text);
    // The content of the parameters is not checked. Each row compares the outcome, the row text
    // and the single finish.
    QVERIFY(run(CmdSetVideo, key, QVariant::fromValue(DevVideoPara{})) != INT_MIN);
    QCOMPARE(recorder_->outcomeText(CmdSetVideo, key), outcome);
    QCOMPARE(recorder_->results(key), text.isEmpty() ? QStringList() : QStringList{text});
    QCOMPARE(recorder_->finishedCount(CmdSetVideo, key), 1);
}

void TestOutcomes::stopSkipsQueuedCommands()
{
    // The unanswered request holds the worker for its wait; the sync queued behind it must
    // end without reaching its camera once the work is stopped.
    const QString slow = net_.serial(DropsVideo), queued = net_.serial(Good);
    const size_t syncs = requests(Good, 0x3481), videos = requests(DropsVideo, 0x3485);
    ctnet::send(CmdSetVideo, slow, QVariant::fromValue(DevVideoPara{}));
    ctnet::send(CmdSyncTime, queued);
    // The stop comes only once the dropped request has reached camsim, so the worker is busy with
    // it and the sync is still waiting.
    QVERIFY(ctnet::waitFor([&] { return requests(DropsVideo, 0x3485) > videos; }, kWaitMs));
    IPCWorker::instance()->stopAll(CmdOutcome::Aborted);
    QVERIFY(recorder_->waitFinished(CmdSyncTime, queued, kWaitMs) != INT_MIN);
    QCOMPARE(recorder_->outcomeText(CmdSyncTime, queued), QString("Aborted"));
    QVERIFY(recorder_->results(queued).isEmpty());
    QVERIFY(recorder_->waitFinished(CmdSetVideo, slow, kWaitMs) != INT_MIN);
    // The running request is not cut short: it still ends by its own timeout, not as Aborted.
    QCOMPARE(recorder_->outcomeText(CmdSetVideo, slow), QString("Timeout(108)"));
    // No sync request reached the good camera.
    QCOMPARE(requests(Good, 0x3481), syncs);
}

void TestOutcomes::stopAbandonsUploadInOrder()
{
    const QString key = net_.serial(SlowUpload);
    // 0x4686 must rise exactly once when the upload is abandoned. 0x4684, the burn request, must
    // not rise at all.
    const size_t finishes = requests(SlowUpload, 0x4686), burns = requests(SlowUpload, 0x4684);
    // var2 1 asks for a reset, which must not follow the abandoned upload.
    ctnet::send(CmdUpgrade, key, 1);
    QVERIFY(waitStep(SlowUpload, "Uploading"));
    // Only this camera's transfer is running when the stop comes.
    QCOMPARE(IPCWorker::instance()->runningTransfers(), QStringList{key});
    IPCWorker::instance()->stopAll(CmdOutcome::Aborted);
    QVERIFY(recorder_->waitFinished(CmdUpgrade, key, kTransferWaitMs) != INT_MIN);
    const QString outcome = recorder_->outcomeText(CmdUpgrade, key);
    // The upload is abandoned on the camera and, as after any failed upgrade, the camera
    // is rebooted rather than reset.
    QVERIFY2(matches("Aborted at Uploading \\d+%; rebooted", outcome), qPrintable(outcome));
    QVERIFY(ctnet::waitFor([&] { return requests(SlowUpload, 0x4686) == finishes + 1; }, kWaitMs));
    QCOMPARE(requests(SlowUpload, 0x4684), burns);
    // Compared with 0 rather than a count taken before, since no reset may have reached this
    // camera.
    QCOMPARE(requests(SlowUpload, 0x3A82), size_t(0));
    QVERIFY(IPCWorker::instance()->runningTransfers().isEmpty());
    QCOMPARE(recorder_->finishedCount(CmdUpgrade, key), 1);
}

void TestOutcomes::stopLeavesBurningCameraAlone()
{
    const QString key = net_.serial(SlowBurn);
    ctnet::send(CmdUpgrade, key, 0);
    QVERIFY(waitStep(SlowBurn, "BurnStep"));
    IPCWorker::instance()->stopAll(CmdOutcome::Timeout);
    // The burn is not interrupted: the command still ends with LXt_Success and a reboot, whatever
    // outcome stopAll was given.
    QCOMPARE(recorder_->waitFinished(CmdUpgrade, key, kTransferWaitMs), int(LXt_Success));
    QCOMPARE(recorder_->outcomeText(CmdUpgrade, key), QString("ok; rebooted"));
    QCOMPARE(recorder_->results(key).last(), QString("BurnFinish"));
}

void TestOutcomes::stalledBurnEnds()
{
    // A 2000 ms stall limit makes the burn that camsim holds at 50% end as a timeout within
    // kTransferWaitMs.
    ZEPLDevice::setBurnStallLimitMs(2000);
    const QString key = net_.serial(StuckBurn);
    QVERIFY(run(CmdUpgrade, key, 0, kTransferWaitMs) != INT_MIN);
    const QString outcome = recorder_->outcomeText(CmdUpgrade, key);
    QVERIFY2(matches("Timeout\\(108\\) at BurnFail; rebooted", outcome), qPrintable(outcome));
    QCOMPARE(recorder_->results(key).last(), QString("BurnFail"));
}

void TestOutcomes::uploadLosesItsConnection()
{
    const QString key = net_.serial(DropsMidUpload);
    // var2 1 asks for a reset, which must not follow.
    QVERIFY(run(CmdUpgrade, key, 1, kTransferWaitMs) != INT_MIN);
    const QString outcome = recorder_->outcomeText(CmdUpgrade, key);
    // Whether the reboot after it reaches the camera depends on how soon the connection
    // comes back; the reset asked for never follows.
    QVERIFY2(matches("ConnectionLost(\\(\\d+\\))? at (StartUploadData|Uploading \\d+%); reboot(ed| failed)", outcome),
             qPrintable(outcome));
    QCOMPARE(requests(DropsMidUpload, 0x3A82), size_t(0));
}

void TestOutcomes::deviceRemovedDuringUpgrade()
{
    const QString key = net_.serial(SlowUpload);
    const DevicePtr device = DeviceMap::find(key);
    QVERIFY(device);
    ctnet::send(CmdUpgrade, key, 0);
    QVERIFY(waitStep(SlowUpload, "Uploading"));
    // The device leaves the map and is then disconnected, so the running upgrade ends with
    // ConnectionLost.
    DeviceMap::remove(key);
    device->disconnect();
    QVERIFY(recorder_->waitFinished(CmdUpgrade, key, kTransferWaitMs) != INT_MIN);
    QVERIFY(recorder_->outcomeText(CmdUpgrade, key).startsWith("ConnectionLost"));
    // A command sent now finds no device and says so, once.
    QCOMPARE(run(CmdReboot, key), -1);
    QCOMPARE(recorder_->outcomeText(CmdReboot, key), QString("NotInDeviceMap"));
    // The half-second pause gives any second finish time to arrive before the counts are checked.
    QTest::qWait(500);
    QCOMPARE(recorder_->finishedCount(CmdUpgrade, key), 1);
    QCOMPARE(recorder_->finishedCount(CmdReboot, key), 1);
}

QTEST_GUILESS_MAIN(TestOutcomes)
#include "test_outcomes.moc"
