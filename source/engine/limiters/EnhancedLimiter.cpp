#include "engine/limiters/EnhancedLimiter.h"

#include "engine/limiters/DetectorRingOps.h"

#include <cmath>

namespace
{
constexpr int warmupFrames = 16;

/** The channel filters of one owner, looked up once per call. The pool keeps an owner's
    filters in one array, so the last channel's filter locates all of them; a pool with
    fewer filters than channels is asked channel by channel. */
template <int N>
forcedinline void findFilters (SlidingMaxFilterPool& pool, const void* owner, int count, SlidingMaxFilter* (&out)[N]) noexcept
{
    count = std::min (count, N);
    if (count < 1)
        return;
    if (auto* last = pool.findFilter (owner, count - 1))
    {
        for (int k = 0; k < count; ++k)
            out[k] = last - (count - 1) + k;
        return;
    }
    for (int k = 0; k < count; ++k)
        out[k] = pool.findFilter (owner, k);
}

/** Detector step for every channel: the lookahead maximum (plain mode) or the hold maximum
    (hold mode), over the channel's threshold, then the running average. Channel state is
    independent, so the channels run one after the other. */
template <int N>
forcedinline void detectLevels (const EnhancedLimiter::Pass& p, const EnhancedLimiter::Settings& s, const float* x,
    const float* threshold, bool writeInHoldMode, float (&levels)[N]) noexcept
{
    float a[N];
    for (int k = 0; k < N; ++k)
        a[k] = std::abs (x[k]);

    const auto hold = s.holdMode || p.warmupCount < warmupFrames;
    auto& st = p.state;

    // Detector ring: the read position L behind the write position is recorded before the
    // write; the write and the lookahead maximum run in plain mode, and in hold mode when asked.
    auto& ring = p.ring;
    const auto w = DetectorRingOps::ringLength (ring);
    const auto ringChannels = w < 1 ? 0 : std::min (N, ring.buffer.getNumChannels());
    const auto delay = DetectorRingOps::clampLookahead (s.lookahead, w);
    const auto window = std::max (1, std::min (w, s.lookahead));
    const auto writeRing = ! hold || writeInHoldMode;

    SlidingMaxFilter* filters[N] {};
    float* const* data = nullptr;
    if (ringChannels > 0 && writeRing)
    {
        findFilters (p.pool, ring.owner(), ringChannels, filters);
        data = ring.buffer.getArrayOfWritePointers();
    }

    for (int k = 0; k < ringChannels; ++k)
    {
        auto readFrom = std::max (0, ring.writePos[(size_t) k]);
        if (readFrom >= w)
            readFrom %= w;
        auto i = readFrom - delay;
        if (i < 0)
            i += w;
        ring.readPos[(size_t) k] = i + 1 == w ? 0 : i + 1;

        if (! writeRing)
            continue;

        auto* filter = filters[k];
        float m;
        if (filter != nullptr && filter->getWindow() == window && filter->getMaxLength() >= window)
        {
            auto wp = ring.writePos[(size_t) k];
            if (wp < 0 || wp >= w)
                wp = 0;
            data[k][wp] = a[k];
            ring.writePos[(size_t) k] = wp + 1 == w ? 0 : wp + 1;
            m = filter->process (a[k]);
        }
        else
        {
            // A window that changed refills the filter from the ring.
            m = DetectorRingOps::writeAndWindowMax (ring, filter, k, a[k], s.lookahead);
        }
        if (! hold)
            levels[k] = m / threshold[k];
    }
    if (! hold)
        for (int k = ringChannels; k < N; ++k)
            levels[k] = a[k] / threshold[k];

    // Hold maximum: a new peak of the window is held for holdSamples.
    if (hold)
    {
        const auto& holdRing = p.rings.holdMax;
        const auto holdChannels = (s.maxLength > 0 && holdRing.getNumSamples() > 0) ? std::min (N, holdRing.getNumChannels()) : 0;
        const auto n = std::min (holdRing.getNumSamples(), s.maxLength);
        SlidingMaxFilter* holdFilters[N] {};
        float* const* holdData = nullptr;
        if (holdChannels > 0)
        {
            findFilters (p.pool, &holdRing, holdChannels, holdFilters);
            holdData = p.rings.holdMax.getArrayOfWritePointers();
        }

        for (int k = 0; k < holdChannels; ++k)
        {
            auto& pos = st.holdPos[(size_t) k];
            if (pos < 0 || pos >= n)
                pos = 0;
            auto* d = holdData[k];
            d[pos] = a[k];
            pos = pos + 1 == n ? 0 : pos + 1;

            float m;
            auto* filter = holdFilters[k];
            if (filter != nullptr && filter->getMaxLength() >= n)
            {
                if (filter->getWindow() != n)
                    filter->setLength (n);
                m = filter->process (a[k]);
            }
            else
            {
                m = 0.0f;
                for (int j = 0; j < n; ++j)
                    m = std::max (m, std::isnan (d[j]) ? 0.0f : std::abs (d[j]));
            }

            auto& held = st.heldPeak[(size_t) k];
            auto& count = st.holdCount[(size_t) k];
            if (m > held)
            {
                held = m;
                count = s.holdSamples;
            }
            else if (--count < 1)
                held = m;
            levels[k] = held / threshold[k];
        }
        for (int k = holdChannels; k < N; ++k)
            levels[k] = a[k] / threshold[k];
    }

    // Running average: a level below the recent average is pulled toward it.
    const auto& averageRing = p.rings.runningAverage;
    const auto averageChannels = (s.averageSize > 0 && averageRing.getNumSamples() > 0) ? std::min (N, averageRing.getNumChannels()) : 0;
    if (averageChannels > 0)
    {
        const auto n = std::min (averageRing.getNumSamples(), s.averageSize);
        const auto weight = std::clamp (s.averageWeight, 0.0f, 1.0f);
        const auto keep = 1.0f - weight;
        auto* const* averageData = p.rings.runningAverage.getArrayOfWritePointers();
        for (int k = 0; k < averageChannels; ++k)
        {
            auto pos = st.averagePos[(size_t) k];
            if (pos < 0 || pos >= n)
                pos = 0;
            auto* d = averageData[k];
            const auto level = levels[k];
            const auto sum = st.runningSum[(size_t) k] - d[pos] + level;
            st.runningSum[(size_t) k] = sum;
            d[pos] = level;
            st.averagePos[(size_t) k] = pos + 1 == n ? 0 : pos + 1;
            levels[k] = std::max (level, keep * level + weight * (float) (sum / n));
        }
    }
}

/** Rise-time coefficient e^(-ln 9 / n), n = fs·ms/1000; 0 for a time of 0 or less. */
forcedinline float riseCoefficient (CoefficientCache& cache, float ms, double fs) noexcept
{
    float c = 0.0f;
    cache.get (ms, fs, (float) std::log (9.0), c);
    return c;
}

/** One envelope step per channel and its gain. A NaN envelope would pass gain 1 until the
    next reset, so it starts again from silence. */
template <int N>
forcedinline void envelopeGains (EnhancedLimiter::State& st, const float (&levels)[N], const float (&attack)[N],
    const float (&release)[N], LimiterStageResult& result) noexcept
{
    for (int k = 0; k < N; ++k)
    {
        const auto level = levels[k];
        const auto env = st.envelope[(size_t) k];
        const auto c = env < level ? attack[k] : release[k];
        const auto next = (1.0f - c) * level + c * env;
        const auto finite = std::isfinite (next);
        st.envelope[(size_t) k] = finite ? next : 0.0f;
        result.gains[(size_t) k] = (finite && next > 1.0f) ? 1.0f / next : 1.0f;
    }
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
    float thresholds[8];
    for (int k = 0; k < 8; ++k)
        thresholds[k] = bandThresholds[(size_t) (k / 2)];

    float levels[8];
    detectLevels<8> (p, s, frame.bandSamples.data(), thresholds, scaledTimes, levels);

    if (s.link > 0.0f)
    {
        for (int b = 0; b < 4; ++b)
        {
            const auto l = levels[2 * b], r = levels[2 * b + 1];
            levels[2 * b] = std::max (l, s.link * r);
            levels[2 * b + 1] = std::max (r, s.link * l);
        }
    }
    for (int k = 0; k < 8; ++k)
        st.levels[(size_t) k] = levels[k];

    // Each band's own times when scaled, band 0's for all otherwise.
    float attack[8], release[8];
    const auto bandsWithOwnTimes = scaledTimes ? 4 : 1;
    for (int b = 0; b < bandsWithOwnTimes; ++b)
    {
        attack[2 * b] = riseCoefficient (st.attackCache[(size_t) b], timings.attackMs[(size_t) b], fs);
        release[2 * b] = riseCoefficient (st.releaseCache[(size_t) b], timings.releaseMs[(size_t) b], fs);
    }
    for (int k = 0; k < 8; ++k)
    {
        const auto b = scaledTimes ? k / 2 : 0;
        attack[k] = attack[2 * b];
        release[k] = release[2 * b];
    }
    envelopeGains<8> (st, levels, attack, release, result);

    if (! s.holdMode && p.warmupCount < warmupFrames)
        ++p.warmupCount;
}

void EnhancedLimiter::processFullBandType3 (LimiterStageResult& result, const float pair[2], float threshold, float attackMs,
    float releaseMs, const Pass& p, const Settings& s, double fs) noexcept
{
    auto& st = p.state;
    const float thresholds[2] = { threshold, threshold };
    float levels[2];
    detectLevels<2> (p, s, pair, thresholds, true, levels);

    if (s.link > 0.0f)
    {
        const auto link = std::min (s.link, 1.0f);
        auto& l = levels[0];
        auto& r = levels[1];
        const auto m = std::max (std::max (l, 0.0f), r);
        l = l * (1.0f - link) + m * link;
        r = r * (1.0f - link) + m * link;
    }
    st.levels[0] = levels[0];
    st.levels[1] = levels[1];

    const auto a = riseCoefficient (st.attackCache[0], attackMs, fs);
    const auto r = riseCoefficient (st.releaseCache[0], releaseMs, fs);
    const float attack[2] = { a, a }, release[2] = { r, r };
    envelopeGains<2> (st, levels, attack, release, result);

    if (! s.holdMode && p.warmupCount < warmupFrames)
        ++p.warmupCount;
}
