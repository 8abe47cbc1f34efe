/*
 * loadingoverlay.h - the busy wheel that QUIHelper::showLoadingMovie lays over a widget:
 * it covers its parent, follows its size and turns until stopped.
 */
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class LoadingOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadingOverlay)

public:
    explicit LoadingOverlay(QWidget *parent);

    void setLook(int size, const QColor &colour, int spokes, int spokeWidth);
    // Input to the covered widget is swallowed while blocking.
    void setBlockInput(bool block);
    void start(int intervalMs);
    void stop();
    int step() const { return step_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QTimer timer_;
    QColor colour_{QStringLiteral("#f5252c")};
    int size_ = 100;
    int spokes_ = 10;
    int spokeWidth_ = 1;
    int step_ = 0;
};
