// test_paramforms.cpp - the nine parameter forms as one table: each is opened over the
// default records, a few controls are changed, and CANCEL must leave every record byte for
// byte as it was, OK must write exactly the expected record (fields the form does not
// show end up zero) and nothing else, the lock box follows the record and only the network
// form lets it change, and the next opening (or initForm) shows what the record holds.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>
#include <functional>
#include <map>

#include "camtallymain.h"
#include "defaultparams.h"
#include "formtestutil.h"
#include "frmaccount.h"
#include "frmaudio.h"
#include "frmfullnetcom.h"
#include "frmimage.h"
#include "frmipaddress.h"
#include "frmlamp.h"
#include "frmosd.h"
#include "frmsystem.h"
#include "frmvideo.h"
#include "ipaddress.h"
#include "quihelper.h"

using formtest::control;

namespace {

// One row of the table. open builds a fresh host; change edits the form; expect applies the same
// edits to a copy of the records, giving what OK must produce; lock returns a reference to the
// form's own lock flag, so tests can set it before opening and read it after OK.
struct FormCase {
    std::function<std::unique_ptr<QUIWidget>()> open;
    // Changes some controls the way a user would.
    std::function<void(QWidget *form)> change;
    // What those changes must do to the records.
    std::function<void(DefaultParams &)> expect;
    // The form's own record's lock flag.
    std::function<int32_t &(DefaultParams &)> lock;
    // Among the entries in cases(), only the network form sets this to true.
    bool lockEditable = false;
};

template <typename T>
std::function<std::unique_ptr<QUIWidget>()> opener()
{
    return [] { return std::unique_ptr<QUIWidget>(formtest::open<T>()); };
}

void choose(QWidget *form, const char *combo, int row)
{
    // Changing the index fires the combo's change signals, as a user's selection would.
    control<QComboBox>(form, combo)->setCurrentIndex(row);
}

// Fails the test if the editor refuses the text.
void setIP(QWidget *form, const char *editor, const QString &ip)
{
    QVERIFY(control<IPAddress>(form, editor)->setIP(ip));
}

// The map is built on the first call and kept. std::map keeps its keys sorted, so the data rows
// come in alphabetical order of form name.
const std::map<QString, FormCase> &cases()
{
    static const std::map<QString, FormCase> kCases = {
        {"FrmIPAddress",
         {opener<FrmIPAddress>(),
          [](QWidget *f) {
              control<QRadioButton>(f, "rbtnIPAddrMin")->click();
              setIP(f, "widgetIPAddr", QStringLiteral("10.1.2.250"));
              setIP(f, "widgetMask", QStringLiteral("255.255.0.0"));
              setIP(f, "widgetGateway", QStringLiteral("10.1.0.1"));
              setIP(f, "widgetDNS", QStringLiteral("8.8.4.4"));
              control<QCheckBox>(f, "ckLockDefaultParam")->click();
          },
          [](DefaultParams &p) {
              p.net = DevNetPara{2, 0, 0x0A0102FAu, 0xFFFF0000u, 0x0A010001u, 0x08080404u, 1};
          },
          [](DefaultParams &p) -> int32_t & { return p.net.lockDefault; }, true}},
        {"FrmFullNetcom",
         {opener<FrmFullNetcom>(),
          [](QWidget *f) {
              control<QCheckBox>(f, "ckFullNetcom")->click();
              control<QCheckBox>(f, "ckIPAdaptive")->click();
          },
          [](DefaultParams &p) { p.qwt = DevQWTPara{1, 0, 1}; },
          [](DefaultParams &p) -> int32_t & { return p.qwt.lockDefault; }}},
        {"FrmAudio",
         {opener<FrmAudio>(),
          [](QWidget *f) {
              control<QCheckBox>(f, "ckAudioInputEnable")->click();
              // The spin box moves the slider, whose value is the one stored.
              control<QSpinBox>(f, "sbAudioInputVol")->setValue(35);
              // Here the slider is set directly rather than through a spin box.
              control<QSlider>(f, "hsliderAudioOutputVol")->setValue(80);
          },
          [](DefaultParams &p) { p.audio = DevAudioPara{0, 35, 80, 1}; },
          [](DefaultParams &p) -> int32_t & { return p.audio.lockDefault; }}},
        {"FrmVideo",
         {opener<FrmVideo>(),
          [](QWidget *f) {
              choose(f, "comBoxMainResolution", 6);
              choose(f, "comBoxSubResolution", 4);
              choose(f, "comBoxEncodingFormat", 1);
          },
          [](DefaultParams &p) { p.video = DevVideoPara{10, 11, 1, 1}; },
          [](DefaultParams &p) -> int32_t & { return p.video.lockDefault; }}},
        {"FrmOSD",
         {opener<FrmOSD>(),
          [](QWidget *f) {
              control<QCheckBox>(f, "ckShowWeek")->click(); // still on: clickable
              control<QCheckBox>(f, "ckTimeEnable")->click();
              choose(f, "comBoxDateFormat", 3);
              choose(f, "comBoxTimeFormat", 0);
              choose(f, "comBoxTimePosition", 2);
              control<QLineEdit>(f, "ledChannelName")->setText(QStringLiteral("Gate 7"));
              choose(f, "comBoxChannelNamePosition", 1);
          },
          [](DefaultParams &p) {
              // The {} zeroes the whole text array, so the six copied bytes are followed by zero
              // bytes, and every unshown byte of the record must be zero after OK.
              DevOSDPara osd{1, 0, 2, 3, 0, 0, 1, 1, {}, 1};
              std::memcpy(osd.channelText, "Gate 7", 6);
              p.osd = osd;
          },
          [](DefaultParams &p) -> int32_t & { return p.osd.lockDefault; }}},
        {"FrmImage",
         {opener<FrmImage>(),
          [](QWidget *f) {
              control<QCheckBox>(f, "ckFlip")->click();
              control<QCheckBox>(f, "ckMirror")->click();
              choose(f, "comBoxVideoStandard", 1);
          },
          [](DefaultParams &p) { p.image = DevImagePara{1, 1, 1, 1}; },
          [](DefaultParams &p) -> int32_t & { return p.image.lockDefault; }}},
        {"FrmLamp",
         {opener<FrmLamp>(),
          [](QWidget *f) {
              choose(f, "comBoxLampBoard", 0);
              choose(f, "comBoxDayNightSwitch", 0);
          },
          // The two further ints were 7 and 8 before: OK rewrites the whole record.
          [](DefaultParams &p) { p.lamp = DevLampPara{0, 0, 0, 0, 1}; },
          [](DefaultParams &p) -> int32_t & { return p.lamp.lockDefault; }}},
        {"FrmSystem",
         {opener<FrmSystem>(),
          [](QWidget *f) {
              choose(f, "comBoxLanguage", 5);
              choose(f, "comBoxTimezone", 0);
              control<QLineEdit>(f, "ledDeviceModel")->setText(QStringLiteral("IPC-X1"));
          },
          [](DefaultParams &p) {
              // As with the OSD record, the empty braces zero deviceModel before the six bytes are
              // copied in.
              DevSystemPara system{12, 0, {}, 1};
              std::memcpy(system.deviceModel, "IPC-X1", 6);
              p.system = system;
          },
          [](DefaultParams &p) -> int32_t & { return p.system.lockDefault; }}},
        {"FrmAccount",
         {opener<FrmAccount>(),
          [](QWidget *f) { control<QLineEdit>(f, "ledPassword")->setText(QStringLiteral("s3cret-Pass")); },
          [](DefaultParams &p) {
              // Value-initialised, so reserved1 and reserved2 (9 and 10 after resetRecords) are
              // expected back as zero. The user name is expected to be "admin".
              DevAccountPara account{};
              std::memcpy(account.userName, "admin", 5);
              std::memcpy(account.password, "s3cret-Pass", 11);
              account.lockDefault = 1;
              p.account = account;
          },
          [](DefaultParams &p) -> int32_t & { return p.account.lockDefault; }}},
    };
    return kCases;
}

// The start values plus non-zero further ints, so that a form that keeps them shows up.
void resetRecords()
{
    // Restores the start values before the extra non-zero fields are set, so every test row starts
    // from the same bytes.
    initDefaultParams(defaultParams());
    defaultParams().lamp.reserved1 = 7;
    defaultParams().lamp.reserved2 = 8;
    defaultParams().account.reserved1 = 9;
    defaultParams().account.reserved2 = 10;
}

QByteArray allRecords()
{
    // A byte image of the whole record set, so a comparison catches a change anywhere in it, not
    // just in the form's own record.
    return formtest::bytesOf(defaultParams());
}

void press(QUIWidget *host, const char *button)
{
    // Clicks the named push button inside the host's form, as a user would.
    control<QPushButton>(host->mainWidget(), button)->click();
}

} // namespace

