#include "engine/LimiterEngine.h"

#include "core/FrameCopy.h"

#include <algorithm>

bool LimiterEngine::deferInputCopies (size_t active, int channels, int frames) noexcept
{
    const auto length = active < inputCopyRings.size() ? inputCopyRings[active].buffer.getNumSamples() : 0;
    const auto deferrable = length > 0 && channels >= 1 && channels <= 2
                            && std::all_of (inputCopyRings.begin(), inputCopyRings.end(), [length, channels] (const auto& r)
                                { return r.buffer.getNumSamples() == length && r.buffer.getNumChannels() >= channels; });

    // Missed frames are taken from the ring that was written, with the channels it was written
    // with: a change of either brings everything up to date first.
    if (! deferrable || inputCopySource != (int) active || deferredChannels != channels)
    {
        catchUpInputCopyRings();
        inputCopySource = deferrable ? (int) active : -1;
        deferredChannels = channels;
    }
    if (! deferrable)
        return false;

    for (size_t t = 0; t < inputCopyRings.size(); ++t)
        if (t != active)
            deferredFrames[t] += frames;
    return true;
}

void LimiterEngine::catchUpInputCopyRings() noexcept
{
    if (inputCopySource < 0)
        return;

    const auto& source = inputCopyRings[(size_t) inputCopySource];
    const auto length = source.buffer.getNumSamples();
    for (size_t t = 0; t < inputCopyRings.size(); ++t)
    {
        const auto missed = deferredFrames[t];
        deferredFrames[t] = 0;
        auto& ring = inputCopyRings[t];
        // Every reshape catches up first, so the rings still share the source's length.
        if (missed <= 0 || (int) t == inputCopySource || length < 1 || ring.buffer.getNumSamples() != length)
            continue;

        // Block writes of `missed` frames would end `missed` frames on from the (valid) index and
        // leave the last min(missed, length) of them before it: the source holds those same
        // frames just before its own index.
        auto start = ring.writeIndex;
        if (start >= length || start < 0)
            start = 0;
        const auto end = (int) ((start + missed % length) % length);
        const auto count = (int) std::min<int64_t> (missed, length);
        auto to = end - count, from = source.writeIndex - count;
        if (to < 0)
            to += length;
        if (from < 0)
            from += length;
        for (int done = 0; done < count;)
        {
            const auto run = std::min ({ count - done, length - to, length - from });
            for (int c = 0; c < deferredChannels; ++c)
                FrameCopy::copy (ring.buffer.getWritePointer (c) + to, source.buffer.getReadPointer (c) + from, run);
            done += run;
            to = to + run == length ? 0 : to + run;
            from = from + run == length ? 0 : from + run;
        }
        ring.writeIndex = end;
    }
}

void LimiterEngine::discardDeferredInputCopies() noexcept
{
    deferredFrames.fill (0);
    inputCopySource = -1;
}
