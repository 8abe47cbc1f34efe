// test_settingsdialogs.cpp - the program's settings dialog and the two login dialogs: what
// OK stores, that CANCEL stores nothing, the language signal only on a change (and the
// catalogue it then switches to), the reconnect interval's bounds, the login limits and
// the result the device login's opener acts on.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTranslator>
#include <QtTest>

#include "appevent.h"
#include "appsettings.h"
#include "camtallymain.h"
#include "formopen.h"
#include "formtestutil.h"
#include "frmdevlogin.h"
#include "frmsyssettings.h"
#include "frmuserlogin.h"
#include "toggleswitch.h"

using formtest::control;

class TestSettingsDialogs final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void settingsShowAndStore_data();
    void settingsShowAndStore();
    void languageSignal_data();
    void languageSignal();
    void languageRetranslatesOpenForm();
    void reconnectBounds_data();
    void reconnectBounds();
    void userLogin_data();
    void userLogin();
    void devLogin_data();
    void devLogin();
    void devLoginOpenerResult_data();
    void devLoginOpenerResult();
};

void TestSettingsDialogs::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    initCamtallyResources();
}

void TestSettingsDialogs::init()
{
    // Each row starts from default settings and the same stored credentials.
    appSettings() = AppSettings{};
    defaultUserName() = QStringLiteral("admin");
    defaultPassword() = QStringLiteral("583920");
}

void TestSettingsDialogs::settingsShowAndStore_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("CANCEL") << false;
}

void TestSettingsDialogs::settingsShowAndStore()
{
    QFETCH(bool, ok);
    AppSettings &settings = appSettings();
    settings.autoSearch = 1;
    settings.hardwareAcceleration = 0;
    settings.stream = 1;
    settings.reconnectInterval = 45;
    auto host = formtest::open<FrmSysSettings>();
    QWidget *form = host->form();
    auto *autoSearch = control<ToggleSwitch>(form, "cbAutoSearch");
    auto *hardware = control<ToggleSwitch>(form, "cbHardwareAcc");
    auto *stream = control<QComboBox>(form, "combStreamChannel");
    auto *interval = control<QSpinBox>(form, "sbReconInterval");
    QVERIFY(autoSearch->isChecked());
    QVERIFY(!hardware->isChecked());
    QCOMPARE(stream->currentIndex(), 1);
    QCOMPARE(interval->value(), 45);
    // Default settings select Chinese, so the language box shows its Chinese entry.
    QCOMPARE(control<QComboBox>(form, "combLanguage")->currentText(), QStringLiteral("中文"));
    QVERIFY(control<QLabel>(form, "labSec") != nullptr);
    // Unlike the parameter forms, the settings dialog has no lock box.
    QVERIFY(form->findChild<QWidget *>(QStringLiteral("ckLockDefaultParam")) == nullptr);
    autoSearch->click();
    hardware->click();
    stream->setCurrentIndex(0);
    interval->setValue(120);
    control<QPushButton>(form, ok ? "btnOK" : "btnCancel")->click();
    // With OK, all four edits are stored; with CANCEL, all four keep the values set above.
    QCOMPARE(settings.autoSearch, ok ? 0 : 1);
    QCOMPARE(settings.hardwareAcceleration, ok ? 1 : 0);
    QCOMPARE(settings.stream, ok ? 0 : 1);
    QCOMPARE(settings.reconnectInterval, ok ? 120 : 45);
    QVERIFY(!settings.english);
}

void TestSettingsDialogs::languageSignal_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("signals");
    // Index 0 is Chinese and index 1 English, matching the check of currentIndex below.
    QTest::newRow("Chinese to English, OK") << false << 1 << true << 1;
    QTest::newRow("English to Chinese, OK") << true << 0 << true << 1;
    QTest::newRow("Chinese kept, OK") << false << 0 << true << 0;
    QTest::newRow("English kept, OK") << true << 1 << true << 0;
    QTest::newRow("Chinese to English, CANCEL") << false << 1 << false << 0;
}

