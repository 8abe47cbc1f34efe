/*
 * zepl_sem.cpp - counting semaphore over a mutex and a monotonic condition variable.
 */
#include "zepl_sem.h"

#include "utl_thread.h"

// initial is not checked against max. If the condition variable fails to initialise, the mutex is
// destroyed again so nothing is left half-built.
int zepl_sem_init(zepl_sem_s *sem, int initial, int max)
{
    sem->count = initial;
    sem->max = max;
    sem->interrupted = false;
    if (pthread_mutex_init(&sem->lock, nullptr) != 0)
        return -1;
    if (utl_cond_init(&sem->cond) != 0) {
        pthread_mutex_destroy(&sem->lock);
        return -1;
    }
    return 0;
}

void zepl_sem_destroy(zepl_sem_s *sem)
{
    pthread_cond_destroy(&sem->cond);
    pthread_mutex_destroy(&sem->lock);
}

// The signal is sent even when the count is already at its ceiling and the post is dropped.
void zepl_sem_post(zepl_sem_s *sem)
{
    pthread_mutex_lock(&sem->lock);
    if (sem->count < sem->max)
        sem->count++;
    pthread_cond_signal(&sem->cond);
    pthread_mutex_unlock(&sem->lock);
}

// The loop recomputes the time left after every wake-up, so early wake-ups never extend the
// deadline. With timeout 0 it does not block and takes a count only if one is there. An interrupt
// makes the wait fail even when a count is available.
bool zepl_sem_wait(zepl_sem_s *sem, int timeout_ms)
{
    uint64_t deadline = utl_tick_ms() + (uint64_t)timeout_ms;
    pthread_mutex_lock(&sem->lock);
    while (sem->count == 0 && !sem->interrupted) {
        uint64_t now = utl_tick_ms();
        if (now >= deadline)
            break;
        utl_cond_timedwait_ms(&sem->cond, &sem->lock, (int)(deadline - now));
    }
    bool taken = sem->count > 0 && !sem->interrupted;
    if (taken)
        sem->count--;
    pthread_mutex_unlock(&sem->lock);
    return taken;
}

// Waiters are not woken: they simply find nothing to take.
void zepl_sem_drain(zepl_sem_s *sem)
{
    pthread_mutex_lock(&sem->lock);
    sem->count = 0;
    pthread_mutex_unlock(&sem->lock);
}

// The flag is never cleared in this file, so every later wait and nap returns at once.
void zepl_sem_interrupt(zepl_sem_s *sem)
{
    pthread_mutex_lock(&sem->lock);
    sem->interrupted = true;
    pthread_cond_broadcast(&sem->cond);
    pthread_mutex_unlock(&sem->lock);
}

// The count is ignored, so posts do not end the nap: only the deadline or an interrupt does.
bool zepl_sem_nap(zepl_sem_s *sem, int timeout_ms)
{
    uint64_t deadline = utl_tick_ms() + (uint64_t)timeout_ms;
    pthread_mutex_lock(&sem->lock);
    while (!sem->interrupted) {
        uint64_t now = utl_tick_ms();
        if (now >= deadline)
            break;
        utl_cond_timedwait_ms(&sem->cond, &sem->lock, (int)(deadline - now));
    }
    bool interrupted = sem->interrupted;
    pthread_mutex_unlock(&sem->lock);
    return interrupted;
}
