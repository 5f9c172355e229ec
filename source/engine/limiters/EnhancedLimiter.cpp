#include "engine/limiters/EnhancedLimiter.h"

#include "engine/limiters/DetectorRingOps.h"

#include <cmath>

namespace
{
// Hold maximum of step 3: the held level for one channel.
float holdMaximum (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, int k, float a) noexcept
{
    auto& ring = p.rings.holdMax;
    const auto len = ring.getNumSamples();
    if (s.maxLength <= 0 || k >= ring.getNumChannels() || len <= 0)
        return a;

    const auto n = std::min (len, s.maxLength);
    auto& pos = p.state.holdPos[(size_t) k];
    if (pos < 0 || pos >= n)
        pos = 0;
    auto* data = ring.getWritePointer (k);
    data[pos] = a;
    pos = (pos + 1) % n;

    float m;
    auto* filter = p.pool.findFilter (&ring, k);
    if (filter != nullptr && filter->getMaxLength() >= n)
    {
        if (filter->getWindow() != n)
            filter->setLength (n);
        m = filter->process (a);
    }
    else
    {
        m = 0.0f;
        for (int j = 0; j < n; ++j)
            m = std::max (m, std::isnan (data[j]) ? 0.0f : std::abs (data[j]));
    }

    auto& held = p.state.heldPeak[(size_t) k];
    auto& count = p.state.holdCount[(size_t) k];
    if (m > held)
    {
        held = m;
        count = s.holdSamples;
    }
    else if (--count < 1)
        held = m;
    return held;
}

// Running average of step 4: a level below the recent average is pulled toward it.
float runningAverage (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, int k, float level) noexcept
{
    auto& ring = p.rings.runningAverage;
    const auto len = ring.getNumSamples();
    if (s.averageSize <= 0 || k >= ring.getNumChannels() || len <= 0)
        return level;

    const auto n = std::min (len, s.averageSize);
    auto& pos = p.state.averagePos[(size_t) k];
    if (pos < 0 || pos >= n)
        pos = 0;
    auto* data = ring.getWritePointer (k);
    auto& sum = p.state.runningSum[(size_t) k];
    sum = sum - data[pos] + level;
    data[pos] = level;
    pos = (pos + 1) % n;

    const auto w = std::clamp (s.averageWeight, 0.0f, 1.0f);
    return std::max (level, (1.0f - w) * level + w * (float) (sum / n));
}

float detectorLevel (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, int k, float x, float threshold,
    bool writeInHoldMode) noexcept
{
    const auto a = std::abs (x);
    const auto hold = s.holdMode || p.warmupCount < 16;
    DetectorRingOps::delayedIndex (p.ring, k, s.lookahead);

    if (! hold)
        return DetectorRingOps::writeAndWindowMax (p.ring, p.pool, k, a, s.lookahead) / threshold;

    if (writeInHoldMode)
        DetectorRingOps::writeAndWindowMax (p.ring, p.pool, k, a, s.lookahead);
    return holdMaximum (p, s, k, a) / threshold;
}

float envelopeGain (EnhancedLimiter::State& st, int k, float level, double fs, float attackMs, float releaseMs) noexcept
{
    float ca = 0.0f, cr = 0.0f;
    st.attackCache[(size_t) k].get (attackMs, fs, (float) std::log (9.0), ca);
    st.releaseCache[(size_t) k].get (releaseMs, fs, (float) std::log (9.0), cr);

    auto& env = st.envelope[(size_t) k];
    const auto c = env < level ? ca : cr;
    env = (1.0f - c) * level + c * env;
    if (! std::isfinite (env))
    {
        // A NaN envelope would pass gain 1 until the next reset; start again from silence.
        env = 0.0f;
        return 1.0f;
    }
    return env > 1.0f ? 1.0f / env : 1.0f;
}
} // namespace

void EnhancedLimiter::State::reset() noexcept
{
    envelope.fill (0.0f);
    levels.fill (0.0f);
    averagePos.fill (0);
    holdPos.fill (0);
    holdCount.fill (0);
    runningSum.fill (0.0);
    heldPeak.fill (0.0f);
}

void EnhancedLimiter::processLimiter1Type3 (LimiterStageResult& result, const GainComputerFrame& frame,
    const std::array<float, 4>& bandThresholds, const StageTimings& timings, bool scaledTimes, const Pass& p,
    const Settings& s, double fs) noexcept
{
    auto& st = p.state;
    for (int k = 0; k < 8; ++k)
    {
        const auto level = detectorLevel (p, s, k, frame.bandSamples[(size_t) k], bandThresholds[(size_t) (k / 2)], scaledTimes);
        st.levels[(size_t) k] = runningAverage (p, s, k, level);
    }

    for (size_t b = 0; b < 4; ++b)
    {
        auto& l = st.levels[2 * b];
        auto& r = st.levels[2 * b + 1];
        if (s.link > 0.0f)
        {
            const auto nl = std::max (l, s.link * r);
            const auto nr = std::max (r, s.link * l);
            l = nl;
            r = nr;
        }
        const auto band = scaledTimes ? b : 0;
        for (size_t k = 2 * b; k < 2 * b + 2; ++k)
            result.gains[k] = envelopeGain (st, (int) k, st.levels[k], fs, timings.attackMs[band], timings.releaseMs[band]);
    }

    if (! s.holdMode && p.warmupCount < 16)
        ++p.warmupCount;
}

void EnhancedLimiter::processFullBandType3 (LimiterStageResult& result, const float pair[2], float threshold, float attackMs,
    float releaseMs, const Pass& p, const Settings& s, double fs) noexcept
{
    auto& st = p.state;
    for (int k = 0; k < 2; ++k)
        st.levels[(size_t) k] = detectorLevel (p, s, k, pair[k], threshold, true);
    for (int k = 0; k < 2; ++k)
        st.levels[(size_t) k] = runningAverage (p, s, k, st.levels[(size_t) k]);

    if (s.link > 0.0f)
    {
        const auto link = std::min (s.link, 1.0f);
        auto& l = st.levels[0];
        auto& r = st.levels[1];
        const auto m = std::max (std::max (l, 0.0f), r);
        l = l * (1.0f - link) + m * link;
        r = r * (1.0f - link) + m * link;
    }

    for (int k = 0; k < 2; ++k)
        result.gains[(size_t) k] = envelopeGain (st, k, st.levels[(size_t) k], fs, attackMs, releaseMs);

    if (! s.holdMode && p.warmupCount < 16)
        ++p.warmupCount;
}
