/*
 * gui_sanitizer_defaults.cpp - AddressSanitizer defaults for the offscreen widget tests.
 * Qt's offscreen platform plugin never frees the screen it registers at start-up; those few
 * objects are left out of the leak report. Full stacks on allocation let the report see that
 * the plugin made them. ASAN_OPTIONS and LSAN_OPTIONS from the environment still apply on top.
 */
#if defined(__SANITIZE_ADDRESS__)
#define GUI_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GUI_ASAN 1
#endif
#endif

#ifdef GUI_ASAN
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\n";
}
#endif
