#include "engine/limiters/StandardLimiter.h"

#include "engine/limiters/DetectorRingOps.h"

#include <cmath>

namespace
{
bool finiteNonNegative (float v) noexcept { return std::isfinite (v) && v >= 0.0f; }

void linkPair (float& l, float& r, float s) noexcept
{
    if (s > 0.0f)
    {
        const auto nl = std::max (l, s * r);
        const auto nr = std::max (r, s * l);
        l = nl;
        r = nr;
    }
}

// Envelope, smoother and gain for one channel (steps 10 to 12).
float channelGain (StandardLimiter::State& st, int k, float level) noexcept
{
    auto& e = st.envelope[(size_t) k];
    const auto c = level > e.value ? e.attackCoef : e.releaseCoef;
    e.value = level + (e.value - level) * c;

    auto& f = st.smoothers[(size_t) k];
    const auto in = finiteNonNegative (e.value) ? e.value : 0.0f;
    if (! std::isfinite (e.value))
        e.value = 0.0f; // a non-finite envelope would never recover on its own
    const auto y = f.b0 * in + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
    f.x2 = f.x1;
    f.x1 = in;
    f.y2 = f.y1;
    f.y1 = y;

    if (! std::isfinite (y))
    {
        // Left alone, a non-finite output would keep the smoother's feedback poisoned.
        f.clearState();
        return 1.0f;
    }
    if (y < 0.0f)
    {
        f = {};
        return 1.0f;
    }
    if (y <= 1.0f)
        return 1.0f;

    const auto g = 1.0f / y;
    return std::isfinite (g) ? std::clamp (g, 0.0f, 1.0f) : 1.0f;
}

void trackCrest (StandardLimiter::State& st, int k, float v, float alpha, bool guarded) noexcept
{
    if (guarded && ! std::isfinite (v))
        v = 0.0f;
    auto q = v * v;
    if (guarded && ! finiteNonNegative (q))
        q = 0.0f;

    auto& ps = st.peakSquared[(size_t) k];
    auto& ms = st.meanSquared[(size_t) k];
    ps = std::max (q, alpha * ps + (1.0f - alpha) * q);
    ms = alpha * ms + (1.0f - alpha) * q;

    // The full-band passes are guarded too: an unguarded tracker would stay NaN for good.
    if (! finiteNonNegative (ps))
        ps = 0.0f;
    if (! finiteNonNegative (ms))
        ms = 0.0f;
}

// Step 6's coefficients for up to four bands; `has` is false for a time of 0 or less.
struct BandCoefficients
{
    float attack[4], release[4];
    bool hasAttack[4], hasRelease[4];

    BandCoefficients (StandardLimiter::State& st, const float* attackMs, const float* releaseMs, int bands, double fs) noexcept
    {
        for (int b = 0; b < bands; ++b)
        {
            hasAttack[b] = st.bandAttackCache[(size_t) b].get (attackMs[b], fs, 1.0f, attack[b]);
            hasRelease[b] = st.bandReleaseCache[(size_t) b].get (releaseMs[b], fs, 1.0f, release[b]);
        }
    }

    void apply (EnvelopeRecord& e, int band) const noexcept
    {
        if (hasAttack[band])
            e.attackCoef = attack[band];
        if (hasRelease[band])
            e.releaseCoef = release[band];
    }
};

// Step 9: the automatic times from the crest factor. Same values as autoEnvelopeUpdate; the
// exponentials come from per-channel caches keyed on their argument.
void applyCrest (StandardLimiter::State& st, int k, double fs, float attackMs, float releaseMs,
    const StandardLimiter::Settings& s) noexcept
{
    const auto ms = st.meanSquared[(size_t) k];
    float crest = 1.0f;
    if (ms > 0.0f)
    {
        crest = std::sqrt (st.peakSquared[(size_t) k] / ms);
        if (! (crest > 0.0f))
            return;
    }
    if (! (fs > 0.0))
        return;

    const auto a = 2.0f * attackMs / crest;
    const auto r = 2.0f * releaseMs / crest - a;
    auto& e = st.envelope[(size_t) k];
    if (s.autoAttack)
        st.autoAttackCache[(size_t) k].get (std::max (0.05f, a), fs, 1.0f, e.attackCoef);
    if (s.autoRelease)
        st.autoReleaseCache[(size_t) k].get (std::max (0.05f, r), fs, 1.0f, e.releaseCoef);
}

// One call's view of a detector ring: its shape, the clamped lookahead and the channels'
// sliding maxima, read once per call instead of once per channel.
struct RingPass
{
    RingPass (LimiterEngine::DetectorRing& r, SlidingMaxFilterPool& pool, int channelsWanted, int lookaheadSamples) noexcept
        : ring (r), data (r.buffer.getArrayOfWritePointers()), length (r.buffer.getNumSamples()), channels (length < 1 ? 0 : std::min (channelsWanted, r.buffer.getNumChannels())), lookahead (lookaheadSamples), readLookahead (DetectorRingOps::clampLookahead (lookaheadSamples, length)), window (std::max (1, std::min (length, lookaheadSamples))), filters (pool.findFilters (r.owner(), channelsWanted)), pool (pool)
    {
    }

