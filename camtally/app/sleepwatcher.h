/*
 * sleepwatcher.h - suspend and resume of the machine, as logind announces them on the
 * system bus: org.freedesktop.login1.Manager.PrepareForSleep(true) before the machine
 * sleeps, (false) after it wakes. Without a reachable bus the program runs without it.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>

class SleepWatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SleepWatcher)

public:
    // Listens on the given bus (the system bus in the program, a private one in tests).
    explicit SleepWatcher(const QDBusConnection &bus, QObject *parent = nullptr);
    // The system bus; logs once when there is none.
    explicit SleepWatcher(QObject *parent = nullptr);

    // True when the bus was reached and the signal is watched.
    bool watching() const { return watching_; }

Q_SIGNALS:
    void sig_aboutToSleep();
    void sig_resumed();

private Q_SLOTS:
    // Connected by name: QtDBus delivers bus signals to slots only through SLOT().
    void onPrepareForSleep(bool start);

private:
    void watch(QDBusConnection bus);

    bool watching_ = false;
};
