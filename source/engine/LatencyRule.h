#pragma once

#include <array>

/** How many samples of lookahead the processor reports to the host.

    The limiter-1 lookahead of the active limiter-1 type, in samples, never below one sample
    and never above 15 ms (rounded up to whole samples). Pure function, any thread.
*/
struct LatencyRule
{
    static constexpr double maxLatencyMs = 15.0;

    /** Lookahead of limiter 1 in ms, indexed by limiter type (0 YSRA PASS1 … 3 ENHANCED). */
    using LookaheadsMs = std::array<float, 4>;

    /** Latency in samples for a sample rate and the limiter-1 type; types outside 0…3 count as 0. */
    static int compute (double sampleRate, int limiter1Type, const LookaheadsMs& lookaheadsMs) noexcept;

    /** The 15 ms cap in whole samples (at least 1), or 0 when the rate is not positive. */
    static int capSamples (double sampleRate) noexcept;
};
