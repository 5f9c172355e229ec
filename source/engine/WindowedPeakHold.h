#pragma once

#include "engine/SlidingMaxFilter.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
    #include <xmmintrin.h>
#endif

/** A sliding maximum whose new peaks are held for a number of pushes before the output falls
    back to the window's maximum. `configure` allocates; the rest is for the audio thread. */
class WindowedPeakHold
{
public:
    WindowedPeakHold();

    /** Window and hold in samples, each at least 1; resizes the filter and resets when either
        changed, and keeps the history when both are as they were. */
    void configure (int windowSamples, int holdSamples);

    /** Makes room for windows up to maxWindowSamples, so that a later `configure` within it
        allocates nothing. Keeps the window; resets. */
    void reserve (int maxWindowSamples);

    /** Forgets the history and the held peak. */
    void reset() noexcept;

    /** reset() for every value read afterwards (see SlidingMaxFilter::forget), cheaper. */
    void forget() noexcept
    {
        filter.forget();
        held = 0.0f;
        holdCounter = 0;
    }

    /** The history and the held peak times a factor above 0 (see SlidingMaxFilter::scale). */
    void scale (float factor) noexcept
    {
        filter.scale (factor);
        held *= factor;
    }

    /** Feeds one sample and returns the held value. */
    float push (float x) noexcept;

    /** push() over `count` samples: out[i] is what push (in[i]) would return. out may be in. */
    void pushBlock (const float* in, float* out, int count) noexcept;

    /** a.pushBlock (inA, outA, count) and b.pushBlock (inB, outB, count), the same values: with
        equal holds both run in one register, so the hold rule's frame-to-frame chain, which
        bounds its speed, is paid once for the pair. */
    static void pushBlockPair (WindowedPeakHold& a, const float* inA, float* outA, WindowedPeakHold& b, const float* inB,
        float* outB, int count) noexcept;

#if defined(__SSE2__)
    /** pushBlockPair's one-register form, handing each frame's two held values (a's in lane 0,
        b's in lane 1) to perFrame as soon as they are formed, so that a caller's own
        frame-to-frame step runs in the same loop, in the rule's latency: state = perFrame (frame,
        values, state) for each frame in order. The state goes by value, so that it can stay in
        registers; outA and outB get the values before perFrame sees them (unless storeHeld is
        false, for a perFrame that writes them itself). Returns false, having
        done nothing, where that form does not apply (unequal holds, counts out of its range, no
        frames). */
    template <typename State, typename PerFrame, bool storeHeld = true>
    static bool pushBlockPairEach (WindowedPeakHold& a, const float* inA, float* outA, WindowedPeakHold& b,
        const float* inB, float* outB, int count, State& state, PerFrame perFrame) noexcept;
#endif

    int getWindowSamples() const noexcept { return window; }
    int getHoldSamples() const noexcept { return hold; }
    float getHeldValue() const noexcept { return held; }

private:
    /** The hold rule over window maxima in out, in place. */
    void holdRun (float* out, int count) noexcept;
    /** holdRun where the hold is 1: every push then returns its window's maximum, whatever was
        held before, so out stays as it is and only the held peak and count are brought up. */
    void followRun (const float* out, int count) noexcept;

    SlidingMaxFilter filter;
    int window = 1;
    int hold = 1;
    float held = 0.0f;
    int holdCounter = 0;
};

#if defined(__SSE2__)
template <typename State, typename PerFrame, bool storeHeld>
__attribute__ ((always_inline)) inline bool WindowedPeakHold::pushBlockPairEach (WindowedPeakHold& a, const float* inA, float* outA, WindowedPeakHold& b,
    const float* inB, float* outB, int count, State& state, PerFrame perFrame) noexcept
{
    // The rule without a branch, a in lane 0 and b in lane 1. With c the count before a frame,
    // the output is the frame's maximum while c < 2, else the larger of it and the held peak
    // (maxps keeps the held peak for a NaN, as push()'s comparison does). The count is kept as
    // the frame D at which it would run out, c = max(D - i, 0), so a rise sets D = i + 1 + hold
    // and nothing else changes it: all in floats, exact while the frame numbers stay below 2^24.
    const auto fits = [count] (const WindowedPeakHold& p)
    { return p.holdCounter >= 0 && (int64_t) p.hold + count + p.holdCounter < (1 << 24); };
    if (a.hold != b.hold || ! fits (a) || ! fits (b) || count <= 0)
        return false;

    a.filter.processBlock (inA, outA, count);
    b.filter.processBlock (inB, outB, count);
    auto hv = _mm_setr_ps (a.held, b.held, 0.0f, 0.0f);
    auto d = _mm_setr_ps ((float) a.holdCounter, (float) b.holdCounter, 0.0f, 0.0f);
    auto frame = _mm_setzero_ps();
    const auto one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f), afterHold = _mm_set1_ps ((float) a.hold + 1.0f);
    auto carried = state;
    for (int i = 0; i < count; ++i)
    {
        const auto windowMax = _mm_unpacklo_ps (_mm_load_ss (outA + i), _mm_load_ss (outB + i));
        const auto rises = _mm_cmplt_ps (hv, windowMax);
        const auto follows = _mm_cmplt_ps (d, _mm_add_ps (frame, two));
        hv = _mm_or_ps (_mm_and_ps (follows, windowMax), _mm_andnot_ps (follows, _mm_max_ps (windowMax, hv)));
        d = _mm_or_ps (_mm_and_ps (rises, _mm_add_ps (frame, afterHold)), _mm_andnot_ps (rises, d));
        frame = _mm_add_ps (frame, one);
        if constexpr (storeHeld)
        {
            _mm_store_ss (outA + i, hv);
            _mm_store_ss (outB + i, _mm_shuffle_ps (hv, hv, _MM_SHUFFLE (1, 1, 1, 1)));
        }
        carried = perFrame (i, hv, carried);
    }
    state = carried;
    float h[4], ends[4];
    _mm_storeu_ps (h, hv);
    _mm_storeu_ps (ends, d);
    a.held = h[0];
    b.held = h[1];
    a.holdCounter = std::max ((int) ends[0] - count, 0);
    b.holdCounter = std::max ((int) ends[1] - count, 0);
    return true;
}
#endif
