/*
 * gaugecloud4.h - the round pan/tilt pad: four direction sectors around a centre button.
 * Press areas: 0 bottom, 1 left, 2 top, 3 right, 4 centre; outside the round pad nothing
 * is pressed. Each press is followed by exactly one release, also when the pad is hidden
 * or disabled while the button is down.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class GaugeCloud4 final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GaugeCloud4)

public:
    explicit GaugeCloud4(QWidget *parent = nullptr);

    // The press area at a point in widget coordinates, -1 outside the pad.
    int areaAt(const QPoint &pos) const;
    static QString areaName(int area);
    // true: mousePressed is repeated every 100 ms while the button is held.
    void setAutoRepeat(bool autoRepeat);
    bool autoRepeat() const { return autoRepeat_; }
    int pressedArea() const { return pressed_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void mousePressed(int position, QString strPosition);
    void mouseReleased(int position, QString strPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void release();
    void drawArrow(QPainter &painter, int area, qreal radius) const;

    QTimer repeat_;
    bool autoRepeat_ = false;
    int pressed_ = -1;
    QColor base_{QStringLiteral("#2b3a55")};
    QColor ring_{QStringLiteral("#3d4f70")};
    QColor accent_{QStringLiteral("#f5252c")};
};
