// The ENHANCED limiter in the chain against a plain per-sample reference written from its
// equations: a brute-force lookahead maximum, the hold maximum with its hold count, the
// running average recomputed from its window, the stereo link, the rise-time envelopes and
// the lookahead delay, with no state shared with the engine.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"
#include "support/LimiterReference.h"

#include <gtest/gtest.h>

namespace
{
using namespace LimiterReference;

constexpr double fs = 48000.0;
constexpr int blockSize = 64;
constexpr int frames = 1200;

// Two tones with a loud burst, so the hold maximum, the running average and the release all
// take part; the channels differ so the link matters.
Input testInput()
{
    Input in { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    const auto twoPi = 2.0 * juce::MathConstants<double>::pi;
    for (int n = 0; n < frames; ++n)
    {
        const auto env = n < 300 ? 0.6f : (n < 420 ? 1.4f : (n < 800 ? 0.9f : 0.2f));
        in.l[(size_t) n] = env * (float) std::sin (twoPi * 330.0 * n / fs);
        in.r[(size_t) n] = env * 0.6f * (float) std::cos (twoPi * 2150.0 * n / fs) + 0.2f * (float) std::sin (twoPi * 97.0 * n / fs);
    }
    return in;
}

struct Case
{
    const char* name;
    bool multiband;
    bool holdMode; // "isYsraMaxFilter"
    bool scaledTimes; // "attackReleaseScaleNew"
    float link;
    float lookaheadMs, attackMs, releaseMs;
    float maxLength, holdMs, averageSize, averageWeight;
    float driveDb = 0.0f;
};

// The ENHANCED band thresholds sit far above the full-band one at drive 0, so the multiband
// cases use a much lower threshold to limit as much.
float thresholdDb (bool multiband) { return multiband ? -45.0f : -6.0f; }

void configure (EngineSettings& s, const Case& c)
{
    s.threshold.store (thresholdDb (c.multiband));
    s.typeLimiter1Slot1.store (3);
    s.tone.store (c.multiband);
    s.isYsraMaxFilter.store (c.holdMode);
    s.attackReleaseScaleNew.store (c.scaledTimes);
    s.frequency_response.store (0.8f);
    s.freq_attack_scale.store (0.6f);
    s.freq_release_scale.store (0.9f);
    s.ch_link.store (c.link);
    s.enhancedLookaheadL1S1.store (c.lookaheadMs);
    s.enhancedAttackL1S1.store (c.attackMs);
    s.enhancedReleaseL1S1.store (c.releaseMs);
    s.enhancedMaxFilterLengthL1S1.store (c.maxLength);
    s.enhancedMaxFilterHoldL1S1.store (c.holdMs);
    s.enhancedRunningAvgSizeL1S1.store (c.averageSize);
    s.enhancedRunningAvgWeightL1S1.store (c.averageWeight);
    s.drive.store (c.driveDb);
}

Input runChain (const Case& c, const Input& in)
{
    EngineSettings s;
    configure (s, c);
    return runFreshChain (s, in, fs, blockSize);
}

int samples (float ms) { return std::max (1, (int) (ms * (float) fs / 1000.0f + 0.5f)); }

/** Sum of the last n values (zeros before the first). */
double windowSum (const std::vector<float>& history, int n)
{
    double sum = 0.0;
    for (int j = 0; j < n && j < (int) history.size(); ++j)
        sum += history[history.size() - 1 - (size_t) j];
    return sum;
}

/** 10 %-90 % rise-time coefficient for a time in ms. */
double riseCoefficient (double ms) { return ms > 0.0 ? std::exp (-std::log (9.0) / (fs * ms / 1000.0)) : 0.0; }

/** Per-band attack and release with frequency-scaled times: band i scales by
    clamp(1 + f·k_i + b·f·m_i, 0.35, 1.65), applied to the times through the scale amounts. */
void bandTimes (const EngineSettings& s, const Case& c, int band, double& attackMs, double& releaseMs)
{
    attackMs = c.attackMs;
    releaseMs = c.releaseMs;
    if (! c.scaledTimes)
        return;
    static constexpr float k[4] = { -0.3f, -0.1f, 0.1f, 0.3f };
    static constexpr float m[4] = { -0.15f, -0.05f, 0.05f, 0.15f };
    const auto f = s.frequency_response.load(), b = s.tone_balance.load();
    const auto scale = std::clamp (1.0f + f * k[band] + b * f * m[band], 0.35f, 1.65f);
    attackMs = c.attackMs / std::max (0.1f, (scale - 1.0f) * s.freq_attack_scale.load() + 1.0f);
    releaseMs = c.releaseMs / std::max (0.1f, (scale - 1.0f) * s.freq_release_scale.load() + 1.0f);
}

/** One detector channel of the reference. */
struct ReferenceChannel
{
    std::vector<float> written; // detector ring writes
    std::vector<float> holdPushed; // hold-maximum ring writes
    std::vector<float> averaged; // running-average ring writes
    float held = 0.0f;
    int holdCount = 0;
    double envelope = 0.0;
};

/** One ENHANCED pass, the band pass (eight channels) or a full-band one (two), from the equations. */
struct ReferencePass
{
    const Case& c;
    const EngineSettings& s;
    bool multiband;
    int channels, lookahead, holdSamples, maxLength, averageSize;
    float weight;
    std::vector<ReferenceChannel> ch;

    ReferencePass (const Case& cs, const EngineSettings& settings, bool bands)
        : c (cs), s (settings), multiband (bands), channels (bands ? 8 : 2), lookahead (samples (cs.lookaheadMs)), holdSamples ((int) ((float) fs * cs.holdMs / 1000.0f + 0.5f)), maxLength ((int) cs.maxLength), averageSize ((int) cs.averageSize), weight (std::clamp (cs.averageWeight, 0.0f, 1.0f)), ch ((size_t) channels)
    {
    }

    void step (const std::array<float, 8>& x, const std::array<float, 8>& threshold, int n, float* g)
    {
        // Hold mode: the setting, or the first 16 samples after a clear.
        const auto hold = c.holdMode || n < 16;
        std::array<double, 8> level {};
        for (int k = 0; k < channels; ++k)
        {
            auto& r = ch[(size_t) k];
            const auto a = std::abs (x[(size_t) k]);
            float detector;
            if (! hold)
            {
                r.written.push_back (a);
                detector = windowMax (r.written, lookahead);
            }
            else
            {
                // In hold mode the multiband pass writes its detector ring only with scaled times.
                if (! multiband || c.scaledTimes)
                    r.written.push_back (a);
                r.holdPushed.push_back (a);
                const auto m = windowMax (r.holdPushed, maxLength);
                if (m > r.held)
                {
                    r.held = m;
                    r.holdCount = holdSamples;
                }
                else if (--r.holdCount < 1)
                    r.held = m;
                detector = r.held;
            }

            auto l = detector / threshold[(size_t) k];
            r.averaged.push_back (l);
            const auto average = windowSum (r.averaged, averageSize) / averageSize;
            level[(size_t) k] = std::max ((double) l, (1.0 - weight) * l + weight * average);
        }

        for (int b = 0; b < channels / 2; ++b)
        {
            auto& l = level[(size_t) (2 * b)];
            auto& r = level[(size_t) (2 * b + 1)];
            if (multiband)
            {
                const auto nl = std::max (l, c.link * r), nr = std::max (r, c.link * l);
                l = nl;
                r = nr;
            }
            else
            {
                const auto s1 = std::min (c.link, 1.0f);
                const auto m = std::max (std::max (l, 0.0), r);
                l = l * (1.0 - s1) + m * s1;
                r = r * (1.0 - s1) + m * s1;
            }
        }

        for (int k = 0; k < channels; ++k)
        {
            double attackMs = c.attackMs, releaseMs = c.releaseMs;
            if (multiband)
                bandTimes (s, c, k / 2, attackMs, releaseMs);
            auto& env = ch[(size_t) k].envelope;
            const auto lv = level[(size_t) k];
            const auto coef = env < lv ? riseCoefficient (attackMs) : riseCoefficient (releaseMs);
            env = (1.0 - coef) * lv + coef * env;
            g[k] = env > 1.0 ? (float) (1.0 / env) : 1.0f;
        }
    }
};

Input reference (const Case& c, const Input& in)
{
    EngineSettings s;
    configure (s, c);
    // From the equations: the threshold lowered by the drive, the output raised by it.
    const auto driveGain = std::pow (10.0, c.driveDb / 20.0);
    const auto thresholdGain = (float) std::pow (10.0, (thresholdDb (c.multiband) - c.driveDb) / 20.0);
    const auto lookahead = samples (c.lookaheadMs);
    // Multiband: a full-band pass over the same input caps the bands' combined gain. Every
    // mode: no delayed sample leaves above the threshold itself.
    const auto ceiling = (float) std::pow (10.0, thresholdDb (c.multiband) / 20.0);

    ReferencePass pass (c, s, c.multiband);
    ReferencePass fullBand (c, s, false);
    ReferenceBands bands { fs };

    Input out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    for (int n = 0; n < frames; ++n)
    {
        const float d[2] = { in.l[(size_t) n], in.r[(size_t) n] };
        std::array<float, 8> x {}, threshold {};
        if (c.multiband)
        {
            const auto frame = bands.next (d, thresholdGain, driveGain, 3, s);
            for (int k = 0; k < 8; ++k)
            {
                x[(size_t) k] = frame.bandSamples[(size_t) k];
                threshold[(size_t) k] = frame.thresholds[(size_t) (k / 2)];
            }
        }
        else
        {
            x = { d[0], d[1] };
            threshold = { thresholdGain, thresholdGain };
        }

        float g[8];
        pass.step (x, threshold, n, g);
        auto side = sideGains (g, n, c.multiband, s);
        if (c.multiband)
        {
            float guard[8];
            fullBand.step ({ d[0], d[1] }, { thresholdGain, thresholdGain }, n, guard);
            for (int k = 0; k < 2; ++k)
                side[(size_t) k] = std::min (side[(size_t) k], guard[k]);
        }
        for (int k = 0; k < 2; ++k)
        {
            const auto delayed = n >= lookahead ? std::abs ((k == 0 ? in.l : in.r)[(size_t) (n - lookahead)]) * (float) driveGain : 0.0f;
            if (delayed * side[(size_t) k] > ceiling)
                side[(size_t) k] = ceiling / delayed;
        }
        writeOutputFrame (out, in, n, lookahead, side, (float) driveGain);
    }
    return out;
}
} // namespace

TEST (EnhancedLimiterReference, EngineMatchesThePlainReferenceSampleForSample)
{
    const Case cases[] = {
        // name, multiband, hold, scaled, link, lookahead, attack, release, max length, hold ms, average size, weight
        { "full band, defaults", false, false, false, 0.0f, 0.62f, 0.3f, 18.0f, 40.0f, 0.3f, 30.0f, 0.45f },
        { "full band, hold maximum, link, weight above 1", false, true, false, 0.7f, 2.0f, 0.5f, 12.0f, 17.0f, 1.0f, 9.0f, 1.3f },
        { "multiband, link", true, false, false, 0.5f, 1.0f, 0.2f, 25.0f, 40.0f, 0.3f, 64.0f, 0.8f },
        { "multiband, hold maximum, scaled times", true, true, true, 1.0f, 0.62f, 0.3f, 18.0f, 23.0f, 0.8f, 5.0f, 0.3f },
        { "multiband, plain, scaled times", true, false, true, 0.0f, 3.0f, 1.5f, 40.0f, 40.0f, 0.3f, 1.0f, 0.0f },
        { "full band driven 6 dB", false, false, false, 0.0f, 0.62f, 0.3f, 18.0f, 40.0f, 0.3f, 30.0f, 0.45f, 6.0f },
        { "multiband driven 9 dB, link", true, false, false, 0.5f, 1.0f, 0.2f, 25.0f, 40.0f, 0.3f, 64.0f, 0.8f, 9.0f },
    };

    const auto in = testInput();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto engine = runChain (c, in);
        const auto expected = reference (c, in);

        const auto lookahead = samples (c.lookaheadMs);
        expectSampleForSample (engine, expected, in, lookahead, 0.9f * std::pow (10.0f, c.driveDb / 20.0f));
    }
}

