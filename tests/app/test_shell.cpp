// test_shell.cpp - the program's shell without any camera engine: the form frame
// FrmClass<T>, the main window's frame (title, maximise by double click, grey icons while
// disabled, language), the style sheet and the cursor rule of the full-screen preview.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include "appevent.h"
#include "appinit.h"
#include "appsettings.h"
#include "appvalues.h"
#include "camtallymain.h"
#include "frmclass.h"
#include "frmipcbatch.h"
#include "stylesheet.h"

// A form shaped like the program's settings forms: OK accepts, Cancel rejects.
class SampleForm final : public QDialog {
    Q_OBJECT
public:
    // The buttons sit at y=200 inside the 330x241 form so they are visible and clickable. OK is
    // wired to accept and CANCEL to reject, so the host's exec returns Accepted or Rejected
    // depending on which one is clicked.
    SampleForm()
    {
        resize(330, 241);
        ok = new QPushButton(QStringLiteral("OK"), this);
        cancel = new QPushButton(QStringLiteral("CANCEL"), this);
        ok->move(10, 200);
        cancel->move(120, 200);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};

// Qt Test runs each private slot as a test case in declaration order. initTestCase runs once
// before all of them, and a slot ending in _data supplies the rows for the slot of the same name.
class TestShell final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void hostTakesFormResult_data();
    void hostTakesFormResult();
    void hostCentresOverMainWindow();
    void mainWindowTitle();
    void doubleClickOnTitleBarMaximises();
    void disabledWindowShowsGreyIcons();
    void languageFollowsSetting();
    void styleSheetLoads();
    void cursorRule_data();
    void cursorRule();
};

void TestShell::initTestCase()
{
    // Test mode makes QStandardPaths return test-only folders, so settings written during the run
    // stay out of the user's own folders. It must be on before the program starts.
    QStandardPaths::setTestModeEnabled(true);
    // Resources are registered before start. styleSheetLoads expects the sheet from
    // ":/camtally.css" to be in place after this setup without loading it itself.
    initCamtallyResources();
    AppInit::instance()->start();
}

void TestShell::hostTakesFormResult_data()
{
    // The result column is an int because exec returns an int.
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << true << int(QDialog::Accepted);
    QTest::newRow("CANCEL") << false << int(QDialog::Rejected);
}

void TestShell::hostTakesFormResult()
{
    QFETCH(bool, pressOk);
    QFETCH(int, result);
    // A QPointer turns null once the form is destroyed, which lets the check after the block see
    // whether the host deleted the form.
    QPointer<SampleForm> form;
    int got = -1;
    {
        FrmClass<SampleForm> host;
        form = host.form();
        QCOMPARE(form->parentWidget(), &host);
        QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(form->property("form").toString(), QStringLiteral("context"));
        host.setWidgetData({QStringLiteral("Video"), QString(), true});
        // The click is queued with zero delay so it runs inside the event loop that exec starts.
        // Passing the form as the context object drops the call if the form is already gone.
        QTimer::singleShot(0, form, [form, pressOk] {
            QTest::mouseClick(pressOk ? form->ok : form->cancel, Qt::LeftButton);
        });
        // got starts at -1, which differs from both Rejected (0) and Accepted (1), so a missing
        // result cannot pass either row.
        got = host.exec();
    }
    QCOMPARE(got, result);
    QVERIFY(form.isNull()); // the host's widget tree took the form with it
}

void TestShell::hostCentresOverMainWindow()
{
    QWidget base;
    base.setGeometry(200, 150, 900, 700);
    base.show();
    QVERIFY(QTest::qWaitForWindowExposed(&base));
    // centerBaseForm is set only while the host is constructed, then cleared, so no later test
    // refers to this stack widget after it is destroyed.
    QUIHelper::centerBaseForm = &base;
    FrmClass<SampleForm> host(&base);
    QUIHelper::centerBaseForm = nullptr;
    const QPoint centre = QRect(host.pos(), host.size()).center();
    // QRect::center rounds down, so the two centres may differ by a pixel on each axis. That gives
    // the allowed Manhattan distance of 2.
    QVERIFY((centre - base.frameGeometry().center()).manhattanLength() <= 2);
}

void TestShell::mainWindowTitle()
{
    FrmIpcBatch window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("CamTally"));
    auto *title = window.findChild<QLabel *>(QStringLiteral("label_title"));
    QVERIFY(title != nullptr);
    QCOMPARE(title->text(), QStringLiteral("CamTally V") + QStringLiteral(CAMTALLY_VERSION));
    // The program version must be four dot-separated numbers, for example 1.2.3.4.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                .match(appvalues::programVersion()).hasMatch());
    QCOMPARE(window.size(), QSize(1344, 810));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    // Constructing the main window registers it as the centring base. Each window test therefore
    // clears the pointer before the window goes out of scope.
    QCOMPARE(QUIHelper::centerBaseForm, &window);
    QUIHelper::centerBaseForm = nullptr;
}