    SlidingMaxFilter* filter (int k) const noexcept
    {
        return filters != nullptr ? filters + k : pool.findFilter (ring.owner(), k);
    }

    /** The magnitude L samples behind the write position (read before the write); records
        the read position. 0 for a channel the ring does not have. */
    float readDelayed (int k) noexcept
    {
        if (k >= channels)
            return 0.0f;
        auto p = std::max (0, ring.writePos[(size_t) k]);
        if (p >= length)
            p %= length;
        auto i = p - readLookahead;
        if (i < 0)
            i += length;
        ring.readPos[(size_t) k] = i + 1 == length ? 0 : i + 1;
        return data[k][i];
    }

    /** Writes a and returns the lookahead maximum; a for a channel the ring does not have. */
    float writeAndWindowMax (int k, float a) noexcept
    {
        if (k >= channels)
            return a;
        auto* f = filter (k);
        if (f == nullptr || f->getWindow() != window || f->getMaxLength() < window)
            return DetectorRingOps::writeAndWindowMax (ring, f, k, a, lookahead);

        auto& wp = ring.writePos[(size_t) k];
        if (wp < 0 || wp >= length)
            wp = 0;
        data[k][wp] = a;
        wp = wp + 1 == length ? 0 : wp + 1;
        return f->process (a);
    }

    LimiterEngine::DetectorRing& ring;
    float* const* data;
    const int length, channels, lookahead, readLookahead, window;
    SlidingMaxFilter* const filters;
    SlidingMaxFilterPool& pool;
};
} // namespace

void StandardLimiter::State::reset() noexcept
{
    for (auto& e : envelope)
        e.value = 0.0f;
    levels.fill (0.0f);
    peakSquared.fill (0.0f);
    meanSquared.fill (0.0f);
    for (auto& f : smoothers)
        f.clearState();
}

float StandardLimiter::smootherCutoffHz (float amount) noexcept
{
    return amount < 0.005f ? 15000.0f : (1.0f - std::pow (amount, 0.2f)) * 5000.0f + 20.0f;
}

void StandardLimiter::configureSmoothers (State& st, WindowedPeakHold* peakHolds, double fs, float cutoffHz, int window,
    int hold, int count) noexcept
{
    const auto rate = fs > 0.0 ? (float) fs : 44100.0f;
    const auto w = 2.0f * 3.14159265358979f * cutoffHz / rate;
    const auto c = std::cos (w);
    const auto s = std::sin (w) / 1.414f;
    const auto h = 1.0f + s;

    for (int k = 0; k < std::min (count, 8); ++k)
    {
        auto& f = st.smoothers[(size_t) k];
        f.b0 = f.b2 = (1.0f - c) / (2.0f * h);
        f.b1 = (1.0f - c) / h;
        f.a1 = -2.0f * c / h;
        f.a2 = (1.0f - s) / h;
        f.clearState();
        if (peakHolds != nullptr)
            peakHolds[k].configure (window, hold);
    }
}

void StandardLimiter::setChannelCoefficients (State& st, int k, double fs, float attackMs, float releaseMs) noexcept
{
    auto& e = st.envelope[(size_t) k];
    st.attackCache[(size_t) k].get (attackMs, fs, 1.0f, e.attackCoef);
    st.releaseCache[(size_t) k].get (releaseMs, fs, 1.0f, e.releaseCoef);
}

void StandardLimiter::autoEnvelopeUpdate (State& st, int k, float crest, double fs, float attackMs, float releaseMs,
    bool autoAttack, bool autoRelease) noexcept
{
    if (! (autoAttack || autoRelease) || ! (crest > 0.0f) || ! (fs > 0.0))
        return;

    const auto a = 2.0f * attackMs / crest;
    const auto r = 2.0f * releaseMs / crest - a;
    auto& e = st.envelope[(size_t) k];
    if (autoAttack)
        e.attackCoef = (float) std::exp (-1.0 / ((double) std::max (0.05f, a) * 0.001 * fs));
    if (autoRelease)
        e.releaseCoef = (float) std::exp (-1.0 / ((double) std::max (0.05f, r) * 0.001 * fs));
}

