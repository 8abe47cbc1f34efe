// toggleswitch.cpp - drawing of the on/off switch.
#include "toggleswitch.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // With a Fixed policy, layouts keep the switch at its 48×24 hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return QSize(48, 24);
}

void ToggleSwitch::setColours(const QColor &on, const QColor &off, const QColor &knob)
{
    on_ = on;
    off_ = off;
    knob_ = knob;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    // At 48×24 the track is 46×22 from (1,1), with radius 11, so its ends are semicircles.
    const qreal radius = track.height() / 2;
    QColor colour = isChecked() ? on_ : off_;
    // Only the track fades when disabled; the knob keeps its colour.
    if (!isEnabled()) {
        colour.setAlphaF(0.4);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knobSize = track.height() - 4;
    // The knob is 18 pixels with a 2-pixel gap: x is 3 when off and 47 − 2 − 18 = 27 when on.
    const qreal x = isChecked() ? track.right() - 2 - knobSize : track.left() + 2;
    painter.setBrush(knob_);
    painter.drawEllipse(QRectF(x, track.top() + 2, knobSize, knobSize));
}
