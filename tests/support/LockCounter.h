#pragma once

#include "support/SanitizerBuild.h"

#include <cstddef>

/** Counts the mutexes the current thread takes (pthread_mutex_lock and trylock, which every
    framework and standard lock ends in) while a scope is open, so tests can check that
    audio-thread code locks nothing: posting a message to the message thread, for one, takes
    the queue's lock. The test executable replaces both calls to feed it; sanitizer builds
    replace nothing and count nothing (see countersAvailable). */
class ScopedLockCounter
{
public:
    ScopedLockCounter();
    ~ScopedLockCounter();

    /** Locks taken on this thread since the scope opened. */
    std::size_t count() const noexcept;

    ScopedLockCounter (const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;

private:
    std::size_t startCount;
    bool wasCounting;
};
