#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_USE_SSE_INTRINSICS
    #include <xmmintrin.h>

/** What juce::ScopedNoDenormals does, writing the floating-point control register only when
    the flush bits are not set yet: hosts usually set them on their audio thread, and each
    write of the register costs tens of cycles, twice per call. */
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
        : previous (_mm_getcsr())
        , changed ((previous & flushBits) != flushBits)
    {
        if (changed)
            _mm_setcsr (previous | flushBits);
    }

    ~ScopedFlushDenormals() noexcept
    {
        if (changed)
            _mm_setcsr (previous);
    }

private:
    static constexpr unsigned int flushBits = 0x8040; // flush to zero, denormals are zero
    const unsigned int previous;
    const bool changed;

    JUCE_DECLARE_NON_COPYABLE (ScopedFlushDenormals)
};
#else
/** The framework's guard where the register is not the SSE one. */
class ScopedFlushDenormals
{
    juce::ScopedNoDenormals guard;
};
#endif
