// test_widgets.cpp - the lxui widgets: header check box, drag helper, IP editor, toggle
// switch and the pan/tilt pad, driven by mouse and keyboard events.
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "checkboxheaderview.h"
#include "gaugecloud4.h"
#include "ipaddress.h"
#include "movewidgethelper.h"
#include "toggleswitch.h"

// Each widget test builds its own widgets, shows them where geometry matters and drives them with
// synthesized mouse and key events.
class TestWidgets final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerCheckBoxCycle_data();
    void headerCheckBoxCycle();
    void headerFollowsRowsWithoutEcho();
    void dragStaysInsideArea_data();
    void dragStaysInsideArea();
    void dragNeedsLeftButton();
    void ipEditorRefusesTyped256();
    void ipEditorSetIP_data();
    void ipEditorSetIP();
    void toggleSwitchClick();
    void gaugeAreas_data();
    void gaugeAreas();
    void gaugeReleasesWhenHidden();
};

void TestWidgets::headerCheckBoxCycle_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // From the row names, 0 is none, 1 is some and 2 is all. A click on a partly checked box goes
    // to all, not to none.
    QTest::newRow("none -> all") << 0 << 2;
    QTest::newRow("some -> all") << 1 << 2;
    QTest::newRow("all -> none") << 2 << 0;
}

void TestWidgets::headerCheckBoxCycle()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QStandardItemModel model(2, 3);
    QTableView view;
    view.setModel(&model);
    auto *header = new CheckBoxHeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    header->moveCheckBox(0, 6, 10);
    header->setFixedHeight(35);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The start state is set before the spy exists, so the spy counts only the click's signal.
    header->slot_updateCheckBoxState(before);
    QSignalSpy spy(header, &CheckBoxHeaderView::sig_checkBoxChanged);
    QVERIFY(!header->checkBoxRect().isEmpty());
    // The click lands at the centre of the box's reported rect; the rect must be non-empty or the
    // click would hit nothing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->checkBoxRect().center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), after);
    QCOMPARE(header->checkBoxState(), after);
    // A click beside the box, in another section, does not touch it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 10, 10));
    QCOMPARE(spy.count(), 1);
}

void TestWidgets::headerFollowsRowsWithoutEcho()
{
    CheckBoxHeaderView header(Qt::Horizontal);
    QSignalSpy spy(&header, &CheckBoxHeaderView::sig_checkBoxChanged);
    // States set through the slot follow the rows without emitting the change signal, so a handler
    // that updates rows cannot loop back through it.
    for (int state : {1, 2, 0, 2}) {
        header.slot_updateCheckBoxState(state);
        QCOMPARE(header.checkBoxState(), state);
    }
    QCOMPARE(spy.count(), 0);
}

void TestWidgets::dragStaysInsideArea_data()
{
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QPoint>("expected");
    // The target (50x40) starts at (100,100) inside a 300x200 area at (20,30).
    QTest::newRow("inside") << QPoint(30, 20) << QPoint(130, 120);
    // x is clamped to 20 + 300 - 50 = 270, the right edge of the area less the target's width, and
    // y stays at 100.
    QTest::newRow("past right") << QPoint(500, 0) << QPoint(20 + 300 - 50, 100);
    QTest::newRow("past bottom") << QPoint(0, 500) << QPoint(100, 30 + 200 - 40);
    // Both axes are clamped to the area's top-left corner.
    QTest::newRow("past top left") << QPoint(-500, -500) << QPoint(20, 30);
}

