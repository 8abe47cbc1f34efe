// checkboxheaderview.cpp - drawing and clicks of the header check box.
#include "checkboxheaderview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CheckBoxHeaderView::CheckBoxHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    // Clickable sections let the base class react to clicks outside the check box.
    setSectionsClickable(true);
}

// The offset is relative to the section's start, so the box moves with scrolling and resizing. The
// viewport update repaints it at once.
void CheckBoxHeaderView::moveCheckBox(int section, int x, int y)
{
    section_ = section;
    offset_ = QPoint(x, y);
    viewport()->update();
}

QRect CheckBoxHeaderView::checkBoxRect() const
{
    // An empty rectangle for a missing or hidden section means no click can hit the box.
    if (section_ < 0 || section_ >= count() || isSectionHidden(section_)) {
        return QRect();
    }
    QStyleOptionButton option;
    const QSize box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this).size();
    // With a horizontal header, a section starting at 100 and an offset of (4, 3), the box's
    // top-left is (104, 3).
    const int start = sectionViewportPosition(section_);
    if (orientation() == Qt::Horizontal) {
        return QRect(QPoint(start + offset_.x(), offset_.y()), box);
    }
    return QRect(QPoint(offset_.x(), start + offset_.y()), box);
}

void CheckBoxHeaderView::paintSection(QPainter *painter, const QRect &rect,
                                      int logicalIndex) const
{
    // Saving and restoring keeps the base class's painter changes from affecting the check box
    // drawing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != section_) {
        return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = checkBoxRect();
    option.state |= QStyle::State_Enabled;
    // state_ 2 draws checked and 1 draws partially checked. Any other value draws unchecked.
    option.state |= state_ == 2 ? QStyle::State_On
                    : state_ == 1 ? QStyle::State_NoChange
                                  : QStyle::State_Off;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
}

void CheckBoxHeaderView::mousePressEvent(QMouseEvent *event)
{
    // Accepting a left press on the box keeps the base class from treating it as a section click.
    pressedOnBox_ = event->button() == Qt::LeftButton && checkBoxRect().contains(event->pos());
    if (pressedOnBox_) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void CheckBoxHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (pressedOnBox_) {
        pressedOnBox_ = false;
        if (event->button() == Qt::LeftButton && checkBoxRect().contains(event->pos())) {
            // A click on the box toggles between 0 and 2, so a partially checked box (1) becomes
            // checked. The signal fires only when both press and release land on the box.
            state_ = state_ == 2 ? 0 : 2;
            viewport()->update();
            Q_EMIT sig_checkBoxChanged(state_);
        }
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void CheckBoxHeaderView::slot_updateCheckBoxState(int state)
{
    // Out-of-range states are clamped to 0..2. Unlike a click, this update emits no signal.
    const int clamped = qBound(0, state, 2);
    if (clamped != state_) {
        state_ = clamped;
        viewport()->update();
    }
}
