/*
 * framelesswidget.h - moving and resizing of a window that has no system frame: a drag on
 * its title bar moves it, a drag on its outer edges resizes it. The window system does the
 * work (QWindow::startSystemMove/startSystemResize, which also works on Wayland); where it
 * refuses, the helper moves and resizes the window itself.
 */
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class FramelessWidget final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FramelessWidget)

public:
    explicit FramelessWidget(QObject *parent = nullptr);

    void setWidget(QWidget *widget);
    // The drag area; presses on its child buttons stay with the buttons.
    void setTitleBar(QWidget *titleBar);
    void setResizeEnable(bool enable);
    // Width of the band along the window's edges that resizes it.
    void setPadding(int padding);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &pos) const;
    bool titleBarEvent(QEvent *event);
    bool widgetEvent(QEvent *event);
    void updateCursor(const QPoint &pos);
    void resizeBy(const QPoint &globalPos);

    QPointer<QWidget> widget_;
    QPointer<QWidget> titleBar_;
    bool resizeEnable_ = true;
    int padding_ = 6;
    bool moving_ = false;
    Qt::Edges resizing_;
    QPoint pressGlobal_;
    QRect pressGeometry_;
};
