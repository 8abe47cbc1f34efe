/*
 * zepl_sem.h - a counting semaphore with a ceiling, whose timed waits run on the monotonic
 * clock. interrupt() wakes every waiter at once (used to stop a thread without delay).
 */
#pragma once

#include <pthread.h>

struct zepl_sem_s {
    pthread_mutex_t lock;
    pthread_cond_t cond;
    int count;
    int max;
    bool interrupted;
};

int zepl_sem_init(zepl_sem_s *sem, int initial, int max);
void zepl_sem_destroy(zepl_sem_s *sem);
// One release; beyond the ceiling it is dropped.
void zepl_sem_post(zepl_sem_s *sem);
// Takes one count, waiting up to timeout_ms: true when taken, false on time-out or interrupt.
bool zepl_sem_wait(zepl_sem_s *sem, int timeout_ms);
// Drops every pending release.
void zepl_sem_drain(zepl_sem_s *sem);
// Wakes all waiters now and makes every later wait return false at once.
void zepl_sem_interrupt(zepl_sem_s *sem);
// Sleeps up to timeout_ms unless interrupted; true when interrupted.
bool zepl_sem_nap(zepl_sem_s *sem, int timeout_ms);
