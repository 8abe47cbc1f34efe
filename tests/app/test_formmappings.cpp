// test_formmappings.cpp - the lists of the parameter forms against the camera's codes:
// every resolution, language and time-zone code opens on its row and goes out as the same
// code, unknown codes open on the first row; the forms' code lists only hold codes the
// engine's value tables know; the ASCII fields take exactly the 7-bit texts.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QtTest>

#include "camtallymain.h"
#include "defaultparams.h"
#include "formfields.h"
#include "formtestutil.h"
#include "frmaccount.h"
#include "frmdevlogin.h"
#include "frmsystem.h"
#include "frmuserlogin.h"
#include "frmvideo.h"
#include "valuetables.h"

using formtest::control;

// Each test slot runs once per row its _data slot adds; QFETCH reads that row's columns by name,
// so column names and QFETCH names must match.
class TestFormMappings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void mainResolution_data();
    void mainResolution();
    void subResolution_data();
    void subResolution();
    void language_data();
    void language();
    void timeZone_data();
    void timeZone();
    void formCodesAreCameraCodes();
    void asciiFields_data();
    void asciiFields();
    void asciiValidator_data();
    void asciiValidator();
};

void TestFormMappings::initTestCase()
{
    // Qt then resolves the standard locations to its test folders, so settings the forms read or
    // write stay apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    initCamtallyResources();
}

void TestFormMappings::init()
{
    // init runs before every row of every test, so each row starts from the same record instead of
    // whatever an earlier OK stored in it.
    initDefaultParams(defaultParams());
}

// Columns shared by the code tables: the stored code, the row text it opens on, the code
// OK then stores.
static void codeColumns()
{
    // Used by all four code tests; the order of the columns is the order in which each row's
    // values are streamed.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
}

void TestFormMappings::mainResolution_data()
{
    codeColumns();
    // For codes the list offers, the row opened on and the code OK stores match the input exactly.
    QTest::newRow("0") << 0 << "AppDefault" << 0;
    QTest::newRow("5") << 5 << "720P" << 5;
    QTest::newRow("6") << 6 << "1080P" << 6;
    QTest::newRow("7") << 7 << "3MP" << 7;
    QTest::newRow("8") << 8 << "2K" << 8;
    QTest::newRow("9") << 9 << "5MP" << 9;
    QTest::newRow("10") << 10 << "4K" << 10;
    // 3 and 11 are sub-stream codes: like -1 they have no row here, so they open on the first row
    // and OK then stores that row's code 0.
    QTest::newRow("3 is a sub size") << 3 << "AppDefault" << 0;
    QTest::newRow("11 is a sub size") << 11 << "AppDefault" << 0;
    QTest::newRow("-1") << -1 << "AppDefault" << 0;
}

void TestFormMappings::mainResolution()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, stored);
    // Written before the form opens, so the text checked next is what the form chose from the
    // record while it was built.
    defaultParams().video.mainResolution = code;
    auto host = formtest::open<FrmVideo>();
    QCOMPARE(control<QComboBox>(host->form(), "comBoxMainResolution")->currentText(), text);
    // OK writes the chosen row back as a code; for an unknown input this is where 0 replaces it.
    control<QPushButton>(host->form(), "btnOK")->click();
    QCOMPARE(defaultParams().video.mainResolution, stored);
}

void TestFormMappings::subResolution_data()
{
    codeColumns();
    QTest::newRow("0") << 0 << "AppDefault" << 0;
    QTest::newRow("1") << 1 << "352 * 288" << 1;
    QTest::newRow("2") << 2 << "640 * 360" << 2;
    QTest::newRow("3") << 3 << "640 * 480" << 3;
    QTest::newRow("4") << 4 << "704 * 576" << 4;
    QTest::newRow("11") << 11 << "800 * 448" << 11;
    // 5 is only on the main list, so the sub list treats it as unknown.
    QTest::newRow("5 is a main size") << 5 << "AppDefault" << 0;
    QTest::newRow("12") << 12 << "AppDefault" << 0;
}

