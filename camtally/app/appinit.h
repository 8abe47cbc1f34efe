/*
 * appinit.h - the program's start-up steps after the application object exists (codec,
 * fonts, log format, settings, style sheet), the save of setup.ini at the end, and the
 * cursor rule: while a preview covers the screen the cursor hides after 3 s without mouse
 * movement and comes back with the first movement.
 */
#pragma once

#include <QObject>
#include <QTimer>

class AppInit final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppInit)

public:
    // Created on first use from any thread; never destroyed.
    static AppInit *instance();

    bool cursorHidden() const { return cursorHidden_; }
    // The text of the last failed close(), empty after a good one.
    QString closeError() const { return closeError_; }

public Q_SLOTS:
    void start();
    // Writes setup.ini; false when it could not be written (logged, see closeError()).
    bool close();
    // Once a second: hides the cursor by the rule above.
    void checkCursor();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppInit() = default;

    bool cursorHidden_ = false;
    QTimer *cursorTimer_ = nullptr;
    QString closeError_;
};

// The pattern every log line of the program follows.
extern const char *const kLogPattern;
