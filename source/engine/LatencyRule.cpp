#include "engine/LatencyRule.h"

#include <algorithm>
#include <cmath>

int LatencyRule::capSamples (double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return 0;

    return std::max (1, (int) std::ceil (sampleRate * maxLatencyMs / 1000.0));
}

int LatencyRule::compute (double sampleRate, int limiter1Type, const LookaheadsMs& lookaheadsMs) noexcept
{
    if (! (sampleRate > 0.0))
        return 0;

    const auto type = (limiter1Type >= 1 && limiter1Type <= 3) ? limiter1Type : 0;
    const auto ms = lookaheadsMs[(size_t) type];

    // Single precision on purpose: the engine converts its lookahead the same way, and the
    // two must agree to the sample.
    const auto exact = (float) sampleRate * ms / 1000.0f + 0.5f;
    const auto lookahead = std::isfinite (exact) ? std::max (1, (int) std::clamp (exact, 0.0f, 1.0e9f)) : 1;

    return std::min (lookahead, capSamples (sampleRate));
}