void TestWidgets::dragStaysInsideArea()
{
    QFETCH(QPoint, drag);
    QFETCH(QPoint, expected);
    QWidget window;
    window.resize(400, 300);
    auto *area = new QWidget(&window);
    area->setGeometry(20, 30, 300, 200);
    auto *target = new QWidget(&window);
    target->setGeometry(100, 100, 50, 40);
    MoveWidgetHelper helper;
    helper.setWidget(target, area);
    helper.setInControl(true);
    helper.setLeftButton(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The press is at (5,5) inside the target and the move goes to that point plus the drag, so
    // the helper sees a displacement equal to drag.
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
    const QPoint to = QPoint(5, 5) + drag;
    // The move event is built by hand so that it carries the held left button in its buttons
    // state.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(target->mapToGlobal(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QTest::mouseRelease(target, Qt::LeftButton, {}, to);
    QCOMPARE(target->pos(), expected);
}

void TestWidgets::dragNeedsLeftButton()
{
    QWidget window;
    window.resize(300, 300);
    auto *target = new QWidget(&window);
    target->setGeometry(10, 10, 50, 50);
    MoveWidgetHelper helper;
    helper.setWidget(target);
    helper.setLeftButton(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The helper reacts only to the left button, so a right-button drag leaves the target at
    // (10,10).
    QTest::mousePress(target, Qt::RightButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(target->mapToGlobal({60, 60})),
                     Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QCOMPARE(target->pos(), QPoint(10, 10));
}

void TestWidgets::ipEditorRefusesTyped256()
{
    IPAddress editor;
    editor.show();
    // Key clicks go to the focus widget, which requires an active window.
    QApplication::setActiveWindow(&editor);
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.box(0)->setFocus();
    // The third digit would make 256, which is above 255, so it is dropped and 25 remains.
    QTest::keyClicks(editor.box(0), QStringLiteral("256"));
    QCOMPARE(editor.box(0)->text(), QStringLiteral("25")); // the 6 is refused
    QTest::keyClicks(editor.box(0), QStringLiteral("5"));
    QCOMPARE(editor.box(0)->text(), QStringLiteral("255"));
    // Three digits move on; a dot after a digit moves on too.
    QCOMPARE(QApplication::focusWidget(), editor.box(1));
    QTest::keyClicks(editor.box(1), QStringLiteral("1."));
    QCOMPARE(QApplication::focusWidget(), editor.box(2));
    QTest::keyClicks(editor.box(2), QStringLiteral("2."));
    QTest::keyClicks(editor.box(3), QStringLiteral("3"));
    QCOMPARE(editor.getIP(), QStringLiteral("255.1.2.3"));
}

void TestWidgets::ipEditorSetIP_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("shown");
    QTest::newRow("address") << "192.168.1.20" << true << "192.168.1.20";
    QTest::newRow("256") << "192.168.1.256" << false << "10.0.0.1";
    QTest::newRow("short") << "192.168.1" << false << "10.0.0.1";
    // Leading zeros are accepted but shown without them.
    QTest::newRow("leading zeros") << "010.001.000.009" << true << "10.1.0.9";
}

void TestWidgets::ipEditorSetIP()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(QString, shown);
    IPAddress editor;
    QVERIFY(editor.setIP(QStringLiteral("10.0.0.1")));
    QCOMPARE(editor.setIP(text), taken);
    QCOMPARE(editor.getIP(), shown);
}

void TestWidgets::toggleSwitchClick()
{
    ToggleSwitch toggle;
    toggle.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toggle));
    QSignalSpy spy(&toggle, &ToggleSwitch::toggled);
    QVERIFY(!toggle.isChecked());
    // Each click flips the state and emits toggled once, so two clicks give two signals.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(!toggle.isChecked());
    QCOMPARE(spy.count(), 2);
}

void TestWidgets::gaugeAreas_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("name");
    // A 200x200 pad: centre (100,100), radius 100, centre button radius 35.
    QTest::newRow("bottom") << QPoint(100, 180) << 0 << "bottom";
    QTest::newRow("left") << QPoint(20, 100) << 1 << "left";
    QTest::newRow("top") << QPoint(100, 20) << 2 << "top";
    QTest::newRow("right") << QPoint(180, 100) << 3 << "right";
    QTest::newRow("centre") << QPoint(100, 100) << 4 << "center";
    // (3,3) is about 137 pixels from the centre, beyond the radius of 100, so it is outside every
    // area.
    QTest::newRow("corner outside") << QPoint(3, 3) << -1 << "";
}

void TestWidgets::gaugeAreas()
{
    QFETCH(QPoint, at);
    QFETCH(int, area);
    QFETCH(QString, name);
    GaugeCloud4 gauge;
    gauge.resize(200, 200);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    // The hit test must agree with the area that the press signal reports below.
    QCOMPARE(gauge.areaAt(at), area);
    QSignalSpy pressed(&gauge, &GaugeCloud4::mousePressed);
    QSignalSpy released(&gauge, &GaugeCloud4::mouseReleased);
    QTest::mousePress(&gauge, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&gauge, Qt::LeftButton, {}, at);
    // A press outside every area emits neither signal.
    if (area < 0) {
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(released.count(), 0);
        return;
    }
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), area);
    QCOMPARE(pressed.at(0).at(1).toString(), name);
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.at(0).at(0).toInt(), area);
}

void TestWidgets::gaugeReleasesWhenHidden()
{
    GaugeCloud4 gauge;
    gauge.resize(200, 200);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QSignalSpy released(&gauge, &GaugeCloud4::mouseReleased);
    // (100,20) lies in the top area, 2.
    QTest::mousePress(&gauge, Qt::LeftButton, {}, QPoint(100, 20));
    QCOMPARE(gauge.pressedArea(), 2);
    // Hiding the pad while a button is held must release that area once, with its number.
    gauge.hide();
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.at(0).at(0).toInt(), 2);
    // The button coming up later does not release a second time.
    gauge.show();
    QTest::mouseRelease(&gauge, Qt::LeftButton, {}, QPoint(100, 20));
    QCOMPARE(released.count(), 1);
}

QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
