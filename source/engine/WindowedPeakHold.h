#pragma once

#include "engine/SlidingMaxFilter.h"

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

    int getWindowSamples() const noexcept { return window; }
    int getHoldSamples() const noexcept { return hold; }
    float getHeldValue() const noexcept { return held; }

private:
    /** The hold rule over window maxima in out, in place. */
    void holdRun (float* out, int count) noexcept;

    SlidingMaxFilter filter;
    int window = 1;
    int hold = 1;
    float held = 0.0f;
    int holdCounter = 0;
};