class TestParamForms final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cancelLeavesRecords_data();
    void cancelLeavesRecords();
    void okWritesExactlyTheForm_data();
    void okWritesExactlyTheForm();
    void lockBox_data();
    void lockBox();
    void nextOpeningShowsLastOk_data();
    void nextOpeningShowsLastOk();
    void initFormRefills_data();
    void initFormRefills();
    void frameAndButtons_data();
    void frameAndButtons();
};

void TestParamForms::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    initCamtallyResources();
}

void TestParamForms::init()
{
    // Runs before each data row, so a row never sees what an earlier row's OK wrote.
    resetRecords();
}

static void formRows()
{
    QTest::addColumn<QString>("name");
    for (const auto &entry : cases()) {
        // One row per table entry, keyed by the form name that cases().at() looks up.
        QTest::newRow(qPrintable(entry.first)) << entry.first;
    }
}

void TestParamForms::cancelLeavesRecords_data()
{
    formRows();
}

void TestParamForms::cancelLeavesRecords()
{
    QFETCH(QString, name);
    // std::map::at throws if a row name has no entry, so the data and the table must agree.
    const FormCase &c = cases().at(name);
    // Taken before the form opens, so a write made while opening or editing would also show up as
    // a difference.
    const QByteArray before = allRecords();
    std::unique_ptr<QUIWidget> host = c.open();
    c.change(host->mainWidget());
    press(host.get(), "btnCancel");
    QCOMPARE(host->result(), int(QDialog::Rejected));
    QVERIFY(!host->isVisible());
    QCOMPARE(allRecords(), before);
}

