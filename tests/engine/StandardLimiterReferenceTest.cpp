// The STANDARD limiter (type 2) in the chain against a plain per-sample reference written from
// its equations: a lookahead delay line, a brute-force window maximum, the crest trackers and
// automatic times, the one-pole envelope, the second-order smoother and the band combination,
// with no state shared with the engine. Also the pass's smoother guards, set up by hand.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"
#include "support/LimiterReference.h"

#include <gtest/gtest.h>

namespace
{
using namespace LimiterReference;

constexpr double fs = 48000.0;
constexpr int blockSize = 64;
constexpr int frames = 2400;

// Loud tones with a sharp onset, a quiet stretch and a second burst, so the limiter attacks,
// releases and the crest factor moves.
Input testInput()
{
    Input in { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    const auto twoPi = 2.0 * juce::MathConstants<double>::pi;
    for (int n = 0; n < frames; ++n)
    {
        const auto env = n < 900 ? 1.0f : (n < 1500 ? 0.1f : 0.8f);
        const auto t = n / fs;
        in.l[(size_t) n] = env * (0.8f * (float) std::sin (twoPi * 440.0 * t) + 0.3f * (float) std::sin (twoPi * 5300.0 * t));
        in.r[(size_t) n] = env * (0.6f * (float) std::cos (twoPi * 1250.0 * t) + 0.4f * (float) std::sin (twoPi * 90.0 * t));
    }
    return in;
}

struct Case
{
    const char* name;
    bool multiband;
    bool autoTimes; // automatic attack and release
    int autoEnvMode; // 0 signed samples, 1 delayed magnitudes
    float link;
    float driveDb = 0.0f;
};

// The band thresholds sit well above the full-band one at drive 0, so the multiband cases
// use a lower threshold to limit as much.
float thresholdDb (bool multiband) { return multiband ? -36.0f : -6.0f; }

void configure (EngineSettings& s, const Case& c)
{
    s.typeLimiter1Slot1.store (2);
    s.threshold.store (thresholdDb (c.multiband));
    s.tone.store (c.multiband);
    s.standardAutoEnvEnabledL1S1.store (c.autoTimes);
    s.standardAutoReleaseEnabledL1S1.store (c.autoTimes);
    s.standardAutoEnvModeL1S1.store (c.autoEnvMode);
    s.ch_link.store (c.link);
    s.drive.store (c.driveDb);
}

Input runChain (const Case& c, const Input& in)
{
    EngineSettings s;
    configure (s, c);
    return runFreshChain (s, in, fs, blockSize);
}

bool finiteNonNegative (float v) { return std::isfinite (v) && v >= 0.0f; }

float timeCoefficient (float ms) { return (float) std::exp (-1.0 / ((double) ms * 0.001 * fs)); }

/** The low-pass every channel's envelope goes through. */
struct ReferenceSmoother
{
    float b0, b1, b2, a1, a2;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    explicit ReferenceSmoother (float smoothAmount)
    {
        const auto f = smoothAmount < 0.005f ? 15000.0f : (1.0f - std::pow (smoothAmount, 0.2f)) * 5000.0f + 20.0f;
        const auto w = 2.0f * 3.14159265358979f * f / (float) fs;
        const auto c = std::cos (w);
        const auto s = std::sin (w) / 1.414f;
        const auto h = 1.0f + s;
        b0 = b2 = (1.0f - c) / (2.0f * h);
        b1 = (1.0f - c) / h;
        a1 = -2.0f * c / h;
        a2 = (1.0f - s) / h;
    }

    /** The gain for one envelope value: 1 up to an output of 1, else its reciprocal. */
    float gain (float envelope)
    {
        const auto in = finiteNonNegative (envelope) ? envelope : 0.0f;
        const auto y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        return y > 1.0f ? 1.0f / y : 1.0f;
    }
};

void linkPair (float& l, float& r, float s)
{
    if (s > 0.0f)
    {
        const auto nl = std::max (l, s * r);
        const auto nr = std::max (r, s * l);
        l = nl;
        r = nr;
    }
}

/** One STANDARD pass over `channels` detector channels, from the equations. */
struct ReferencePass
{
    const Case& c;
    int channels, lookahead;
    float attackMs, releaseMs, crestCoef;
    std::vector<std::vector<float>> written;
    std::vector<ReferencePeakHold> holds;
    std::vector<ReferenceSmoother> smoothers;
    std::vector<float> env, peakSquared, meanSquared;
    int warmup = 0;

    ReferencePass (const Case& cs, const EngineSettings& s, int numChannels, int lookaheadSamples)
        : c (cs), channels (numChannels), lookahead (lookaheadSamples), attackMs (s.standardAttackL1S1.load()), releaseMs (s.standardReleaseL1S1.load()), crestCoef ((float) std::exp (-1000.0 / (fs * s.standardAutoEnvTransL1S1.load()))), written ((size_t) numChannels),
          // The stage configuration gives the STANDARD peak holds the buffer-length and hold settings.
          holds ((size_t) numChannels, ReferencePeakHold { (int) s.ysraMaxFilterBufferLength.load(), (int) s.ysraMaxFilterHoldSamples.load(), {} }),
          smoothers ((size_t) numChannels, ReferenceSmoother (s.standardSmoothAmountL1S1.load())), env ((size_t) numChannels, 0.0f), peakSquared ((size_t) numChannels, 0.0f), meanSquared ((size_t) numChannels, 0.0f)
    {
    }

    void step (const std::array<float, 8>& x, const std::array<float, 8>& threshold, float* g)
    {
        // Detector: the window maximum (the peak hold during the first 16 samples) over the
        // threshold, and the magnitude written `lookahead` samples ago.
        std::array<float, 8> level {}, delayed {};
        for (int k = 0; k < channels; ++k)
        {
            auto& history = written[(size_t) k];
            delayed[(size_t) k] = (int) history.size() >= lookahead ? history[history.size() - (size_t) lookahead] : 0.0f;
            const auto a = std::abs (x[(size_t) k]);
            history.push_back (a);
            const auto detected = warmup < 16 ? holds[(size_t) k].push (a) : windowMax (history, lookahead);
            level[(size_t) k] = detected / threshold[(size_t) k];
        }
        if (warmup < 16)
            ++warmup;

        std::array<float, 8> crestSource {};
        for (int k = 0; k < channels; k += 2)
        {
            linkPair (level[(size_t) k], level[(size_t) k + 1], c.link);
            for (int j = k; j < k + 2; ++j)
                crestSource[(size_t) j] = c.autoEnvMode == 0 ? x[(size_t) j] : delayed[(size_t) j];
            linkPair (crestSource[(size_t) k], crestSource[(size_t) k + 1], c.link);
        }

        for (int k = 0; k < channels; ++k)
        {
            const auto q = crestSource[(size_t) k] * crestSource[(size_t) k];
            peakSquared[(size_t) k] = std::max (q, crestCoef * peakSquared[(size_t) k] + (1.0f - crestCoef) * q);
            meanSquared[(size_t) k] = crestCoef * meanSquared[(size_t) k] + (1.0f - crestCoef) * q;

            auto attack = timeCoefficient (attackMs), release = timeCoefficient (releaseMs);
            if (c.autoTimes)
            {
                const auto crest = meanSquared[(size_t) k] > 0.0f ? std::sqrt (peakSquared[(size_t) k] / meanSquared[(size_t) k]) : 1.0f;
                const auto autoAttack = 2.0f * attackMs / crest;
                const auto autoRelease = 2.0f * releaseMs / crest - autoAttack;
                attack = timeCoefficient (std::max (0.05f, autoAttack));
                release = timeCoefficient (std::max (0.05f, autoRelease));
            }

            auto& e = env[(size_t) k];
            const auto l = level[(size_t) k];
            e = l + (e - l) * (l > e ? attack : release);
            g[k] = smoothers[(size_t) k].gain (e);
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
    const auto lookahead = std::max (1, (int) (s.standardLookaheadL1S1.load() * (float) fs / 1000.0f + 0.5f));
    // No delayed sample leaves above the threshold itself.
    const auto ceiling = (float) std::pow (10.0, thresholdDb (c.multiband) / 20.0);

    ReferencePass pass (c, s, c.multiband ? 8 : 2, lookahead);
    // Multiband: the full-band pass over the same input caps the bands' combined gain.
    ReferencePass fullBand (c, s, 2, lookahead);
    ReferenceBands bands { fs };

    Input out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    for (int n = 0; n < frames; ++n)
    {
        const float d[2] = { in.l[(size_t) n], in.r[(size_t) n] };
        std::array<float, 8> x {}, threshold {};
        if (c.multiband)
        {
            const auto frame = bands.next (d, thresholdGain, driveGain, 2, s);
            for (int k = 0; k < 8; ++k)
            {
                x[(size_t) k] = frame.bandSamples[(size_t) k];
                const auto t = frame.thresholds[(size_t) (k / 2)];
                threshold[(size_t) k] = (std::isfinite (t) && t > 1.0e-6f) ? t : 1.0e-6f;
            }
        }
        else
        {
            x = { d[0], d[1] };
            threshold = { thresholdGain, thresholdGain };
        }

        float g[8];
        pass.step (x, threshold, g);
        auto side = sideGains (g, n, c.multiband, s);
        if (c.multiband)
        {
            float guard[8];
            fullBand.step ({ d[0], d[1] }, { thresholdGain, thresholdGain }, guard);
            side[0] = std::min (side[0], guard[0]);
            side[1] = std::min (side[1], guard[1]);
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto delayed = n >= lookahead ? std::abs ((ch == 0 ? in.l : in.r)[(size_t) (n - lookahead)]) * (float) driveGain : 0.0f;
            if (delayed * side[(size_t) ch] > ceiling)
                side[(size_t) ch] = ceiling / delayed;
        }
        writeOutputFrame (out, in, n, lookahead, side, (float) driveGain);
    }
    return out;
}

/** A detector ring and its sliding maxima for driving a pass directly. */
struct DirectPass
{
    LimiterEngine::DetectorRing ring;
    SlidingMaxFilterPool pool;
    StandardLimiter::State state;
    int warmup = 16;

    explicit DirectPass (int channels)
    {
        ring.buffer.setSize (channels, 256);
        ring.buffer.clear();
        pool.setLengths (ring.owner(), channels, 256);
        StandardLimiter::configureSmoothers (state, nullptr, fs, StandardLimiter::smootherCutoffHz (0.5f), 64, 48, 8);
        for (int k = 0; k < 8; ++k)
            StandardLimiter::setChannelCoefficients (state, k, fs, 0.16f, 9.0f);
    }
};
} // namespace

TEST (StandardLimiterReference, EngineMatchesThePlainReferenceSampleForSample)
{
    const Case cases[] = {
        { "full band", false, false, 1, 0.0f },
        { "full band, automatic times from the signed samples, link 0.5", false, true, 0, 0.5f },
        { "multiband", true, false, 1, 0.0f },
        { "multiband, automatic times from the delayed magnitudes, link 1", true, true, 1, 1.0f },
        { "full band driven 6 dB", false, false, 1, 0.0f, 6.0f },
        { "multiband driven 9 dB, automatic times", true, true, 0, 0.3f, 9.0f },
    };

    const auto in = testInput();
    const auto lookahead = 58; // 1.2 ms at 48 kHz
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto engine = runChain (c, in);
        const auto expected = reference (c, in);

        expectSampleForSample (engine, expected, in, lookahead, 0.8f * std::pow (10.0f, c.driveDb / 20.0f));
    }
}

TEST (StandardLimiter, SmootherOutputThatIsNotFiniteOrNegativeGivesUnityGain)
{
    // Channels 1 (full band) and 5 (multiband) get a smoother state that makes their output
    // NaN or negative; their neighbours must carry on untouched.
    for (const auto multiband : { false, true })
    {
        SCOPED_TRACE (multiband ? "multiband" : "full band");
        const auto channels = multiband ? 8 : 2;
        const auto nanChannel = 1, negativeChannel = multiband ? 5 : 0;

        for (const auto negative : { false, true })
        {
            SCOPED_TRACE (negative ? "negative output" : "NaN output");
            DirectPass pass (channels);
            auto& f = pass.state.smoothers;
            const auto k = (size_t) (negative ? negativeChannel : nanChannel);
            // a1 is about -2, so a large negative y1 drives the output below 0.
            f.y1[k] = negative ? -50.0f : std::numeric_limits<float>::quiet_NaN();
            const auto coefficientB0 = f.b0[k], coefficientA2 = f.a2[k];
            const auto healthy = (size_t) (k == 0 ? 1 : 0);
            const auto healthyB0 = f.b0[healthy];

            LimiterStageResult result;
            StandardLimiter::Settings s;
            s.lookahead = 4;
            if (multiband)
            {
                GainComputerFrame frame;
                frame.bandSamples.fill (3.0f);
                const std::array<float, 4> thresholds { 1.0f, 1.0f, 1.0f, 1.0f };
                StageTimings timings;
                timings.attackMs.fill (0.16f);
                timings.releaseMs.fill (9.0f);
                std::array<WindowedPeakHold, 8> holds;
                StandardLimiter::processLimiter1Type2 (result, frame, thresholds, pass.ring, pass.pool, pass.state, pass.warmup,
                    timings, false, holds, s, fs);
            }
            else
            {
                const float pair[2] = { 3.0f, 3.0f };
                std::array<WindowedPeakHold, 2> holds;
                StandardLimiter::processFullBandType2 (result, pair, 1.0f, 0.16f, 9.0f, pass.ring, pass.pool, pass.state, pass.warmup,
                    holds, s, fs);
            }

            EXPECT_EQ (result.gains[k], 1.0f);
            EXPECT_EQ (f.x1[k], 0.0f);
            EXPECT_EQ (f.x2[k], 0.0f);
            EXPECT_EQ (f.y1[k], 0.0f);
            EXPECT_EQ (f.y2[k], 0.0f);
            // Either clears the state values only: the coefficients stay, so the stage limits on.
            EXPECT_EQ (f.b0[k], coefficientB0);
            EXPECT_EQ (f.a2[k], coefficientA2);

            // The neighbour was fed the same level and keeps its record.
            EXPECT_EQ (f.b0[healthy], healthyB0);
            EXPECT_GT (f.y1[healthy], 0.0f);
            EXPECT_TRUE (std::isfinite (pass.state.envelope[healthy]));
        }
    }
}

TEST (StandardLimiter, AutomaticTimesFollowTheCrestFactor)
{
    // A silent pair leaves the crest trackers to decay: peak² and mean² both scale by the
    // crest coefficient, so the crest factor is that of the values set below.
    struct AutoCase
    {
        const char* name;
        float peakSquared, meanSquared, attackMs, releaseMs;
        float expectedAttackMs, expectedReleaseMs; // ≤ 0: the set time's coefficient stays
    };
    const auto crest = std::sqrt (2.0f);
    const AutoCase cases[] = {
        { "silence since the reset: crest 1", 0.0f, 0.0f, 0.5f, 9.0f, 1.0f, 17.0f },
        { "crest 0 keeps the set times", 0.0f, 1.0f, 0.5f, 9.0f, -1.0f, -1.0f },
        { "steady sine: crest about 1.41", 2.0f, 1.0f, 0.5f, 9.0f, 1.0f / crest, 18.0f / crest - 1.0f / crest },
        { "automatic times below 0.05 ms are raised", 0.0f, 0.0f, 0.01f, 0.03f, 0.05f, 0.05f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DirectPass pass (2);
        pass.state.peakSquared[0] = c.peakSquared;
        pass.state.meanSquared[0] = c.meanSquared;

        StandardLimiter::Settings s;
        s.autoAttack = s.autoRelease = true;
        s.autoEnvMode = 0;
        s.crestCoef = 0.99f;
        LimiterStageResult result;
        const float silence[2] = { 0.0f, 0.0f };
        std::array<WindowedPeakHold, 2> holds;
        StandardLimiter::processFullBandType2 (result, silence, 1.0f, c.attackMs, c.releaseMs, pass.ring, pass.pool, pass.state,
            pass.warmup, holds, s, fs);

        const auto attackMs = c.expectedAttackMs > 0.0f ? c.expectedAttackMs : c.attackMs;
        const auto releaseMs = c.expectedReleaseMs > 0.0f ? c.expectedReleaseMs : c.releaseMs;
        EXPECT_NEAR (pass.state.attackCoef[0], timeCoefficient (attackMs), 1.0e-6f);
        EXPECT_NEAR (pass.state.releaseCoef[0], timeCoefficient (releaseMs), 1.0e-6f);
        EXPECT_EQ (result.gains[0], 1.0f); // silence is never limited
    }
}
