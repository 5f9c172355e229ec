#pragma once

/** Whether this processor runs AVX2, for code that picks its wider-vector form at run time
    (and lets tests force the narrow one). False where the compiler cannot ask. */
inline bool processorRunsAvx2() noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Called from static initialisers too, before the run-time's own set-up may have run.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

/** Whether this processor runs AVX-512 with its 128- and 256-bit forms (F and VL): masked
    operations on the narrow registers. False where the compiler cannot ask. */
inline bool processorRunsAvx512Vl() noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0;
#else
    return false;
#endif
}
