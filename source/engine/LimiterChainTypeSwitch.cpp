#include "engine/LimiterChain.h"

#include <algorithm>

// A limiter-1 type switch resets the engine, which empties the input-copy rings: the new type
// would read silence for its whole lookahead. The newest input is kept across the reset and put
// back behind the new type's write position, and the new type's detector runs over it first, so
// its gains are planned for the samples that leave the delay next. The ceiling cap holds any
// sample the envelopes are still too slow for.

void LimiterChain::keepInputForTypeSwitch() noexcept
{
    if (! typeSwitchCarryRequested.exchange (false))
        return;

    keptFrames = 0;
    const auto& ring = engine.inputCopyRings[lastActiveRing];
    const auto length = ring.buffer.getNumSamples();
    const auto w = ring.writeIndex;
    if (length < 2 || w < 0 || w >= length || keptInput.getNumSamples() < 1)
        return;

    const auto count = std::min (keptInput.getNumSamples(), length - 1);
    const auto channels = std::min ({ 2, ring.buffer.getNumChannels(), keptInput.getNumChannels() });
    for (int c = 0; c < channels; ++c)
    {
        const auto* from = ring.buffer.getReadPointer (c);
        auto* to = keptInput.getWritePointer (c);
        for (int j = 0, p = (w - count + length) % length; j < count; ++j, p = p + 1 == length ? 0 : p + 1)
            to[j] = from[p];
    }
    keptFrames = count;
    keptChannels = channels;
}

void LimiterChain::restoreKeptInput (const BlockValues& v) noexcept
{
    const auto kept = keptFrames;
    keptFrames = 0;
    primeFrames = 0;

    auto& ring = engine.inputCopyRings[(size_t) std::clamp (v.type1, 0, 3)];
    engine.catchUpInputCopyRings();
    const auto length = ring.buffer.getNumSamples();
    if (length < 2)
        return;
    if (ring.writeIndex < 0 || ring.writeIndex >= length)
        ring.writeIndex = 0;

    // The block about to be written must not reach the kept frames before they are read.
    const auto count = std::min (kept, length - std::max (1, engine.blockSize));
    if (count < 1)
        return;

    const auto w = ring.writeIndex;
    const auto channels = std::min (keptChannels, ring.buffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        const auto* from = keptInput.getReadPointer (c) + (kept - count);
        auto* to = ring.buffer.getWritePointer (c);
        for (int j = 0, p = (w - count + length) % length; j < count; ++j, p = p + 1 == length ? 0 : p + 1)
            to[p] = from[j];
    }
    primeFrames = count;
}
