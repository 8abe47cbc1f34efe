// test_quihelper.cpp - QUIHelper: the IPv4 text helpers, table set-up, centring, the
// loading animation and the frameless form frame.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "framelesswidget.h"
#include "loadingoverlay.h"
#include "quihelper.h"
#include "quiwidget.h"

// QTEST_MAIN runs each slot in turn; each x_data slot feeds rows to the slot x of the same name.
class TestQuiHelper final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void isIP_data();
    void isIP();
    void ipv4RoundTrip_data();
    void ipv4RoundTrip();
    void folderName();
    void tableViewOpensNoEditor();
    void centresOverBaseForm();
    void loadingMovieCoversWidget();
    void frameHostsWidgetWithTitle();
    void titleBarDragMovesWindow();
};

void TestQuiHelper::isIP_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "192.168.0.1" << true;
    QTest::newRow("zeros") << "0.0.0.0" << true;
    QTest::newRow("top") << "255.255.255.255" << true;
    // Boundary rows: one octet past 255, a missing or an extra octet, a trailing dot and an
    // embedded space must all fail.
    QTest::newRow("octet 256") << "192.168.0.256" << false;
    QTest::newRow("three octets") << "10.0.0" << false;
    QTest::newRow("five octets") << "1.2.3.4.5" << false;
    QTest::newRow("letters") << "a.b.c.d" << false;
    QTest::newRow("blank") << "" << false;
    QTest::newRow("trailing dot") << "1.2.3.4." << false;
    QTest::newRow("space") << "1.2.3. 4" << false;
}

void TestQuiHelper::isIP()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(QUIHelper::isIP(text), valid);
}

void TestQuiHelper::ipv4RoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("number");
    QTest::newRow("private") << "192.168.0.100" << quint32(0xC0A80064);
    QTest::newRow("ten") << "10.0.0.1" << quint32(0x0A000001);
    QTest::newRow("all ones") << "255.255.255.255" << quint32(0xFFFFFFFF);
    QTest::newRow("dns") << "114.114.114.114" << quint32(0x72727272);
}

void TestQuiHelper::ipv4RoundTrip()
{
    QFETCH(QString, text);
    QFETCH(quint32, number);
    QCOMPARE(QUIHelper::ipv4StringToInt(text), number);
    // Converting both ways requires canonical text, with no leading zeros, for the round trip to
    // hold.
    QCOMPARE(QUIHelper::ipv4IntToString(number), text);
}

void TestQuiHelper::folderName()
{
    // The result drops the file name and the final separator; an empty path gives an empty result.
    QCOMPARE(QUIHelper::folderName(QStringLiteral("/opt/fw/cam.bin")), QStringLiteral("/opt/fw"));
    QCOMPARE(QUIHelper::folderName(QString()), QString());
}

void TestQuiHelper::tableViewOpensNoEditor()
{
    QStandardItemModel model(3, 2);
    QTableView view;
    view.setModel(&model);
    // Only the row height of 30 and row selection are checked; the double-click below must open no
    // editor, either as an index widget or as a QLineEdit child.
    QUIHelper::initTableView(&view, 30, true, false, true, true);
    view.show();
    // The view has to be exposed so that visualRect and the click use its real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.verticalHeader()->defaultSectionSize(), 30);
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    const QRect cell = view.visualRect(model.index(1, 0));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(view.indexWidget(model.index(1, 0)) == nullptr);
    QVERIFY(view.findChildren<QLineEdit *>().isEmpty());
}

void TestQuiHelper::centresOverBaseForm()
{
    QWidget base;
    base.setGeometry(100, 100, 800, 600);
    base.show();
    QVERIFY(QTest::qWaitForWindowExposed(&base));
    // centerBaseForm is a static pointer read by setFormInCenter. It is cleared right after use
    // because base is a local that dies with this test.
    QUIHelper::centerBaseForm = &base;
    QWidget dialog;
    dialog.resize(200, 100);
    QUIHelper::setFormInCenter(&dialog);
    QUIHelper::centerBaseForm = nullptr;
    const QPoint centre = QRect(dialog.pos(), dialog.frameGeometry().size()).center();
    // With base at 100,100 and 800x600, its centre is near 500,400; the 2-pixel allowance absorbs
    // integer rounding when the 200x100 dialog is placed.
    QVERIFY2((centre - base.frameGeometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("dialog centre %1,%2").arg(centre.x()).arg(centre.y())));
}

void TestQuiHelper::loadingMovieCoversWidget()
{
    QWidget host;
    host.resize(400, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The overlay is a LoadingOverlay child that must cover the host's whole rect.
    QUIHelper::showLoadingMovie(100, QColor("#f5252c"), 10, 1, 20, &host, false);
    auto *overlay = host.findChild<LoadingOverlay *>();
    QVERIFY(overlay != nullptr);
    QVERIFY(QUIHelper::loadingMovieVisible());
    QCOMPARE(overlay->geometry(), host.rect());
    QTRY_VERIFY(overlay->step() > 1); // it turns
    host.resize(500, 350);
    // Resizing the host must resize the overlay too; QTRY waits for that to happen.
    QTRY_COMPARE(overlay->geometry(), host.rect());
    QUIHelper::hideLoadingMovie();
    QVERIFY(!QUIHelper::loadingMovieVisible());
    // The overlay may be removed after the hide call returns, so removal is polled while the
    // visible flag is checked at once.
    QTRY_VERIFY(host.findChild<LoadingOverlay *>() == nullptr);
}

void TestQuiHelper::frameHostsWidgetWithTitle()
{
    QUIWidget frame;
    auto *form = new QWidget();
    form->resize(330, 241);
    // setMainWidget reparents the form into the frame. The frame grows to at least the form's
    // width, and the title bar adds height.
    frame.setMainWidget(form);
    frame.setWidgetData({QStringLiteral("Video"), QString(), true});
    QCOMPARE(form->parentWidget(), &frame);
    QCOMPARE(frame.titleLabel()->text(), QStringLiteral("Video"));
    QVERIFY(frame.width() >= 330);
    QVERIFY(frame.height() > 241); // the title bar comes on top of the form
    QVERIFY(frame.windowFlags() & Qt::FramelessWindowHint);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The close button rejects the frame, which sets its result to Rejected and hides it.
    QTest::mouseClick(frame.closeButton(), Qt::LeftButton);
    QCOMPARE(frame.result(), int(QDialog::Rejected));
    QVERIFY(!frame.isVisible());
}

void TestQuiHelper::titleBarDragMovesWindow()
{
    // Offscreen has no window manager to move windows: the helper moves the window itself.
    QWidget window;
    QUIHelper::setFramelessForm(&window, false, false, true, false);
    auto *bar = new QWidget(&window);
    bar->setGeometry(0, 0, 400, 30);
    window.setGeometry(50, 60, 400, 300);
    FramelessWidget frameless;
    frameless.setWidget(&window);
    frameless.setTitleBar(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    // A press at (100,10) followed by a move to (130,50) is a drag of (30,40), so the window must
    // move by exactly that.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 50), bar->mapToGlobal(QPoint(130, 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(130, 50));
    QCOMPARE(window.pos(), start + QPoint(30, 40));
}

QTEST_MAIN(TestQuiHelper)
#include "test_quihelper.moc"
