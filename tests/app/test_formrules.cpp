// test_formrules.cpp - the rules inside the parameter forms: the lamp board forcing
// "SceneBrightness", the audio input volume following the input switch, the OSD's
// enabling matrix and its channel name cut to the record, and every refusal of the network
// form, which must leave the record exactly as it was.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include "camtallymain.h"
#include "defaultparams.h"
#include "formtestutil.h"
#include "frmaudio.h"
#include "frmipaddress.h"
#include "frmlamp.h"
#include "frmosd.h"
#include "ipaddress.h"

using formtest::control;

// As in the mapping tests, each slot runs once per row of its _data slot, and init refills the
// shared record before every row.
class TestFormRules final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void lampBoard_data();
    void lampBoard();
    void lampOpensAsItGoesOut_data();
    void lampOpensAsItGoesOut();
    void audioInputSwitch_data();
    void audioInputSwitch();
    void osdMatrix_data();
    void osdMatrix();
    void osdChannelName_data();
    void osdChannelName();
    void ipRefusals_data();
    void ipRefusals();
    void ipDhcpTakesAnything();
    void ipModeEnablesAddresses_data();
    void ipModeEnablesAddresses();
};

void TestFormRules::initTestCase()
{
    // Standard locations go to Qt's test folders, away from the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    initCamtallyResources();
}

void TestFormRules::init()
{
    initDefaultParams(defaultParams());
}

void TestFormRules::lampBoard_data()
{
    // board is the lamp board row picked, switchEnabled whether the day/night box is then
    // selectable, stored the index it shows and OK stores.
    QTest::addColumn<int>("board");
    QTest::addColumn<bool>("switchEnabled");
    QTest::addColumn<int>("stored");
    // From InfraredLight with Photoresistor chosen.
    QTest::newRow("InfraredLight keeps Photoresistor") << 0 << true << 0;
    // Boards 1 and 2 disable the day/night box and move it to index 1, whatever was chosen before.
    QTest::newRow("WhiteLight forces SceneBrightness") << 1 << false << 1;
    QTest::newRow("DualLight forces SceneBrightness") << 2 << false << 1;
}

void TestFormRules::lampBoard()
{
    QFETCH(int, board);
    QFETCH(bool, switchEnabled);
    QFETCH(int, stored);
    // The first two values are the board and the day/night index the form opens on, both 0 here as
    // the next checks expect.
    defaultParams().lamp = DevLampPara{0, 0, 0, 0, 1};
    auto host = formtest::open<FrmLamp>();
    auto *lampBoard = control<QComboBox>(host->form(), "comBoxLampBoard");
    auto *dayNight = control<QComboBox>(host->form(), "comBoxDayNightSwitch");
    QVERIFY(dayNight->isEnabled());
    QCOMPARE(dayNight->currentIndex(), 0);
    // setCurrentIndex emits the change signal as a user's pick does, so the form's rule has run by
    // the next line.
    lampBoard->setCurrentIndex(board);
    QCOMPARE(dayNight->isEnabled(), switchEnabled);
    QCOMPARE(dayNight->currentIndex(), stored);
    if (board != 0) {
        // Back to infrared: selectable again, still on SceneBrightness.
        lampBoard->setCurrentIndex(0);
        QVERIFY(dayNight->isEnabled());
        QCOMPARE(dayNight->currentIndex(), 1);
        // Back on the row's board before OK, so the stored board and switch are that board's.
        lampBoard->setCurrentIndex(board);
    }
    control<QPushButton>(host->form(), "btnOK")->click();
    QCOMPARE(defaultParams().lamp.lampType, board);
    QCOMPARE(defaultParams().lamp.dayNightSwitch, stored);
}

void TestFormRules::lampOpensAsItGoesOut_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("dayNight");
    QTest::addColumn<bool>("switchEnabled");
    QTest::addColumn<int>("shown");
    QTest::newRow("infrared, photoresistor") << 0 << 0 << true << 0;
    QTest::newRow("infrared, scene") << 0 << 1 << true << 1;
    QTest::newRow("dual, scene") << 2 << 1 << false << 1;
    // A record made elsewhere (the command line) with a pairing the camera ignores.
    QTest::newRow("white, photoresistor") << 1 << 0 << false << 1;
    // Board 5 has no row: the board box falls back to row 0 and the day/night box stays selectable
    // on the stored index.
    QTest::newRow("unknown board") << 5 << 0 << true << 0;
}

