/*
 * ct_tsan_defaults.cpp - ThreadSanitizer defaults for tests whose threads meet in Qt's event
 * queues. Qt and glib are not instrumented, so the memory they touch inside intercepted calls
 * (posted events, wake-up descriptors) is left out; their locks stay visible, and
 * TSAN_OPTIONS from the environment still apply on top.
 */
#if defined(__SANITIZE_THREAD__)
#define CT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CT_TSAN 1
#endif
#endif

#ifdef CT_TSAN
extern "C" const char *__tsan_default_options();
extern "C" const char *__tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}

// A queued signal copies an argument of our own type (CmdOutcome) in code compiled here and
// hands it over under Qt's locks, which the sanitizer cannot see.
extern "C" const char *__tsan_default_suppressions();
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QtMetaTypePrivate::QMetaTypeFunctionHelper\n";
}
#endif
