// loadingoverlay.cpp - the busy wheel: spokes that fade behind the leading one.
#include "loadingoverlay.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

LoadingOverlay::LoadingOverlay(QWidget *parent) : QWidget(parent)
{
    // Unless input is blocked, clicks pass through the overlay to the covered widget.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The parent must not be null: it gives the first geometry, and its resizes reach the overlay
    // through the filter.
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &LoadingOverlay::advance);
}

void LoadingOverlay::setLook(int size, const QColor &colour, int spokes, int spokeWidth)
{
    // Sizes below 16, fewer than 3 spokes and widths below 1 are raised to those floors. An
    // invalid colour falls back to red.
    size_ = qMax(16, size);
    colour_ = colour.isValid() ? colour : QColor(Qt::red);
    spokes_ = qMax(3, spokes);
    spokeWidth_ = qMax(1, spokeWidth);
}

void LoadingOverlay::setBlockInput(bool block)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !block);
}

void LoadingOverlay::start(int intervalMs)
{
    show();
    // raise puts the overlay above siblings shown since it was created.
    raise();
    // Intervals under 10 ms run at 10 ms.
    timer_.start(qMax(10, intervalMs));
}

void LoadingOverlay::stop()
{
    timer_.stop();
    hide();
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::advance()
{
    step_ = (step_ + 1) % spokes_;
    update();
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect().center());
    const qreal outer = size_ / 2.0;
    const qreal inner = outer / 2.0;
    const qreal thickness = qMax<qreal>(spokeWidth_ * 3.0, size_ / 14.0);
    for (int i = 0; i < spokes_; ++i) {
        // The spoke at the current step is solid; the ones behind it fade out.
        const int age = (step_ - i + spokes_) % spokes_;
        QColor colour = colour_;
        colour.setAlphaF(1.0 - 0.85 * age / spokes_);
        painter.save();
        painter.rotate(360.0 * i / spokes_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // Each spoke runs from a quarter to a half of the size out from the centre. Its thickness
        // is the larger of three spoke widths and a fourteenth of the size.
        painter.drawRoundedRect(QRectF(inner, -thickness / 2, outer - inner, thickness),
                                thickness / 2, thickness / 2);
        painter.restore();
    }
}