void TestParamForms::okWritesExactlyTheForm_data()
{
    formRows();
}

void TestParamForms::okWritesExactlyTheForm()
{
    QFETCH(QString, name);
    const FormCase &c = cases().at(name);
    // A copy of the current records, with only the form's expectation applied. Every other record
    // stays as resetRecords left it.
    DefaultParams expected = defaultParams();
    c.expect(expected);
    std::unique_ptr<QUIWidget> host = c.open();
    c.change(host->mainWidget());
    press(host.get(), "btnOK");
    QCOMPARE(host->result(), int(QDialog::Accepted));
    QVERIFY(!host->isVisible());
    // The whole set: the form's own record as expected, every other one untouched.
    QCOMPARE(allRecords().toHex(' '), formtest::bytesOf(expected).toHex(' '));
}

void TestParamForms::lockBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lock");
    for (const auto &entry : cases()) {
        for (int lock : {0, 1}) {
            // Two rows per form, named for example "FrmAudio lock 0" and "FrmAudio lock 1".
            QTest::addRow("%s lock %d", qPrintable(entry.first), lock) << entry.first << lock;
        }
    }
}

void TestParamForms::lockBox()
{
    QFETCH(QString, name);
    QFETCH(int, lock);
    const FormCase &c = cases().at(name);
    // Set before opening, so the box must show the stored flag.
    c.lock(defaultParams()) = lock;
    std::unique_ptr<QUIWidget> host = c.open();
    auto *box = control<QCheckBox>(host->mainWidget(), "ckLockDefaultParam");
    QVERIFY(box != nullptr);
    QCOMPARE(box->text(), QStringLiteral("Lock As Default Parameter"));
    QCOMPARE(box->isChecked(), lock == 1);
    QCOMPARE(box->isEnabled(), c.lockEditable);
    // QAbstractButton::click does nothing on a disabled button. Only an editable box flips, so
    // lock 0 becomes 1 on the network form and stays 0 everywhere else.
    box->click();
    press(host.get(), "btnOK");
    QCOMPARE(c.lock(defaultParams()), c.lockEditable ? 1 - lock : lock);
}

void TestParamForms::nextOpeningShowsLastOk_data()
{
    formRows();
}

