// appevent.cpp - creation of the signal hub.
#include "appevent.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>

AppEvent *AppEvent::instance()
{
    static std::atomic<AppEvent *> self{nullptr};
    static QMutex mutex;
    // Double-checked creation: the acquire load sees a fully built hub once it is published, and
    // the relaxed re-check under the mutex stops two threads that both saw null from making two
    // hubs.
    AppEvent *event = self.load(std::memory_order_acquire);
    if (event == nullptr) {
        QMutexLocker locker(&mutex);
        event = self.load(std::memory_order_relaxed);
        if (event == nullptr) {
            event = new AppEvent();
            self.store(event, std::memory_order_release);
        }
    }
    return event;
}