void TestFormRules::lampOpensAsItGoesOut()
{
    QFETCH(int, board);
    QFETCH(int, dayNight);
    QFETCH(bool, switchEnabled);
    QFETCH(int, shown);
    defaultParams().lamp = DevLampPara{board, dayNight, 0, 0, 1};
    auto host = formtest::open<FrmLamp>();
    auto *dayNightBox = control<QComboBox>(host->form(), "comBoxDayNightSwitch");
    QCOMPARE(dayNightBox->isEnabled(), switchEnabled);
    QCOMPARE(dayNightBox->currentIndex(), shown);
    // Any board above 2 is expected on row 0, as in the unknown-board row.
    QCOMPARE(control<QComboBox>(host->form(), "comBoxLampBoard")->currentIndex(), board > 2 ? 0 : board);
}

void TestFormRules::audioInputSwitch_data()
{
    QTest::addColumn<bool>("inputOn");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestFormRules::audioInputSwitch()
{
    QFETCH(bool, inputOn);
    // Input switch, input volume 42 and output volume 17, as the checks below read them back.
    defaultParams().audio = DevAudioPara{inputOn ? 1 : 0, 42, 17, 1};
    auto host = formtest::open<FrmAudio>();
    QWidget *form = host->form();
    auto *slider = control<QSlider>(form, "hsliderAudioInputVol");
    auto *spin = control<QSpinBox>(form, "sbAudioInputVol");
    QCOMPARE(slider->value(), 42);
    QCOMPARE(spin->value(), 42);
    QCOMPARE(control<QSpinBox>(form, "sbAudioOutputVol")->value(), 17);
    QVERIFY(slider->minimumWidth() >= 120);
    // Only the input volume pair follows the input switch; the output pair is checked enabled in
    // both rows.
    QCOMPARE(slider->isEnabled(), inputOn);
    QCOMPARE(spin->isEnabled(), inputOn);
    // One click inverts the switch, so the pair now follows !inputOn.
    control<QCheckBox>(form, "ckAudioInputEnable")->click();
    QCOMPARE(slider->isEnabled(), !inputOn);
    QCOMPARE(spin->isEnabled(), !inputOn);
    QVERIFY(control<QSlider>(form, "hsliderAudioOutputVol")->isEnabled());
    QVERIFY(control<QSpinBox>(form, "sbAudioOutputVol")->isEnabled());
    control<QSlider>(form, "hsliderAudioOutputVol")->setValue(101); // clamped to 100
    // The spin box mirrors the slider, so the value the slider clamped shows there too and goes
    // out as 100.
    QCOMPARE(control<QSpinBox>(form, "sbAudioOutputVol")->value(), 100);
    control<QPushButton>(form, "btnOK")->click();
    // A disabled volume goes out with the value it shows.
    QCOMPARE(defaultParams().audio.enable, inputOn ? 0 : 1);
    QCOMPARE(defaultParams().audio.inputVolume, 42);
    QCOMPARE(defaultParams().audio.outputVolume, 100);
}

void TestFormRules::osdMatrix_data()
{
    QTest::addColumn<int>("osd");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("channel");
    // All eight combinations of the OSD, time and channel switches.
    for (int osd : {0, 1}) {
        for (int time : {0, 1}) {
            for (int channel : {0, 1}) {
                QTest::addRow("osd %d time %d channel %d", osd, time, channel) << osd << time << channel;
            }
        }
    }
}

void TestFormRules::osdMatrix()
{
    QFETCH(int, osd);
    QFETCH(int, time);
    QFETCH(int, channel);
    // A reference, so the three switches are set in the shared record the form opens from.
    DevOSDPara &record = defaultParams().osd;
    record.enable = osd;
    record.timeEnable = time;
    record.channelEnable = channel;
    auto host = formtest::open<FrmOSD>();
    QWidget *form = host->form();
    const char *const timeControls[] = {"ckShowWeek",    "labDateFormat",     "comBoxDateFormat",
                                        "labTimeFormat", "comBoxTimeFormat", "labTimePosition",
                                        "comBoxTimePosition"};
    const char *const channelControls[] = {"labChannelName", "ledChannelName", "labChannelNamePosition",
                                           "comBoxChannelNamePosition"};
    auto check = [&](bool osdOn, bool timeOn, bool channelOn) {
        // The two groups are checked with isEnabled and follow only the OSD switch.
        QCOMPARE(control<QGroupBox>(form, "grBoxDateTime")->isEnabled(), osdOn);
        QCOMPARE(control<QGroupBox>(form, "grBoxChannelName")->isEnabled(), osdOn);
        // Each inner control's own state, whatever its group's.
        for (const char *name : timeControls) {
            QWidget *widget = control<QWidget>(form, name);
            QVERIFY2(widget->isEnabledTo(widget->parentWidget()) == timeOn, name);
        }
        for (const char *name : channelControls) {
            QWidget *widget = control<QWidget>(form, name);
            QVERIFY2(widget->isEnabledTo(widget->parentWidget()) == channelOn, name);
        }
    };
    check(osd, time, channel);
    // Each switch flips only its own part; the inner parts keep their state under the OSD's.
    control<QCheckBox>(form, "ckEnable")->click();
    check(!osd, time, channel);
    // The second click restores the OSD switch, so the inner switches are flipped from the row's
    // starting state.
    control<QCheckBox>(form, "ckEnable")->click();
    // Only rows with OSD on flip the inner switches, so their effect is seen under enabled groups.
    if (osd) {
        control<QCheckBox>(form, "ckTimeEnable")->click();
        control<QCheckBox>(form, "ckChannelEnable")->click();
        check(true, !time, !channel);
    }
}

void TestFormRules::osdChannelName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("60 ASCII, whole") << QString(60, QLatin1Char('a')) << QByteArray(60, 'a');
    // Worked: the field holds 64 bytes with one kept for the terminator; 21 three-byte chars use
    // 63, while 22 would need 66.
    QTest::newRow("60 CJK, 21 of 3 bytes") << QString(60, QChar(0x5B57)) << QString(21, QChar(0x5B57)).toUtf8();
    // 31 two-byte chars use 62 bytes; a 32nd would need 64, leaving no room for the terminator,
    // and half a char is never kept.
    QTest::newRow("60 two-byte, never half") << QString(60, QChar(0xE9)) << QString(31, QChar(0xE9)).toUtf8();
    // 2 ASCII bytes plus 20 three-byte chars make 62; the 21st would need 65, so the cut falls
    // before it.
    QTest::newRow("mixed, cut before the char") << QLatin1String("ab") + QString(40, QChar(0x5B57))
                                              << (QLatin1String("ab") + QString(20, QChar(0x5B57))).toUtf8();
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestFormRules::osdChannelName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, stored);
    // All but the last byte are first filled with Z, so any byte OK leaves behind after a shorter
    // name shows up in the zero check.
    std::memset(defaultParams().osd.channelText, 'Z', sizeof defaultParams().osd.channelText - 1);
    auto host = formtest::open<FrmOSD>();
    auto *edit = control<QLineEdit>(host->form(), "ledChannelName");
    // maxLength counts characters, not bytes, so 60 CJK chars are accepted here and cut only when
    // OK writes them.
    QCOMPARE(edit->maxLength(), 60);
    edit->setText(name);
    control<QPushButton>(host->form(), "btnOK")->click();
    const QByteArray field(defaultParams().osd.channelText, sizeof defaultParams().osd.channelText);
    QCOMPARE(field.left(stored.size()), stored);
    // Zero from the end of the text to the end of the field: the terminator always fits.
    QCOMPARE(field.mid(stored.size()), QByteArray(64 - stored.size(), '\0'));
}

