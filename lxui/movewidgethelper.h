/*
 * movewidgethelper.h - lets the user drag a child widget with the mouse, optionally kept
 * inside another widget's area (a picture-in-picture inside the main picture, a label
 * item inside its label).
 */
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class MoveWidgetHelper final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoveWidgetHelper)

public:
    explicit MoveWidgetHelper(QObject *parent = nullptr);
    ~MoveWidgetHelper() override;

    // target: the widget that moves; area: the widget inside whose rectangle it stays
    // (null: its parent). Both must share a top-level window.
    void setWidget(QWidget *target, QWidget *area = nullptr);
    // true: the target never leaves the area.
    void setInControl(bool inControl);
    // true: only the left button drags; false: any button.
    void setLeftButton(bool leftButton);

Q_SIGNALS:
    void moved(QPoint pos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint clamp(QPoint pos) const;

    QPointer<QWidget> target_;
    QPointer<QWidget> area_;
    bool inControl_ = true;
    bool leftButton_ = true;
    bool pressed_ = false;
    QPoint pressGlobal_;
    QPoint pressPos_;
};
