#pragma once

#include "support/SanitizerBuild.h"

#include <cstddef>

/** Counts heap allocations made by the current thread while a scope is open, so tests can
    check that audio-thread code allocates nothing. The test executable replaces the global
    operator new and the C allocator's malloc, calloc, realloc and posix_memalign to feed it;
    sanitizer builds replace nothing and count nothing (see countersAvailable). */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** Allocations on this thread since the scope opened. */
    std::size_t count() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
    bool wasCounting;
};