void TestFormRules::ipRefusals_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("dns");
    QTest::addColumn<QString>("message");
    // Valid values; each row below empties one field or makes two of them clash.
    const QString ok1 = QStringLiteral("192.168.1.20"), mask = QStringLiteral("255.255.255.0"),
                  gw = QStringLiteral("192.168.1.1"), dns = QStringLiteral("8.8.8.8");
    QTest::newRow("address empty") << "rbtnStaticAddrIP" << "" << mask << gw << dns << "Invalid IP Address";
    QTest::newRow("mask empty") << "rbtnStaticAddrIP" << ok1 << "" << gw << dns << "Invalid Subnet Mask";
    // The gateway check comes after mask and address; the record must still be whole.
    QTest::newRow("gateway empty") << "rbtnStaticAddrIP" << ok1 << mask << "" << dns << "Invalid Gateway";
    QTest::newRow("dns empty") << "rbtnStaticAddrIP" << ok1 << mask << gw << "" << "Invalid Domain Server";
    // The message is compared exactly, trailing space included.
    QTest::newRow("address is gateway") << "rbtnStaticAddrIP" << gw << mask << gw << dns
                                        << "IP Address and Gateway Conflict! ";
    // With all four empty, only the address message shows, so the address is checked first in
    // range mode too.
    QTest::newRow("range, first check first") << "rbtnIPAddrMin" << "" << "" << "" << "" << "Invalid IP Address";
    QTest::newRow("range, gateway") << "rbtnIPAddrMin" << ok1 << mask << "" << dns << "Invalid Gateway";
}