void TestParamForms::nextOpeningShowsLastOk()
{
    QFETCH(QString, name);
    const FormCase &c = cases().at(name);
    {
        // Scoped so the first host is destroyed before the second opening.
        std::unique_ptr<QUIWidget> host = c.open();
        c.change(host->mainWidget());
        press(host.get(), "btnOK");
    }
    const QByteArray afterFirst = allRecords();
    resetRecords();
    // Proves the reset changed something. Otherwise the copy below would restore nothing and the
    // check would pass trivially.
    QVERIFY(allRecords() != afterFirst);
    // Back to what the first OK wrote; an unchanged second opening writes it again.
    std::memcpy(static_cast<void *>(&defaultParams()), afterFirst.constData(), sizeof(DefaultParams));
    std::unique_ptr<QUIWidget> host = c.open();
    press(host.get(), "btnOK");
    // Nothing was edited, so equality shows the form displayed every stored field and wrote it
    // back unchanged.
    QCOMPARE(allRecords().toHex(' '), afterFirst.toHex(' '));
}

void TestParamForms::initFormRefills_data()
{
    formRows();
}

void TestParamForms::initFormRefills()
{
    QFETCH(QString, name);
    const FormCase &c = cases().at(name);
    // Starts from the plain start values, without resetRecords' non-zero extra fields. OK rewrites
    // the whole record, and for the lamp form those fields would come back as zero and break the
    // comparison.
    initDefaultParams(defaultParams());
    std::unique_ptr<QUIWidget> host = c.open();
    c.change(host->mainWidget());
    // initForm drops the edits and shows the record, which changed behind the form.
    c.lock(defaultParams()) = 1 - c.lock(defaultParams());
    const QByteArray expected = allRecords();
    // invokeMethod finds initForm by name and returns false if it is not invokable, which fails
    // the test.
    QVERIFY(QMetaObject::invokeMethod(host->mainWidget(), "initForm"));
    press(host.get(), "btnOK");
    QCOMPARE(allRecords().toHex(' '), expected.toHex(' '));
}

void TestParamForms::frameAndButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    const std::map<QString, std::pair<QString, QSize>> kFrames = {
        {"FrmIPAddress", {"IP Address", {420, 335}}}, {"FrmFullNetcom", {"Full Netcom", {274, 217}}},
        {"FrmAudio", {"Audio", {380, 286}}},          {"FrmVideo", {"Video", {330, 241}}},
        {"FrmOSD", {"OSD", {529, 322}}},              {"FrmImage", {"Image", {306, 211}}},
        {"FrmLamp", {"Lamp", {283, 203}}},            {"FrmSystem", {"System", {436, 251}}},
        {"FrmAccount", {"User", {260, 196}}}};
    // The frame table must have exactly one entry per case.
    QCOMPARE(kFrames.size(), cases().size());
    for (const auto &entry : kFrames) {
        QTest::newRow(qPrintable(entry.first)) << entry.first << entry.second.first << entry.second.second;
    }
}

void TestParamForms::frameAndButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    std::unique_ptr<QUIWidget> host = cases().at(name).open();
    QWidget *form = host->mainWidget();
    QCOMPARE(form->objectName(), name);
    QCOMPARE(form->windowTitle(), title);
    // At least the designed size; a longer translation may only make it larger.
    QVERIFY2(form->width() >= size.width() && form->height() >= size.height(),
             qPrintable(QStringLiteral("%1x%2").arg(form->width()).arg(form->height())));
    auto *ok = control<QPushButton>(form, "btnOK");
    auto *cancel = control<QPushButton>(form, "btnCancel");
    QVERIFY(ok != nullptr && cancel != nullptr);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("CANCEL"));
    // A dynamic property on the OK button, which a style sheet can select on.
    QCOMPARE(ok->property("class").toString(), QStringLiteral("important"));
    QVERIFY(ok->minimumWidth() >= 75 && ok->minimumHeight() >= 23);
    QVERIFY(cancel->minimumWidth() >= 75 && cancel->minimumHeight() >= 23);
    QCOMPARE(ok->y(), cancel->y());
    // Same row, with OK to the left of CANCEL.
    QVERIFY(ok->x() < cancel->x());
}

QTEST_MAIN(TestParamForms)
#include "test_paramforms.moc"
