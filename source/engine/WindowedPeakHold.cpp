#include "engine/WindowedPeakHold.h"

#include <algorithm>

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
    if (hold == 1)
        followRun (out, count);
    else
        holdRun (out, count);
}

void WindowedPeakHold::pushBlockPair (WindowedPeakHold& a, const float* inA, float* outA, WindowedPeakHold& b,
    const float* inB, float* outB, int count) noexcept
{
    if (a.hold == 1 && b.hold == 1)
    {
        SlidingMaxFilter::processBlockPair (a.filter, b.filter, inA, inB, outA, outB, count);
        a.followRun (outA, count);
        b.followRun (outB, count);
        return;
    }
#if defined(__SSE2__)
    auto nothing = 0;
    if (pushBlockPairEach (a, inA, outA, b, inB, outB, count, nothing, [] (int, __m128, int s) noexcept { return s; }))
        return;
#endif
    a.filter.processBlock (inA, outA, count);
    b.filter.processBlock (inB, outB, count);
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

void WindowedPeakHold::followRun (const float* out, int count) noexcept
{
    // A push rises above the held peak (count 1) or finds the count below 2 and takes the
    // window's maximum: the held peak is always the last maximum, the count 1 after a rise.
    if (count <= 0)
        return;
    const auto before = count >= 2 ? out[count - 2] : held;
    held = out[count - 1];
    holdCounter = held > before ? 1 : 0;
}
