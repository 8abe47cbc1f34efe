/*
 * tsan_defaults.cpp - ThreadSanitizer suppressions for the program's own threads meeting in
 * Qt's event queues. A queued signal copies an argument of our own type (CmdOutcome) with
 * code compiled into this program, and hands it to the receiving thread under Qt's locks,
 * which live in the uninstrumented Qt library where the sanitizer cannot see them; the copy
 * and its later destruction would show as a race although Qt orders them.
 */
#if defined(__SANITIZE_THREAD__)
#define CT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CT_TSAN 1
#endif
#endif

#ifdef CT_TSAN
extern "C" const char *__tsan_default_suppressions();
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QtMetaTypePrivate::QMetaTypeFunctionHelper\n";
}
#endif
