// movewidgethelper.cpp - dragging a widget inside an area.
#include "movewidgethelper.h"

#include <QMouseEvent>

MoveWidgetHelper::MoveWidgetHelper(QObject *parent) : QObject(parent) {}

MoveWidgetHelper::~MoveWidgetHelper()
{
    // Because target_ is a QPointer, a target that was already deleted reads as null and is
    // skipped.
    if (target_ != nullptr) {
        target_->removeEventFilter(this);
    }
}

void MoveWidgetHelper::setWidget(QWidget *target, QWidget *area)
{
    if (target_ != nullptr) {
        target_->removeEventFilter(this);
    }
    target_ = target;
    area_ = area;
    if (target_ != nullptr) {
        target_->installEventFilter(this);
    }
}

void MoveWidgetHelper::setInControl(bool inControl)
{
    inControl_ = inControl;
}

void MoveWidgetHelper::setLeftButton(bool leftButton)
{
    leftButton_ = leftButton;
}

bool MoveWidgetHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != target_) {
        return QObject::eventFilter(watched, event);
    }
    // Cast only where the event type says it is a mouse event.
    const auto mouse = [event] { return static_cast<const QMouseEvent *>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // With leftButton_ off, any button starts the drag; refused presses go on to the target.
        if (leftButton_ && mouse()->button() != Qt::LeftButton) {
            break;
        }
        pressed_ = true;
        pressGlobal_ = mouse()->globalPos();
        // The position is kept in the parent's coordinates, and the drag adds the pointer's global
        // offset to it.
        pressPos_ = target_->pos();
        return true;
    case QEvent::MouseMove:
        if (pressed_) {
            const QPoint pos = clamp(pressPos_ + mouse()->globalPos() - pressGlobal_);
            // moved is emitted only when the clamped position actually changes, so not while the
            // pointer pushes against the area's border.
            if (pos != target_->pos()) {
                target_->move(pos);
                Q_EMIT moved(pos);
            }
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (pressed_) {
            pressed_ = false;
            return true;
        }
        break;
    // Hiding ends a drag, so a drag cut off by a hide does not continue after the target is shown
    // again.
    case QEvent::Hide:
        pressed_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QPoint MoveWidgetHelper::clamp(QPoint pos) const
{
    QWidget *parent = target_->parentWidget();
    // Without a set area the parent serves as the area. No clamp is applied when not in control or
    // when either widget is missing.
    QWidget *area = area_ != nullptr ? area_.data() : parent;
    if (!inControl_ || area == nullptr || parent == nullptr) {
        return pos;
    }
    // The area's rectangle in the coordinates the target moves in (its parent's).
    const QRect box = area == parent ? parent->rect()
                                     : QRect(area->mapTo(target_->window(), QPoint(0, 0)) -
                                                 parent->mapTo(target_->window(), QPoint(0, 0)),
                                             area->size());
    // maxX is the last left edge that keeps the target inside: a 160×120 target in a 640×480
    // parent gets maxX 480 and maxY 360. A target larger than the area stays at the area's left or
    // top, because qMax is applied last.
    const int maxX = box.right() + 1 - target_->width();
    const int maxY = box.bottom() + 1 - target_->height();
    pos.setX(qMax(box.left(), qMin(pos.x(), maxX)));
    pos.setY(qMax(box.top(), qMin(pos.y(), maxY)));
    return pos;
}
