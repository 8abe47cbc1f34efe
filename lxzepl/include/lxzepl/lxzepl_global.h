/*
 * lxzepl_global.h - export macro of the lxzepl library.
 */
#pragma once

#if defined(LXZEPL_BUILDING_LIBRARY)
#define LXZEPL_EXPORT __attribute__((visibility("default")))
#else
#define LXZEPL_EXPORT
#endif