// Guards the order of the running average against the level: an average below the current
// level must never lower it, and a weight above 1 acts as 1.
TEST (EnhancedLimiterReference, RunningAverageOnlyRaisesTheLevel)
{
    const auto in = testInput();
    Case plain { "full band, no average", false, false, false, 0.0f, 0.62f, 0.3f, 18.0f, 40.0f, 0.3f, 1.0f, 0.0f };
    Case averaged = plain;
    averaged.averageSize = 200.0f;
    averaged.averageWeight = 1.0f;
    Case overWeighted = averaged;
    overWeighted.averageWeight = 3.0f;

    const auto a = runChain (plain, in), b = runChain (averaged, in), c = runChain (overWeighted, in);
    int lowered = 0;
    for (int n = 0; n < frames; ++n)
    {
        // A raised level can only lower the gain, never raise it.
        EXPECT_LE (std::abs (b.l[(size_t) n]), std::abs (a.l[(size_t) n]) + 1.0e-6f) << "frame " << n;
        EXPECT_EQ (b.l[(size_t) n], c.l[(size_t) n]) << "frame " << n;
        if (std::abs (b.l[(size_t) n]) < std::abs (a.l[(size_t) n]) - 1.0e-4f)
            ++lowered;
    }
    // After the burst the average lies above the quieter level, so it does act.
    EXPECT_GT (lowered, 0);
}

