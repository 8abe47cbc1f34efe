/*
 * utl_thread.h - thread creation, the millisecond tick counter, sleeping, and condition
 * variables whose timed waits run on the monotonic clock.
 */
#pragma once

#include <pthread.h>
#include <stdint.h>

// Creates a named thread (name at most 15 characters). detached != 0 creates it detached.
// Returns 0, or -1 after logging "pthread_create failed with %d".
int utl_thread_create(pthread_t *thread, void *(*start)(void *), void *arg, int detached,
                      const char *name);

// Milliseconds on the monotonic clock: never jumps with the wall clock.
uint64_t utl_tick_ms(void);

void utl_sleep_ms(int ms);

// Initialises a condition variable that waits on the monotonic clock.
int utl_cond_init(pthread_cond_t *cond);

// Waits on cond (mutex held by the caller) for at most timeout_ms; returns 0 when woken,
// ETIMEDOUT when the time passed. A change of the wall clock neither cuts nor stretches it.
int utl_cond_timedwait_ms(pthread_cond_t *cond, pthread_mutex_t *mutex, int timeout_ms);
