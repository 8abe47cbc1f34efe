// gaugecloud4.cpp - hit areas, press/release and the drawing of the pan/tilt pad.
#include "gaugecloud4.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// The same share sizes both the drawn centre button and the centre hit area, so the two change
// together.
constexpr qreal kCentreShare = 0.35; // the centre button's radius, share of the pad's
} // namespace

GaugeCloud4::GaugeCloud4(QWidget *parent) : QWidget(parent)
{
    // While running, the timer re-emits mousePressed for the held area. Only a press with
    // autoRepeat_ on starts it, and release stops it.
    repeat_.setInterval(100);
    connect(&repeat_, &QTimer::timeout, this, [this] {
        if (pressed_ >= 0) {
            Q_EMIT mousePressed(pressed_, areaName(pressed_));
        }
    });
}

QSize GaugeCloud4::sizeHint() const
{
    return QSize(160, 160);
}

void GaugeCloud4::setAutoRepeat(bool autoRepeat)
{
    autoRepeat_ = autoRepeat;
    // Turning repeat off stops a running repeat at once; turning it on takes effect from the next
    // press.
    if (!autoRepeat_) {
        repeat_.stop();
    }
}

QString GaugeCloud4::areaName(int area)
{
    static const char *const names[] = {"bottom", "left", "top", "right", "center"};
    // Any index outside 0-4, including -1, gives an empty name.
    return area >= 0 && area < 5 ? QString::fromLatin1(names[area]) : QString();
}

int GaugeCloud4::areaAt(const QPoint &pos) const
{
    const qreal radius = qMin(width(), height()) / 2.0;
    // The half-pixel shift measures from the pixel's centre. Example: in a 160×160 pad the radius
    // is 80 and the centre button's radius is 28; at (80,20), d is (0.5,-59.5) and the distance is
    // 59.5, so it is a top press (2).
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    const qreal distance = qSqrt(d.x() * d.x() + d.y() * d.y());
    if (radius <= 0 || distance > radius) {
        return -1;
    }
    if (distance <= radius * kCentreShare) {
        return 4;
    }
    // Screen y grows downwards: a positive dy is the bottom sector.
    if (qAbs(d.y()) >= qAbs(d.x())) {
        // On an exact diagonal the tie goes to the bottom or top sector.
        return d.y() > 0 ? 0 : 2;
    }
    return d.x() < 0 ? 1 : 3;
}

void GaugeCloud4::mousePressEvent(QMouseEvent *event)
{
    // A second press while an area is held is ignored, so each mousePressed pairs with exactly one
    // mouseReleased.
    if (event->button() != Qt::LeftButton || pressed_ >= 0) {
        return;
    }
    const int area = areaAt(event->pos());
    if (area < 0) {
        return;
    }
    pressed_ = area;
    update();
    // The first signal comes at once; repeats follow one timer interval after it and every
    // interval after that.
    Q_EMIT mousePressed(area, areaName(area));
    if (autoRepeat_) {
        repeat_.start();
    }
}

void GaugeCloud4::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases of other buttons are ignored, matching the left-only press.
    if (event->button() == Qt::LeftButton) {
        release();
    }
}

void GaugeCloud4::hideEvent(QHideEvent *event)
{
    // A movement started by a press must not outlive the pad that could stop it.
    release();
    QWidget::hideEvent(event);
}

void GaugeCloud4::changeEvent(QEvent *event)
{
    // Only becoming disabled releases the pad; being enabled changes nothing.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        release();
    }
    QWidget::changeEvent(event);
}

void GaugeCloud4::release()
{
    // The timer is stopped even when nothing is pressed, but in that case no signal is sent.
    repeat_.stop();
    if (pressed_ < 0) {
        return;
    }
    const int area = pressed_;
    // pressed_ is cleared before the emit, so slots that read pressedArea see -1.
    pressed_ = -1;
    update();
    Q_EMIT mouseReleased(area, areaName(area));
}

void GaugeCloud4::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle sits one pixel in from the edge so the 2-pixel ring is not clipped.
    const qreal radius = qMin(width(), height()) / 2.0 - 1;
    painter.translate(QRectF(rect()).center());

    painter.setPen(QPen(ring_, 2));
    painter.setBrush(base_);
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    if (pressed_ >= 0 && pressed_ < 4) {
        // Light the pressed quarter: sectors are centred on 270 (bottom), 180, 90, 0 degrees.
        static const int centres[] = {270, 180, 90, 0};
        QPainterPath sector;
        sector.moveTo(0, 0);
        // Angles run counter-clockwise from 3 o'clock, so the bottom sector spans 225 to 315
        // degrees.
        sector.arcTo(QRectF(-radius, -radius, 2 * radius, 2 * radius), centres[pressed_] - 45, 90);
        sector.closeSubpath();
        QColor glow = accent_;
        glow.setAlphaF(0.35);
        painter.fillPath(sector, glow);
    }
    // The centre button is lit only for area 4; the ring pen set above stays in use.
    painter.setBrush(pressed_ == 4 ? accent_ : ring_);
    painter.drawEllipse(QPointF(0, 0), radius * kCentreShare, radius * kCentreShare);
    for (int area = 0; area < 4; ++area) {
        drawArrow(painter, area, radius);
    }
}

void GaugeCloud4::drawArrow(QPainter &painter, int area, qreal radius) const
{
    static const int angles[] = {180, 270, 0, 90}; // rotation from "pointing up"
    // Each arrow is built pointing up at 0.68 of the radius, then the clockwise rotation turns it
    // to its sector; for example, 180 points the bottom arrow down.
    const qreal at = radius * 0.68;
    const qreal size = radius * 0.12;
    // save/restore undoes each rotation, so the four arrows' turns don't add up.
    painter.save();
    painter.rotate(angles[area]);
    QPolygonF arrow;
    arrow << QPointF(0, -at - size) << QPointF(-size, -at + size * 0.6)
          << QPointF(size, -at + size * 0.6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(area == pressed_ ? accent_ : QColor(Qt::white));
    painter.drawPolygon(arrow);
    painter.restore();
}
