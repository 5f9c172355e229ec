#include "support/LockCounter.h"
#include "support/SanitizerBuild.h"

#include <pthread.h>

namespace
{
thread_local bool counting = false;
thread_local std::size_t locks = 0;

[[maybe_unused]] void note() noexcept
{
    if (counting)
        ++locks;
}
} // namespace

// The C library's own entry points under their other exported names, bound by version so
// the replacements below can forward to them without looking anything up. Sanitizer builds,
// whose runtimes intercept these calls themselves, replace nothing and count nothing.
#if ! KORVANE_SANITIZER_BUILD
extern "C" int libcMutexLock (pthread_mutex_t*);
extern "C" int libcMutexTryLock (pthread_mutex_t*);
__asm__(".symver libcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver libcMutexTryLock, __pthread_mutex_trylock@GLIBC_2.2.5");

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        note();
        return libcMutexLock (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        note();
        return libcMutexTryLock (mutex);
    }
}
#endif

ScopedLockCounter::ScopedLockCounter()
    : startCount (locks)
    , wasCounting (counting)
{
    counting = true;
}

ScopedLockCounter::~ScopedLockCounter()
{
    counting = wasCounting;
}

std::size_t ScopedLockCounter::count() const noexcept
{
    return locks - startCount;
}