void TestFormMappings::subResolution()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, stored);
    defaultParams().video.subResolution = code;
    auto host = formtest::open<FrmVideo>();
    auto *box = control<QComboBox>(host->form(), "comBoxSubResolution");
    QCOMPARE(box->currentText(), text);
    // "800 * 448" is the fifth row, before "704 * 576".
    QCOMPARE(box->itemText(4), QStringLiteral("800 * 448"));
    control<QPushButton>(host->form(), "btnOK")->click();
    QCOMPARE(defaultParams().video.subResolution, stored);
}

void TestFormMappings::language_data()
{
    codeColumns();
    QTest::newRow("0") << 0 << "简体中文" << 0;
    QTest::newRow("3") << 3 << "繁體中文" << 3;
    QTest::newRow("1") << 1 << "English" << 1;
    QTest::newRow("2") << 2 << "한국어" << 2;
    QTest::newRow("4") << 4 << "Русский язык" << 4;
    QTest::newRow("12") << 12 << "Türkçe" << 12;
    QTest::newRow("5 unknown") << 5 << "简体中文" << 0;
    QTest::newRow("-1 unknown") << -1 << "简体中文" << 0;
}

void TestFormMappings::language()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, stored);
    defaultParams().system.language = code;
    auto host = formtest::open<FrmSystem>();
    auto *box = control<QComboBox>(host->form(), "comBoxLanguage");
    QCOMPARE(box->currentText(), text);
    // Row 5 holds Türkçe, whose code is 12, so the stored code is not the row's index; the form
    // must map rows through its code list.
    QCOMPARE(box->itemText(5), QStringLiteral("Türkçe"));
    control<QPushButton>(host->form(), "btnOK")->click();
    QCOMPARE(defaultParams().system.language, stored);
}

void TestFormMappings::timeZone_data()
{
    codeColumns();
    // Here the code is the row index: code i opens on zones[i].
    const char *const zones[] = {
        "UTC-12:00", "UTC-11:00", "UTC-10:00", "UTC-09:00", "UTC-08:00", "UTC-07:00", "UTC-06:00",
        "UTC-05:00", "UTC-04:30", "UTC-04:00", "UTC-03:30", "UTC-03:00", "UTC-02:00", "UTC-01:00",
        "UTC+00:00", "UTC+01:00", "UTC+02:00", "UTC+03:00", "UTC+03:30", "UTC+04:00", "UTC+04:30",
        "UTC+05:00", "UTC+05:30", "UTC+05:45", "UTC+06:00", "UTC+06:30", "UTC+07:00", "UTC+08:00",
        "UTC+09:00", "UTC+09:30", "UTC+10:00", "UTC+11:00", "UTC+12:00", "UTC+13:00"};
    // The bound is the array's length, 34, the same count the test requires of the combo box.
    for (int i = 0; i < 34; ++i) {
        QTest::addRow("%d", i) << i << zones[i] << i;
    }
    // 34 is one past the last row; it and -1 open on UTC-12:00 and OK stores 0.
    QTest::newRow("34 unknown") << 34 << "UTC-12:00" << 0;
    QTest::newRow("-1 unknown") << -1 << "UTC-12:00" << 0;
}

void TestFormMappings::timeZone()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, stored);
    defaultParams().system.timeZone = code;
    auto host = formtest::open<FrmSystem>();
    auto *box = control<QComboBox>(host->form(), "comBoxTimezone");
    QCOMPARE(box->count(), 34);
    QCOMPARE(box->currentText(), text);
    control<QPushButton>(host->form(), "btnOK")->click();
    QCOMPARE(defaultParams().system.timeZone, stored);
}

void TestFormMappings::formCodesAreCameraCodes()
{
    using camvalues::Table;
    // The pair holds a reference, so the check runs on each form's own static list, not on a copy.
    const std::pair<const std::vector<int32_t> &, Table> lists[] = {
        {FrmVideo::mainResolutionCodes(), Table::MainResolution},
        {FrmVideo::subResolutionCodes(), Table::SubResolution},
        {FrmSystem::languageCodes(), Table::Language}};
    for (const auto &list : lists) {
        // Every code the camera takes is offered once, and nothing else.
        QCOMPARE(list.first.size(), camvalues::values(list.second).size());
        for (int32_t code : list.first) {
            // The failing code is printed as the message, so a bad entry is named in the log.
            QVERIFY2(camvalues::contains(list.second, code), qPrintable(QString::number(code)));
            // std::count returns the iterator's difference type, so the expected 1 is written as a
            // long to give QCOMPARE two values of one type.
            QCOMPARE(std::count(list.first.begin(), list.first.end(), code), 1L);
        }
    }
    // The combo boxes must have as many rows as the lists have codes, so no row is left without a
    // code.
    auto video = formtest::open<FrmVideo>();
    QCOMPARE(std::size_t(control<QComboBox>(video->form(), "comBoxMainResolution")->count()),
             FrmVideo::mainResolutionCodes().size());
    QCOMPARE(std::size_t(control<QComboBox>(video->form(), "comBoxSubResolution")->count()),
             FrmVideo::subResolutionCodes().size());
}

