// appinit.cpp - start-up, end and the cursor rule.
#include "appinit.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

#include "appsettings.h"
#include "appvalues.h"
#include "fontsetup.h"
#include "quihelper.h"
#include "settingsfiles.h"
#include "stylesheet.h"

const char *const kLogPattern = "[%{type}] [%{appname}] [%{time yyyy-MM-dd h:mm:ss.zzz}] "
                                "(%{file} %{function}:%{line}) - %{message}";

AppInit *AppInit::instance()
{
    static std::atomic<AppInit *> self{nullptr};
    static QMutex mutex;
    AppInit *init = self.load(std::memory_order_acquire);
    if (init == nullptr) {
        QMutexLocker locker(&mutex);
        init = self.load(std::memory_order_relaxed);
        if (init == nullptr) {
            init = new AppInit();
            self.store(init, std::memory_order_release);
        }
    }
    return init;
}

void AppInit::start()
{
    // Filtering the whole application lets eventFilter see each mouse move, whichever widget
    // receives it.
    qApp->installEventFilter(this);
    QUIHelper::setCode(true);
    fontsetup::addCjkSubstitutes(appvalues::kFontName);
    QUIHelper::setFont(QString(), appvalues::kFontName, appvalues::kFontSize);
    qSetMessagePattern(QString::fromLatin1(kLogPattern));
    // printer.ini joins here with the label printer.
    settingsfiles::loadSetup(appSettings());
    stylesheet::load(appvalues::kStyleSheet);

    cursorHidden_ = false;
    // The timer is made and connected once, so a second start() only clears the flag and restarts
    // the 1 s period rather than connecting checkCursor twice.
    if (cursorTimer_ == nullptr) {
        cursorTimer_ = new QTimer(this);
        connect(cursorTimer_, &QTimer::timeout, this, &AppInit::checkCursor);
    }
    cursorTimer_->start(1000);
}

bool AppInit::close()
{
    closeError_.clear();
    return settingsfiles::saveSetup(appSettings(), &closeError_);
}

void AppInit::checkCursor()
{
    const appvalues::RunState &state = appvalues::runState();
    // Nothing to do outside a full-screen preview, or when the cursor is already hidden (so the
    // override cursor is never pushed twice), or when the limit is below 1 s.
    if (!state.fullScreenPreview || cursorHidden_ || appvalues::kCursorIdleLimitSec < 1) {
        return;
    }
    // secsTo gives whole seconds, so with the 3 s limit the cursor hides once 4 s have passed;
    // with the 1 s tick that is 4 to 5 s after the last move.
    const qint64 idle = state.lastMoveTime.secsTo(QDateTime::currentDateTime());
    if (idle > appvalues::kCursorIdleLimitSec) {
        cursorHidden_ = true;
        QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    }
}

bool AppInit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        appvalues::runState().lastMoveTime = QDateTime::currentDateTime();
        // Restores only when checkCursor hid it, keeping each setOverrideCursor matched by one
        // restoreOverrideCursor.
        if (cursorHidden_) {
            cursorHidden_ = false;
            QApplication::restoreOverrideCursor();
        }
    }
    // The move is never consumed here; it still reaches its widget.
    return QObject::eventFilter(watched, event);
}
