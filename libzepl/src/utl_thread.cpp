/*
 * utl_thread.cpp - thread helper and monotonic timing.
 */
#include "utl_thread.h"

#include <cerrno>
#include <ctime>

#define LOG_TAG "TAG"
#include "log.h"

int utl_thread_create(pthread_t *thread, void *(*start)(void *), void *arg, int detached,
                      const char *name)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // A joinable thread keeps its resources until someone joins it.
    pthread_attr_setdetachstate(&attr, detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
    pthread_t tid;
    int err = pthread_create(&tid, &attr, start, arg);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        ZLOG_E("pthread_create failed with %d", err);
        return -1;
    }
    // Naming happens from the creating thread; its result is ignored, so an over-long name leaves
    // the thread unnamed but created.
    if (name)
        pthread_setname_np(tid, name);
    if (thread)
        *thread = tid;
    return 0;
}

uint64_t utl_tick_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 12 s and 345678901 ns give 12345 ms.
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

void utl_sleep_ms(int ms)
{
    if (ms <= 0)
        return;
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    // nanosleep writes the time still left into ts, so a signal resumes the sleep for the rest,
    // not the whole.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int utl_cond_init(pthread_cond_t *cond)
{
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // The condition's clock must match the monotonic deadline built in utl_cond_timedwait_ms, or
    // the wait would be measured against the wall clock.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    int r = pthread_cond_init(cond, &attr);
    pthread_condattr_destroy(&attr);
    return r;
}

int utl_cond_timedwait_ms(pthread_cond_t *cond, pthread_mutex_t *mutex, int timeout_ms)
{
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    if (timeout_ms < 0)
        timeout_ms = 0;
    deadline.tv_sec += timeout_ms / 1000;
    deadline.tv_nsec += (long)(timeout_ms % 1000) * 1000000L;
    // Carry: 900000000 ns plus 250 ms makes 1150000000 ns, so one second moves up and 150000000 ns
    // remain.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return pthread_cond_timedwait(cond, mutex, &deadline);
}
