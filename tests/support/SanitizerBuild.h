#pragma once

#include <gtest/gtest.h>

/*  Address and thread sanitizers own the C allocator and watch every mutex themselves, so the
    test executable replaces neither in their builds, and the allocation and lock counters fed
    by those replacements count nothing there. */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define KORVANE_SANITIZER_BUILD 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define KORVANE_SANITIZER_BUILD 1
    #endif
#endif

#ifndef KORVANE_SANITIZER_BUILD
    #define KORVANE_SANITIZER_BUILD 0
#endif

/** True when ScopedAllocationCounter and ScopedLockCounter count (every build but a sanitizer's). */
inline constexpr bool countersAvailable = KORVANE_SANITIZER_BUILD == 0;

/** Ends the test here as skipped when this build cannot count allocations and locks: the checks
    before it still ran, the counter checks after it cannot mean anything. */
#define SKIP_UNLESS_COUNTERS_AVAILABLE() \
    if (countersAvailable)               \
    {                                    \
    }                                    \
    else                                 \
        GTEST_SKIP() << "allocation and lock counting is off in sanitizer builds (the sanitizer owns malloc and the mutexes); the plain build checks it"

/** Ends the test here as skipped in sanitizer builds, for checks of time or memory that the
    sanitizer's own slowdown and shadow memory make meaningless. */
#define SKIP_IN_SANITIZER_BUILD(why)  \
    if (KORVANE_SANITIZER_BUILD == 0) \
    {                                 \
    }                                 \
    else                              \
        GTEST_SKIP() << why
