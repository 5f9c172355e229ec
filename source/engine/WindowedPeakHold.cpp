#include "engine/WindowedPeakHold.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
    #include <xmmintrin.h>
#endif

WindowedPeakHold::WindowedPeakHold()
{
    filter.prepare (window);
}

void WindowedPeakHold::configure (int windowSamples, int holdSamples)
{
    const auto newWindow = std::max (1, windowSamples);
    const auto newHold = std::max (1, holdSamples);
    // The same shape again is no change: the running history stays.
    if (newWindow == window && newHold == hold && filter.getMaxLength() >= window && filter.getWindow() == window)
        return;

    window = newWindow;
    hold = newHold;

    if (filter.getMaxLength() < window)
        filter.prepare (window);
    else
        filter.setLength (window);

    reset();
}

void WindowedPeakHold::reserve (int maxWindowSamples)
{
    if (filter.getMaxLength() < maxWindowSamples)
        filter.prepare (maxWindowSamples);
    filter.setLength (window);
    reset();
}

void WindowedPeakHold::reset() noexcept
{
    filter.clear();
    held = 0.0f;
    holdCounter = 0;
}

float WindowedPeakHold::push (float x) noexcept
{
    const auto windowMax = filter.process (x);

    if (windowMax > held)
    {
        held = windowMax;
        holdCounter = hold;
        return held;
    }

    const auto before = holdCounter;
    if (holdCounter > 0)
        --holdCounter;

    // The peak is kept while the count before this push was 2 or more, then the output
    // follows the window again.
    if (before < 2)
        held = windowMax;

    return held;
}

void WindowedPeakHold::pushBlock (const float* in, float* out, int count) noexcept
{
    // The window maxima a run at a time, then the hold rule over them in order.
    filter.processBlock (in, out, count);
    holdRun (out, count);
}

void WindowedPeakHold::pushBlockPair (WindowedPeakHold& a, const float* inA, float* outA, WindowedPeakHold& b,
    const float* inB, float* outB, int count) noexcept
{
    a.filter.processBlock (inA, outA, count);
    b.filter.processBlock (inB, outB, count);
#if defined(__SSE2__)
    // The rule without a branch, a in lane 0 and b in lane 1. With c the count before a frame,
    // the output is the frame's maximum while c < 2, else the larger of it and the held peak
    // (maxps keeps the held peak for a NaN, as push()'s comparison does). The count is kept as
    // the frame D at which it would run out, c = max(D - i, 0), so a rise sets D = i + 1 + hold
    // and nothing else changes it: all in floats, exact while the frame numbers stay below 2^24.
    const auto fits = [count] (const WindowedPeakHold& p)
    { return p.holdCounter >= 0 && (int64_t) p.hold + count + p.holdCounter < (1 << 24); };
    if (a.hold == b.hold && fits (a) && fits (b) && count > 0)
    {
        auto hv = _mm_setr_ps (a.held, b.held, 0.0f, 0.0f);
        auto d = _mm_setr_ps ((float) a.holdCounter, (float) b.holdCounter, 0.0f, 0.0f);
        auto frame = _mm_setzero_ps();
        const auto one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f), afterHold = _mm_set1_ps ((float) a.hold + 1.0f);
        for (int i = 0; i < count; ++i)
        {
            const auto windowMax = _mm_unpacklo_ps (_mm_load_ss (outA + i), _mm_load_ss (outB + i));
            const auto rises = _mm_cmplt_ps (hv, windowMax);
            const auto follows = _mm_cmplt_ps (d, _mm_add_ps (frame, two));
            hv = _mm_or_ps (_mm_and_ps (follows, windowMax), _mm_andnot_ps (follows, _mm_max_ps (windowMax, hv)));
            d = _mm_or_ps (_mm_and_ps (rises, _mm_add_ps (frame, afterHold)), _mm_andnot_ps (rises, d));
            frame = _mm_add_ps (frame, one);
            _mm_store_ss (outA + i, hv);
            _mm_store_ss (outB + i, _mm_shuffle_ps (hv, hv, _MM_SHUFFLE (1, 1, 1, 1)));
        }
        float h[4], ends[4];
        _mm_storeu_ps (h, hv);
        _mm_storeu_ps (ends, d);
        a.held = h[0];
        b.held = h[1];
        a.holdCounter = std::max ((int) ends[0] - count, 0);
        b.holdCounter = std::max ((int) ends[1] - count, 0);
        return;
    }
#endif
    a.holdRun (outA, count);
    b.holdRun (outB, count);
}

void WindowedPeakHold::holdRun (float* out, int count) noexcept
{
    auto h = held;
    auto counter = holdCounter;
    for (int i = 0; i < count; ++i)
    {
        const auto windowMax = out[i];
        if (windowMax > h)
        {
            h = windowMax;
            counter = hold;
        }
        else
        {
            const auto before = counter;
            if (counter > 0)
                --counter;
            if (before < 2)
                h = windowMax;
        }
        out[i] = h;
    }
    held = h;
    holdCounter = counter;
}