void TestShell::doubleClickOnTitleBarMaximises()
{
    FrmIpcBatch window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *bar = window.findChild<QWidget *>(QStringLiteral("titleBar"));
    auto *max = window.findChild<QPushButton *>(QStringLiteral("btnMenuMax"));
    // Maximising may take effect after the click returns, hence QTRY_VERIFY. The tooltip then
    // names the action the button would take next.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 10));
    QTRY_VERIFY(window.isMaximized());
    QCOMPARE(max->toolTip(), QApplication::translate("FrmIpcBatch", "Normal"));
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(300, 10));
    QTRY_VERIFY(!window.isMaximized());
    QCOMPARE(max->toolTip(), QApplication::translate("FrmIpcBatch", "Maximize"));
    QUIHelper::centerBaseForm = nullptr;
}

void TestShell::disabledWindowShowsGreyIcons()
{
    FrmIpcBatch window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *close = window.findChild<QPushButton *>(QStringLiteral("btnMenuClose"));
    const QImage enabled = close->icon().pixmap(16, 16).toImage();
    window.setWindowEnabled(false);
    QVERIFY(!window.isEnabled());
    const QImage disabled = close->icon().pixmap(16, 16).toImage();
    QVERIFY(!enabled.isNull());
    // The disabled icon must differ from the enabled one, and after re-enabling it must equal the
    // original pixel for pixel.
    QVERIFY(enabled != disabled);
    window.setWindowEnabled(true);
    QVERIFY(window.isEnabled());
    QCOMPARE(close->icon().pixmap(16, 16).toImage(), enabled);
    QUIHelper::centerBaseForm = nullptr;
}

void TestShell::languageFollowsSetting()
{
    // The setting is changed before the window is built, so its constructor picks the Chinese
    // texts. The signal then switches the language of the open window.
    appSettings().english = false;
    FrmIpcBatch window;
    auto *min = window.findChild<QPushButton *>(QStringLiteral("btnMenuMin"));
    QCOMPARE(min->toolTip(), QString::fromUtf8("最小化"));
    appSettings().english = true;
    Q_EMIT AppEvent::instance()->sig_systemLanguageChanged();
    QCOMPARE(min->toolTip(), QStringLiteral("Minimize"));
    // Engine texts come from the same catalogue.
    appSettings().english = false;
    Q_EMIT AppEvent::instance()->sig_systemLanguageChanged();
    QCOMPARE(QApplication::translate("IPCWorker", "SetVideoSuccess"),
             QString::fromUtf8("设置视频成功"));
    QUIHelper::centerBaseForm = nullptr;
}

void TestShell::styleSheetLoads()
{
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("titleBar")));
    QCOMPARE(stylesheet::lastName(), QStringLiteral(":/camtally.css"));
    const QString before = qApp->styleSheet();
    // A missing resource makes load return false, and the application's sheet stays as it was.
    QVERIFY(!stylesheet::load(QStringLiteral(":/no-such.css")));
    QCOMPARE(qApp->styleSheet(), before); // a missing sheet leaves the look
}

void TestShell::cursorRule_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<int>("idleSec");
    QTest::addColumn<bool>("hidden");
    // The cursor is hidden only in full-screen preview after enough idle time: 5 s hides it, 2 s
    // does not. In a window even 60 s leaves it shown.
    QTest::newRow("full screen, idle 5 s") << true << 5 << true;
    QTest::newRow("full screen, idle 2 s") << true << 2 << false;
    QTest::newRow("window, idle 60 s") << false << 60 << false;
}

void TestShell::cursorRule()
{
    QFETCH(bool, fullScreen);
    QFETCH(int, idleSec);
    QFETCH(bool, hidden);
    AppInit *init = AppInit::instance();
    QWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    appvalues::runState().fullScreenPreview = fullScreen;
    // Moving lastMoveTime back by idleSec lets checkCursor see that much idle time without the
    // test waiting.
    appvalues::runState().lastMoveTime = QDateTime::currentDateTime().addSecs(-idleSec);
    init->checkCursor();
    QCOMPARE(init->cursorHidden(), hidden);
    const QCursor *override = QApplication::overrideCursor();
    // Both the flag and the real override cursor are checked, so a blank cursor must actually be
    // installed exactly when hidden is expected.
    QCOMPARE(override != nullptr && override->shape() == Qt::BlankCursor, hidden);
    // The first movement brings the cursor back.
    QTest::mouseMove(&widget, QPoint(10, 10));
    // Besides moving the mouse, a MouseMove event is sent straight to the widget. The checks below
    // expect one movement to clear the hidden state, remove the override cursor and reset
    // lastMoveTime.
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 12), QPointF(widget.mapToGlobal({12, 12})),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    QVERIFY(!init->cursorHidden());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // Under 2 s shows lastMoveTime was refreshed. For the row idle 2 s, the old value would give 2
    // and fail.
    QVERIFY(appvalues::runState().lastMoveTime.secsTo(QDateTime::currentDateTime()) < 2);
    // This resets the shared run state so later tests start in windowed preview.
    appvalues::runState().fullScreenPreview = false;
}

QTEST_MAIN(TestShell)
#include "test_shell.moc"
