// sleepwatcher.cpp - logind's PrepareForSleep signal.
#include "sleepwatcher.h"

#include <QDBusError>
#include <QtDebug>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");
} // namespace

// Both constructors go through watch. watching_ stays false when the bus is not connected or the
// signal match is refused.
SleepWatcher::SleepWatcher(const QDBusConnection &bus, QObject *parent) : QObject(parent)
{
    watch(bus);
}

SleepWatcher::SleepWatcher(QObject *parent) : QObject(parent)
{
    watch(QDBusConnection::systemBus());
}

void SleepWatcher::watch(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qInfo().noquote() << "no D-Bus system bus (" << bus.lastError().message()
                          << "): suspend and resume go unnoticed";
        return;
    }
    // The match names logind's service, path, interface and signal, so only PrepareForSleep from
    // that sender reaches the slot.
    watching_ = bus.connect(kService, kPath, kInterface, kSignal, this,
                            SLOT(onPrepareForSleep(bool)));
    if (!watching_) {
        qInfo().noquote() << "cannot watch" << kSignal << ":" << bus.lastError().message();
    }
}

void SleepWatcher::onPrepareForSleep(bool start)
{
    // The signal's one argument is split into two argument-free signals.
    if (start) {
        Q_EMIT sig_aboutToSleep();
    } else {
        Q_EMIT sig_resumed();
    }
}
