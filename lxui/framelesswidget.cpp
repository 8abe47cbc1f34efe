// framelesswidget.cpp - title bar drags and edge resizes of a frameless window.
#include "framelesswidget.h"

#include <QMouseEvent>
#include <QWindow>

FramelessWidget::FramelessWidget(QObject *parent) : QObject(parent) {}

// Switching widgets first removes the filter from the previous one, so only the current widget is
// watched. WA_Hover makes Qt send the HoverMove events that widgetEvent uses to set the resize
// cursors.
void FramelessWidget::setWidget(QWidget *widget)
{
    if (widget_ != nullptr) {
        widget_->removeEventFilter(this);
    }
    widget_ = widget;
    if (widget_ != nullptr) {
        widget_->setAttribute(Qt::WA_Hover);
        widget_->installEventFilter(this);
    }
}

void FramelessWidget::setTitleBar(QWidget *titleBar)
{
    // This swaps title bars the same way setWidget swaps windows: the old title bar stops being
    // filtered before the new one starts.
    if (titleBar_ != nullptr) {
        titleBar_->removeEventFilter(this);
    }
    titleBar_ = titleBar;
    if (titleBar_ != nullptr) {
        titleBar_->installEventFilter(this);
    }
}

void FramelessWidget::setResizeEnable(bool enable)
{
    resizeEnable_ = enable;
}

void FramelessWidget::setPadding(int padding)
{
    // A zero or negative padding still leaves a one-pixel resize band.
    padding_ = qMax(1, padding);
}

bool FramelessWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A maximized or full-screen window is neither moved nor resized, and every event then goes on
    // untouched. Title bar events are checked first, then the window's own.
    if (widget_ != nullptr && !widget_->isMaximized() && !widget_->isFullScreen()) {
        if (watched == titleBar_ && titleBarEvent(event)) {
            return true;
        }
        if (watched == widget_ && widgetEvent(event)) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool FramelessWidget::titleBarEvent(QEvent *event)
{
    // Cast only where the event type says it is a mouse event.
    const auto mouse = [event] { return static_cast<const QMouseEvent *>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse()->button() != Qt::LeftButton) {
            return false;
        }
        // The window system moves the window itself where it can; it then sends no moves.
        if (widget_->windowHandle() != nullptr && widget_->windowHandle()->startSystemMove()) {
            return true;
        }
        // In the fallback drag, the press point and the window's top-left corner are kept, so each
        // move places the window by the pointer's offset since the press. Example: a press at
        // global (500,300) with the window at (100,50), then the pointer at (520,310), moves the
        // window to (120,60).
        moving_ = true;
        pressGlobal_ = mouse()->globalPos();
        pressGeometry_ = QRect(widget_->pos(), widget_->size());
        return true;
    case QEvent::MouseMove:
        if (moving_ && (mouse()->buttons() & Qt::LeftButton)) {
            widget_->move(pressGeometry_.topLeft() + (mouse()->globalPos() - pressGlobal_));
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        // The release is not swallowed, so the title bar and its children still receive it.
        moving_ = false;
        return false;
    default:
        return false;
    }
}

bool FramelessWidget::widgetEvent(QEvent *event)
{
    if (!resizeEnable_) {
        return false;
    }
    // Cast only where the event type says it is a mouse event.
    const auto mouse = [event] { return static_cast<const QMouseEvent *>(event); };
    switch (event->type()) {
    case QEvent::HoverMove:
        // The cursor is not changed while a manual resize runs, so it stays the one chosen at the
        // press.
        if (!resizing_) {
            updateCursor(static_cast<QHoverEvent *>(event)->pos());
        }
        return false;
    case QEvent::MouseButtonPress: {
        const Qt::Edges edges = edgesAt(mouse()->pos());
        // Presses outside the border band, or with other buttons, go on to the window as usual.
        if (mouse()->button() != Qt::LeftButton || !edges) {
            return false;
        }
        if (widget_->windowHandle() != nullptr &&
            widget_->windowHandle()->startSystemResize(edges)) {
            return true;
        }
        // In the fallback resize, the edges under the press and the geometry at that moment are
        // the base to which resizeBy adds the pointer's offset.
        resizing_ = edges;
        pressGlobal_ = mouse()->globalPos();
        pressGeometry_ = widget_->geometry();
        return true;
    }
    case QEvent::MouseMove:
        if (resizing_ && (mouse()->buttons() & Qt::LeftButton)) {
            resizeBy(mouse()->globalPos());
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        // Only the release that ends a manual resize is swallowed; all other releases go on.
        if (resizing_) {
            resizing_ = Qt::Edges();
            return true;
        }
        return false;
    default:
        return false;
    }
}

Qt::Edges FramelessWidget::edgesAt(const QPoint &pos) const
{
    // Left excludes right and top excludes bottom, with left and top checked first. With padding 6
    // and width 400, x below 6 is the left edge and x from 394 up is the right edge. A corner
    // gives two edges.
    Qt::Edges edges;
    const QRect r = widget_->rect();
    if (pos.x() < padding_) {
        edges |= Qt::LeftEdge;
    } else if (pos.x() >= r.width() - padding_) {
        edges |= Qt::RightEdge;
    }
    if (pos.y() < padding_) {
        edges |= Qt::TopEdge;
    } else if (pos.y() >= r.height() - padding_) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

void FramelessWidget::updateCursor(const QPoint &pos)
{
    const Qt::Edges edges = edgesAt(pos);
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // The top-left and bottom-right corners use the falling diagonal cursor; the other two
        // corners use the rising one.
        const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) ||
                             edges == (Qt::RightEdge | Qt::BottomEdge);
        widget_->setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        widget_->setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        widget_->setCursor(Qt::SizeVerCursor);
    } else {
        widget_->unsetCursor();
    }
}

void FramelessWidget::resizeBy(const QPoint &globalPos)
{
    const QPoint delta = globalPos - pressGlobal_;
    QRect g = pressGeometry_;
    // The floor is, per dimension, the larger of the widget's minimum size hint and its set
    // minimum size.
    const QSize minimum = widget_->minimumSizeHint().expandedTo(widget_->minimumSize());
    if (resizing_ & Qt::LeftEdge) {
        // Each moved edge stops at the minimum distance from the opposite edge. With left 100,
        // right 499 and a minimum width of 200, a drag of +300 stops the left edge at 299.
        g.setLeft(qMin(g.left() + delta.x(), g.right() - minimum.width()));
    }
    if (resizing_ & Qt::RightEdge) {
        g.setRight(qMax(g.right() + delta.x(), g.left() + minimum.width()));
    }
    if (resizing_ & Qt::TopEdge) {
        g.setTop(qMin(g.top() + delta.y(), g.bottom() - minimum.height()));
    }
    if (resizing_ & Qt::BottomEdge) {
        g.setBottom(qMax(g.bottom() + delta.y(), g.top() + minimum.height()));
    }
    widget_->setGeometry(g);
}