// Guards the passes' kept filter pointers: after the pool is discarded and made again (as a
// new preparation does), the passes must find the new filters, not run on the freed ones.
TEST (EnhancedLimiterReference, PreparingAgainAfterThePoolWasDiscardedMatchesAFreshChain)
{
    const auto in = testInput();
    for (const auto multiband : { false, true })
    {
        SCOPED_TRACE (multiband ? "multiband" : "full band");
        const Case c { "", multiband, false, false, 0.3f, 0.62f, 0.3f, 18.0f, 40.0f, 0.3f, 30.0f, 0.45f };

        LimiterEngine engine;
        LimiterChain chain (engine);
        EngineSettings s;
        configure (s, c);
        chain.prepare (fs, blockSize, 2, s);
        juce::AudioBuffer<float> block (2, blockSize), copy (2, blockSize);
        const auto run = [&] (LimiterChain& target)
        {
            std::vector<float> out;
            for (int start = 0; start + blockSize <= frames; start += blockSize)
            {
                block.copyFrom (0, 0, in.l.data() + start, blockSize);
                block.copyFrom (1, 0, in.r.data() + start, blockSize);
                copy.makeCopyOf (block, true);
                target.process (block, copy, s, 0.0f);
                out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
                out.insert (out.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
            }
            return out;
        };
        run (chain);

        engine.slidingMaxPool.discardAll();
        // Filters at the detector window holding a loud history take the freed storage, so a
        // pass still holding the old pointers would limit hard instead of matching.
        std::vector<std::vector<SlidingMaxFilter>> takeFreedStorage;
        takeFreedStorage.reserve (32);
        for (int i = 0; i < 16; ++i)
        {
            for (const auto count : { 2, 8 })
            {
                for (auto& f : takeFreedStorage.emplace_back ((size_t) count))
                {
                    f.prepare (samples (c.lookaheadMs));
                    for (int j = 0; j < 64; ++j)
                        f.process (10.0f);
                }
            }
        }
        chain.prepare (96000.0, blockSize, 2, s);
        chain.prepare (fs, blockSize, 2, s);
        const auto again = run (chain);

        LimiterEngine freshEngine;
        LimiterChain fresh (freshEngine);
        fresh.prepare (fs, blockSize, 2, s);
        const auto expected = run (fresh);

        ASSERT_EQ (again.size(), expected.size());
        for (size_t i = 0; i < again.size(); ++i)
            ASSERT_EQ (again[i], expected[i]) << "sample " << i;
    }
}