void StandardLimiter::processLimiter1Type2 (LimiterStageResult& result, const GainComputerFrame& frame,
    const std::array<float, 4>& bandThresholds, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool, State& st,
    int& warmupCount, const StageTimings& timings, bool scaledTimes, std::array<WindowedPeakHold, 8>& peakHolds,
    const Settings& s, double fs) noexcept
{
    const auto hold = s.holdMode || warmupCount < 16;
    std::array<float, 8> delayed {};
    RingPass rp (ring, pool, 8, s.lookahead);

    float thresholds[4];
    for (size_t b = 0; b < 4; ++b)
    {
        const auto t = bandThresholds[b];
        thresholds[b] = (! std::isfinite (t) || t <= 1.0e-6f) ? 1.0e-6f : t;
    }

    for (int k = 0; k < 8; ++k)
    {
        const auto a = std::abs (frame.bandSamples[(size_t) k]);
        delayed[(size_t) k] = rp.readDelayed (k);
        const auto windowMax = rp.writeAndWindowMax (k, a);
        auto level = (hold ? peakHolds[(size_t) k].push (a) : windowMax) / thresholds[k / 2];
        st.levels[(size_t) k] = finiteNonNegative (level) ? level : 0.0f;
    }

    if (s.link > 0.0f)
    {
        for (size_t l = 0; l < 8; l += 2)
        {
            linkPair (st.levels[l], st.levels[l + 1], s.link);
            for (auto k : { l, l + 1 })
                if (! finiteNonNegative (st.levels[k]))
                    st.levels[k] = 0.0f;
        }
    }

    const auto bands = scaledTimes ? 4 : 1;
    const BandCoefficients coefficients (st, timings.attackMs.data(), timings.releaseMs.data(), bands, fs);
    for (int k = 0; k < 8; ++k)
        coefficients.apply (st.envelope[(size_t) k], scaledTimes ? k / 2 : 0);

    std::array<float, 8> crestSource;
    for (size_t k = 0; k < 8; ++k)
        crestSource[k] = s.autoEnvMode == 0 ? frame.bandSamples[k] : delayed[k];
    if (s.link > 0.0f)
        for (size_t l = 0; l < 8; l += 2)
            linkPair (crestSource[l], crestSource[l + 1], s.link);

    const auto autoTimes = s.autoAttack || s.autoRelease;
    for (int k = 0; k < 8; ++k)
    {
        trackCrest (st, k, crestSource[(size_t) k], s.crestCoef, true);
        if (autoTimes)
        {
            const auto band = (size_t) (scaledTimes ? k / 2 : 0);
            applyCrest (st, k, fs, timings.attackMs[band], timings.releaseMs[band], s);
        }
        result.gains[(size_t) k] = channelGain (st, k, st.levels[(size_t) k]);
    }

    if (! s.holdMode && warmupCount < 16)
        ++warmupCount;
}

void StandardLimiter::processFullBandType2 (LimiterStageResult& result, const float pair[2], float threshold, float attackMs,
    float releaseMs, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool, State& st, int& warmupCount,
    std::array<WindowedPeakHold, 2>& peakHolds, const Settings& s, double fs) noexcept
{
    const auto hold = s.holdMode || warmupCount < 16;
    float delayed[2] {};
    RingPass rp (ring, pool, 2, s.lookahead);

    for (int k = 0; k < 2; ++k)
    {
        const auto a = std::abs (pair[k]);
        delayed[k] = rp.readDelayed (k);
        const auto windowMax = rp.writeAndWindowMax (k, a);
        st.levels[(size_t) k] = (hold ? peakHolds[(size_t) k].push (a) : windowMax) / threshold;
    }

    linkPair (st.levels[0], st.levels[1], s.link);
    const BandCoefficients coefficients (st, &attackMs, &releaseMs, 1, fs);
    coefficients.apply (st.envelope[0], 0);
    coefficients.apply (st.envelope[1], 0);

    float crestSource[2] = { s.autoEnvMode == 0 ? pair[0] : delayed[0], s.autoEnvMode == 0 ? pair[1] : delayed[1] };
    linkPair (crestSource[0], crestSource[1], s.link);

    const auto autoTimes = s.autoAttack || s.autoRelease;
    for (int k = 0; k < 2; ++k)
    {
        trackCrest (st, k, crestSource[k], s.crestCoef, false);
        if (autoTimes)
            applyCrest (st, k, fs, attackMs, releaseMs, s);
        result.gains[(size_t) k] = channelGain (st, k, st.levels[(size_t) k]);
    }

    if (! s.holdMode && warmupCount < 16)
        ++warmupCount;
}