void TestFormMappings::asciiFields_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    // The form column is matched as a string in the test; any name other than the first three
    // opens FrmUserLogin.
    QTest::newRow("account password") << "FrmAccount" << "ledPassword";
    QTest::newRow("system model") << "FrmSystem" << "ledDeviceModel";
    QTest::newRow("device login password") << "FrmDevLogin" << "ledPassword";
    QTest::newRow("login user name") << "FrmUserLogin" << "lineEditUserName";
    QTest::newRow("login password") << "FrmUserLogin" << "lineEditPassword";
}

// Typing into each ASCII field: composed characters are refused, 31 characters at most.
void TestFormMappings::asciiFields()
{
    QFETCH(QString, form);
    QFETCH(QString, field);
    // Typed as the QUIWidget base so one pointer holds any of the four frames; the edit is then
    // found under mainWidget().
    std::unique_ptr<QUIWidget> host;
    if (form == QLatin1String("FrmAccount")) {
        host = formtest::open<FrmAccount>();
    } else if (form == QLatin1String("FrmSystem")) {
        host = formtest::open<FrmSystem>();
    } else if (form == QLatin1String("FrmDevLogin")) {
        host = formtest::open<FrmDevLogin>();
    } else {
        host = formtest::open<FrmUserLogin>();
    }
    auto *edit = control<QLineEdit>(host->mainWidget(), qPrintable(field));
    QVERIFY(edit != nullptr);
    QCOMPARE(edit->maxLength(), 31);
    QVERIFY(!edit->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    edit->clear();
    // Key events carrying the characters (QTest::keyClicks only knows Latin-1 keys).
    const QString typed = QStringLiteral("ab密é") + QString(40, QLatin1Char('x'));
    for (const QChar ch : typed) {
        // A key press with no key code carries the character as its text, which the line edit
        // inserts unless its validator refuses it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
    // Worked: a and b are kept, 密 and é are refused, and of the 40 x only 29 fit, since 2 plus 29
    // reach the 31-character cap.
    QCOMPARE(edit->text(), QStringLiteral("ab") + QString(29, QLatin1Char('x')));
}

void TestFormMappings::asciiValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Text passes whole or not at all: every char from 0 to 127 is accepted, tab and DEL included,
    // and one char above 127 anywhere fails it.
    QTest::newRow("abc") << "abc" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("printable") << "P@ss w0rd!~{}|\\" << true;
    QTest::newRow("control and DEL") << QStringLiteral("a\tb\x7f") << true;
    QTest::newRow("latin-1") << "café" << false;
    QTest::newRow("chinese") << "密码" << false;
    QTest::newRow("trailing") << "abc中" << false;
    // The emoji is a surrogate pair, two QChars both above 127.
    QTest::newRow("emoji") << QStringLiteral("a\U0001F600") << false;
}

void TestFormMappings::asciiValidator()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // A pattern that does not compile is caught here, so a failed row points at its text.
    QVERIFY(formfields::asciiPattern().isValid());
    // The same text goes through the helper and through the validator on the account password
    // field; both must give the row's answer.
    QCOMPARE(formfields::isAscii(text), accepted);
    auto host = formtest::open<FrmAccount>();
    const QValidator *validator = control<QLineEdit>(host->form(), "ledPassword")->validator();
    QVERIFY(validator != nullptr);
    int pos = 0;
    QCOMPARE(validator->validate(text, pos) == QValidator::Acceptable, accepted);
}

QTEST_MAIN(TestFormMappings)
#include "test_formmappings.moc"