void TestSettingsDialogs::languageSignal()
{
    QFETCH(bool, english);
    QFETCH(int, chosen);
    QFETCH(bool, ok);
    QFETCH(int, signals);
    appSettings().english = english;
    QSignalSpy spy(AppEvent::instance(), &AppEvent::sig_systemLanguageChanged);
    bool englishWhenSignalled = english;
    // The slot records the stored language at the moment the signal fires. It is disconnected
    // before the local it writes to goes out of scope.
    const QMetaObject::Connection seen =
        connect(AppEvent::instance(), &AppEvent::sig_systemLanguageChanged, this,
                [&englishWhenSignalled] { englishWhenSignalled = appSettings().english; });
    auto host = formtest::open<FrmSysSettings>();
    QCOMPARE(control<QComboBox>(host->form(), "combLanguage")->currentIndex(), english ? 1 : 0);
    // A change to another field must not raise the language signal.
    control<QSpinBox>(host->form(), "sbReconInterval")->setValue(77); // not the language
    control<QComboBox>(host->form(), "combLanguage")->setCurrentIndex(chosen);
    control<QPushButton>(host->form(), ok ? "btnOK" : "btnCancel")->click();
    disconnect(seen);
    QCOMPARE(spy.count(), signals);
    // OK stores the chosen language; CANCEL keeps the one set before opening.
    QCOMPARE(appSettings().english, ok ? chosen == 1 : english);
    if (signals > 0) {
        // The windows that react read the new language from the settings.
        QCOMPARE(englishWhenSignalled, chosen == 1);
    }
}

// The program's reaction to the signal, on an open form: installing the other catalogue
// translates the form's texts at once.
void TestSettingsDialogs::languageRetranslatesOpenForm()
{
    auto host = formtest::open<FrmSysSettings>();
    auto *label = control<QLabel>(host->form(), "labReconInterval");
    QCOMPARE(label->text(), QStringLiteral("Reconnect Interval"));
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(":/language/zh_CN.qm")));
    QVERIFY(QCoreApplication::installTranslator(&chinese));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Installing the catalogue and delivering LanguageChange retranslates the already open form's
    // label and title at once.
    QCOMPARE(label->text(), QStringLiteral("重连间隔"));
    QCOMPARE(host->form()->windowTitle(), QStringLiteral("设置"));
    QVERIFY(QCoreApplication::removeTranslator(&chinese));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(label->text(), QStringLiteral("Reconnect Interval"));
}

void TestSettingsDialogs::reconnectBounds_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // Stored values outside 5..300 are clamped for display: 1 shows as 5 and 1000 as 300.
    QTest::newRow("below") << 1 << 5;
    QTest::newRow("lowest") << 5 << 5;
    QTest::newRow("default") << 30 << 30;
    QTest::newRow("highest") << 300 << 300;
    QTest::newRow("above") << 1000 << 300;
}

void TestSettingsDialogs::reconnectBounds()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    appSettings().reconnectInterval = stored;
    auto host = formtest::open<FrmSysSettings>();
    auto *interval = control<QSpinBox>(host->form(), "sbReconInterval");
    QCOMPARE(interval->minimum(), 5);
    QCOMPARE(interval->maximum(), 300);
    QCOMPARE(interval->toolTip(), QStringLiteral("5~300"));
    QCOMPARE(interval->value(), shown);
    // The spin box clamps settings too: 4 becomes 5 and 301 becomes 300.
    interval->setValue(4);
    QCOMPARE(interval->value(), 5);
    interval->setValue(301);
    QCOMPARE(interval->value(), 300);
    interval->setValue(shown);
    control<QPushButton>(host->form(), "btnOK")->click();
    // OK stores the shown value, so a stored 1 is saved back as 5.
    QCOMPARE(appSettings().reconnectInterval, shown);
}

