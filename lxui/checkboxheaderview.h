/*
 * checkboxheaderview.h - a table header with a three-state check box in one section, the
 * "select all" of a list of checkable rows. State 0: none, 1: some, 2: all.
 */
#pragma once

#include <QHeaderView>

class CheckBoxHeaderView final : public QHeaderView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckBoxHeaderView)

public:
    explicit CheckBoxHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The check box sits in this section, x/y pixels from the section's top-left corner.
    void moveCheckBox(int section, int x, int y);
    int checkBoxState() const { return state_; }
    // Where the check box is drawn now (viewport coordinates); empty when scrolled away.
    QRect checkBoxRect() const;

Q_SIGNALS:
    // Only on a click: none or some -> all, all -> none.
    void sig_checkBoxChanged(int state);

public Q_SLOTS:
    // Follows the rows; never emits sig_checkBoxChanged, so the rows are not touched back.
    void slot_updateCheckBoxState(int state);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int section_ = 0;
    QPoint offset_{4, 4};
    int state_ = 0;
    bool pressedOnBox_ = false;
};