void TestFormRules::ipRefusals()
{
    QFETCH(QString, mode);
    QFETCH(QString, ip);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QFETCH(QString, dns);
    QFETCH(QString, message);
    // A snapshot of the whole record as raw bytes, taken before the form can touch it.
    const QByteArray before = formtest::bytesOf(defaultParams());
    auto host = formtest::open<FrmIPAddress>();
    QWidget *form = host->form();
    control<QRadioButton>(form, qPrintable(mode))->click();
    const std::pair<const char *, QString> editors[] = {
        {"widgetIPAddr", ip}, {"widgetMask", mask}, {"widgetGateway", gateway}, {"widgetDNS", dns}};
    for (const auto &editor : editors) {
        auto *widget = control<IPAddress>(form, editor.first);
        widget->clear();
        // Each editor is cleared, and only a non-empty value is set; setIP must accept it or the
        // row would test the wrong input.
        if (!editor.second.isEmpty()) {
            QVERIFY(widget->setIP(editor.second));
        }
    }
    // Changed as well before OK, and the record must still come out unchanged.
    control<QCheckBox>(form, "ckLockDefaultParam")->click();
    // Made before OK: the warning is modal, so click() returns only after the catcher's timer has
    // answered it.
    formtest::WarningCatcher warning;
    control<QPushButton>(form, "btnOK")->click();
    QVERIFY(warning.seen());
    QCOMPARE(warning.title, QStringLiteral("Warning"));
    QCOMPARE(warning.text, message);
    // A refusal leaves the frame open, and its result is still QDialog::Rejected since nothing
    // accepted it.
    QVERIFY(host->isVisible());
    QCOMPARE(host->result(), int(QDialog::Rejected));
    // Compared as spaced hex so a failure prints the differing bytes.
    QCOMPARE(formtest::bytesOf(defaultParams()).toHex(' '), before.toHex(' '));
    // CANCEL after the refusal changes nothing either.
    control<QPushButton>(form, "btnCancel")->click();
    QCOMPARE(formtest::bytesOf(defaultParams()).toHex(' '), before.toHex(' '));
}

void TestFormRules::ipDhcpTakesAnything()
{
    auto host = formtest::open<FrmIPAddress>();
    QWidget *form = host->form();
    // In DHCP mode an empty address is not refused: no warning appears and the frame is accepted.
    control<QRadioButton>(form, "rbtnDHCP")->click();
    control<IPAddress>(form, "widgetIPAddr")->clear();
    QVERIFY(control<IPAddress>(form, "widgetGateway")->setIP(QStringLiteral("192.168.0.100")));
    formtest::WarningCatcher warning;
    control<QPushButton>(form, "btnOK")->click();
    QVERIFY(!warning.seen());
    QCOMPARE(host->result(), int(QDialog::Accepted));
    const DevNetPara expected{0, 1, 0, 0xFFFFFF00u, 0xC0A80064u, 0x72727272u, 0};
    // The whole net record is compared byte for byte against the expected values.
    QCOMPARE(formtest::bytesOf(defaultParams().net).toHex(' '), formtest::bytesOf(expected).toHex(' '));
}

void TestFormRules::ipModeEnablesAddresses_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("checked");
    QTest::newRow("0 DHCP") << 0 << "rbtnDHCP";
    QTest::newRow("1 static") << 1 << "rbtnStaticAddrIP";
    QTest::newRow("2 range") << 2 << "rbtnIPAddrMin";
    // Any mode other than 0 and 1 opens on the range button.
    QTest::newRow("7 other") << 7 << "rbtnIPAddrMin";
}

void TestFormRules::ipModeEnablesAddresses()
{
    QFETCH(int, mode);
    QFETCH(QString, checked);
    defaultParams().net.mode = mode;
    auto host = formtest::open<FrmIPAddress>();
    QWidget *form = host->form();
    QVERIFY(control<QRadioButton>(form, qPrintable(checked))->isChecked());
    auto *group = control<QGroupBox>(form, "gBoxIP");
    // The address group is enabled for every mode but DHCP.
    QCOMPARE(group->isEnabled(), mode != 0);
    // Only the mode was changed, so the address and DNS shown come from the record as init left
    // it.
    QCOMPARE(control<IPAddress>(form, "widgetIPAddr")->getIP(), QStringLiteral("192.168.0.100"));
    QCOMPARE(control<IPAddress>(form, "widgetDNS")->getIP(), QStringLiteral("114.114.114.114"));
    // The group follows the buttons both ways: off for DHCP, on again for range or static.
    control<QRadioButton>(form, "rbtnDHCP")->click();
    QVERIFY(!group->isEnabled());
    control<QRadioButton>(form, "rbtnIPAddrMin")->click();
    QVERIFY(group->isEnabled());
    control<QRadioButton>(form, "rbtnDHCP")->click();
    control<QRadioButton>(form, "rbtnStaticAddrIP")->click();
    QVERIFY(group->isEnabled());
}

QTEST_MAIN(TestFormRules)
#include "test_formrules.moc"