void TestSettingsDialogs::userLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("stored");
    QTest::newRow("both") << "operator" << "pa55 word" << true;
    // 31 characters in both fields are still accepted and stored.
    QTest::newRow("31 characters") << QString(31, QLatin1Char('u')) << QString(31, QLatin1Char('p')) << true;
    QTest::newRow("empty user") << "" << "pa55" << false;
    QTest::newRow("empty password") << "operator" << "" << false;
}

void TestSettingsDialogs::userLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, stored);
    auto host = formtest::open<FrmUserLogin>();
    auto *userEdit = control<QLineEdit>(host->form(), "lineEditUserName");
    auto *passwordEdit = control<QLineEdit>(host->form(), "lineEditPassword");
    QCOMPARE(userEdit->text(), QStringLiteral("admin"));
    QCOMPARE(passwordEdit->text(), QStringLiteral("583920"));
    // The password is shown in clear, not masked.
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::Normal);
    userEdit->setText(user);
    passwordEdit->setText(password);
    // Created just before the click, so only warnings raised by OK are counted.
    formtest::WarningCatcher warning;
    control<QPushButton>(host->form(), "btnOK")->click();
    QCOMPARE(warning.seen(), !stored);
    // An empty field gives a warning, a Rejected result and unchanged stored credentials.
    QCOMPARE(host->result(), int(stored ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(defaultUserName(), stored ? user : QStringLiteral("admin"));
    QCOMPARE(defaultPassword(), stored ? password : QStringLiteral("583920"));
}

void TestSettingsDialogs::devLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK") << "n3w-pass" << true << "n3w-pass";
    QTest::newRow("CANCEL") << "n3w-pass" << false << "583920";
    // An empty password on OK is refused with a warning, and the stored one stays.
    QTest::newRow("OK, empty refused") << "" << true << "583920";
}

void TestSettingsDialogs::devLogin()
{
    QFETCH(QString, password);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    auto host = formtest::open<FrmDevLogin>();
    auto *user = control<QLineEdit>(host->form(), "ledUsername");
    QCOMPARE(user->text(), QStringLiteral("admin"));
    // The device login's user name is shown but cannot be edited.
    QVERIFY(!user->isEnabled());
    control<QLineEdit>(host->form(), "ledPassword")->setText(password);
    formtest::WarningCatcher warning;
    control<QPushButton>(host->form(), ok ? "btnOK" : "btnCancel")->click();
    QCOMPARE(warning.seen(), ok && password.isEmpty());
    QCOMPARE(defaultPassword(), stored);
    QCOMPARE(defaultUserName(), QStringLiteral("admin"));
}

void TestSettingsDialogs::devLoginOpenerResult_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << "btnOK" << int(QDialog::Accepted);
    QTest::newRow("CANCEL") << "btnCancel" << int(QDialog::Rejected);
}

// The opener runs the dialog modally, without a parent, titled by the form.
void TestSettingsDialogs::devLoginOpenerResult()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QString title;
    // openForm blocks in its own modal loop. The timer checks every 20 ms, at most about 250
    // times, for the modal host; once it is visible, it records the title and clicks the button,
    // which ends the loop.
    int polls = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *host = qobject_cast<QUIWidget *>(QApplication::activeModalWidget());
        if (host != nullptr && host->isVisible()) {
            poll.stop();
            title = host->windowTitle();
            control<QPushButton>(host->mainWidget(), qPrintable(button))->click();
        } else if (++polls > 250) {
            poll.stop();
        }
    });
    poll.start(20);
    QCOMPARE(openForm<FrmDevLogin>(nullptr), result);
    QCOMPARE(title, QStringLiteral("Device Login"));
    // After the dialog closes, the opener has left QUIHelper::centerBaseForm null.
    QVERIFY(QUIHelper::centerBaseForm == nullptr);
}

QTEST_MAIN(TestSettingsDialogs)
#include "test_settingsdialogs.moc"
