/*
 * ipcevent.cpp - the process-wide signal hub.
 */
#include "ipcevent.h"

#include <atomic>
#include <mutex>

#include <QCoreApplication>
#include <QThread>

IPCEvent *IPCEvent::instance()
{
    static std::atomic<IPCEvent *> hub{nullptr};
    static std::mutex lock;
    IPCEvent *current = hub.load(std::memory_order_acquire);
    if (current)
        return current;
    std::lock_guard<std::mutex> locker(lock);
    current = hub.load(std::memory_order_relaxed);
    if (!current) {
        current = new IPCEvent;
        // A hub made on a short-lived thread must not be left with a dead thread affinity.
        if (QCoreApplication *app = QCoreApplication::instance())
            current->moveToThread(app->thread());
        hub.store(current, std::memory_order_release);
    }
    return current;
}
