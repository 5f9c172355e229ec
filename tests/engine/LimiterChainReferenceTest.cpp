// The limiter chain against plain per-sample references written from the limiter equations:
// a lookahead delay line, a brute-force window maximum, the one-pole envelopes and the
// band combination, computed with no state shared with the engine.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 64;
constexpr int frames = 900;

struct Input
{
    std::vector<float> l, r;
};

Input testInput()
{
    Input in { std::vector<float> (frames), std::vector<float> (frames) };
    for (int n = 0; n < frames; ++n)
    {
        const auto env = n < 450 ? 1.0f : 0.25f;
        in.l[(size_t) n] = env * 0.95f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * n / fs);
        in.r[(size_t) n] = env * 0.7f * (float) std::cos (2.0 * juce::MathConstants<double>::pi * 1250.0 * n / fs);
    }
    return in;
}

// The band thresholds sit well above the full-band one at drive 0, so the multiband cases
// use a lower threshold to limit as much.
float thresholdDb (bool multiband) { return multiband ? -20.0f : -6.0f; }

void configure (EngineSettings& s, int type, bool multiband)
{
    s.threshold.store (thresholdDb (multiband));
    s.typeLimiter1Slot1.store (type);
    s.tone.store (multiband);
}

Input runChain (int type, bool multiband, const Input& in)
{
    LimiterEngine engine;
    LimiterChain chain (engine);
    EngineSettings s;
    configure (s, type, multiband);
    chain.prepare (fs, blockSize, 2, s);

    Input out { std::vector<float> (frames), std::vector<float> (frames) };
    juce::AudioBuffer<float> block (2, blockSize), copy (2, blockSize);
    for (int start = 0; start < frames; start += blockSize)
    {
        const auto n = std::min (blockSize, frames - start);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, in.l.data() + start, n);
        block.copyFrom (1, 0, in.r.data() + start, n);
        copy.makeCopyOf (block, true);
        chain.process (block, copy, s, 0.0f);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.l.begin() + start);
        std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.r.begin() + start);
    }
    return out;
}

int samples (float ms) { return std::max (1, (int) (ms * (float) fs / 1000.0f + 0.5f)); }

/** Largest of the last n values (zeros before the first). */
float windowMax (const std::vector<float>& history, int n)
{
    float m = 0.0f;
    for (int j = 0; j < n && j < (int) history.size(); ++j)
        m = std::max (m, history[history.size() - 1 - (size_t) j]);
    return m;
}

/** A windowed maximum whose new peaks are held for `hold` pushes. */
struct ReferencePeakHold
{
    int window = 64, hold = 48;
    std::vector<float> pushed;
    float held = 0.0f;
    int counter = 0;

    float push (float x)
    {
        pushed.push_back (std::abs (x));
        const auto m = windowMax (pushed, window);
        if (m > held)
        {
            held = m;
            counter = hold;
            return held;
        }
        const auto before = counter;
        if (counter > 0)
            --counter;
        if (before < 2)
            held = m;
        return held;
    }
};

float envelopeStep (float& env, float level, float attackCoef, float releaseCoef)
{
    env = level + (env - level) * (level > env ? attackCoef : releaseCoef);
    return (! std::isfinite (env) || env <= 1.0f) ? 1.0f : 1.0f / env;
}

float timeConstant (float ms) { return (float) std::exp (-1.0 / (ms * 0.001 * fs)); }
double riseTime (double seconds) { return seconds > 0.0 ? std::exp (-std::log (9.0) / (seconds * fs)) : 0.0; }

double simpleReduction (double levelDb, double thresholdDb, double knee)
{
    const auto over = levelDb - thresholdDb;
    auto y = 2.0 * over > knee ? thresholdDb : levelDb;
    if (knee != 0.0 && 2.0 * std::abs (over) <= knee)
        y = levelDb - (over + knee / 2.0) * (over + knee / 2.0) / (2.0 * knee);
    return y - levelDb;
}

double simpleSmooth (double& s, double r, double attack, double release)
{
    const auto a = s < r ? release : attack;
    s = (1.0 - a) * r + a * s;
    return s;
}

double levelDb (float v) { return 20.0 * std::log10 (std::max ((double) std::abs (v), std::ldexp (1.0, -52))); }

/** Band combination: the minimum for the first three multiband samples, then the weighted sum. */
float combine (const float g[4], int sampleIndex, const EngineSettings& s)
{
    if (sampleIndex < 3)
    {
        float m = 1.0f;
        for (int b = 0; b < 4; ++b)
            m = std::min (m, std::isfinite (g[b]) ? std::clamp (g[b], 0.0f, 1.0f) : 1.0f);
        return m;
    }
    const auto tb = s.tone_balance.load(), fr = s.frequency_response.load(), power = s.reconstruction_freq_power.load();
    float w[4], sum = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const auto base = (1.0f + tb) + ((1.0f - tb) - (1.0f + tb)) * (float) i / 3.0f;
        const auto tilt = std::max (0.01f, 1.0f - fr * power * (float) i / 3.0f);
        w[i] = base * tilt;
        sum += w[i];
    }
    float result = 0.0f;
    for (int i = 0; i < 4; ++i)
        result += w[i] / sum * std::clamp (g[i], 0.0f, 1.0f);
    return result;
}

/** The per-sample frames of an independent gain computer fed the same input. */
struct ReferenceBands
{
    std::array<MultibandCrossover, 4> crossovers;
    juce::AudioBuffer<float> input { 2, 1 };
    BandBuffers bands;
    std::unique_ptr<GainComputer> gc;

    ReferenceBands()
    {
        for (auto& b : bands.bands)
            b.setSize (2, 1);
        for (auto& c : crossovers)
        {
            c.prepare (fs, blockSize);
            c.setFrequencies (160.0f, 800.0f, 4000.0f);
            c.raiseCoefficientsDirty();
            c.raiseStatesDirty();
        }
        gc = std::make_unique<GainComputer> (crossovers, input, bands);
    }
};

Input reference (int type, bool multiband, const Input& in)
{
    EngineSettings s;
    configure (s, type, multiband);
    const auto headroom = GainMath::dbToGain (-0.1f);
    const auto thresholdGain = GainMath::dbToGain (thresholdDb (multiband));
    const auto lookahead = type == 0 ? samples (s.lookaheadLimiter1Slot1.load()) : samples (s.lookaheadSimpleLimiter1Slot1.load());
    const auto channels = multiband ? 8 : 2;

    std::vector<std::vector<float>> written ((size_t) channels);
    std::vector<ReferencePeakHold> holds ((size_t) channels);
    std::vector<float> env ((size_t) channels, 0.0f);
    std::vector<double> reduction ((size_t) channels, 0.0);
    ReferenceBands bands;
    int warmup = 0;

    Input out { std::vector<float> (frames), std::vector<float> (frames) };
    for (int n = 0; n < frames; ++n)
    {
        const float d[2] = { in.l[(size_t) n], in.r[(size_t) n] };
        std::array<float, 8> x {}, threshold {};
        std::array<float, 4> bandThresholds {};
        if (multiband)
        {
            GainComputerFrame frame;
            bands.gc->prepareGainComputer (frame, d, thresholdGain, 1.0f, s.tone_balance.load(), type, false, 0.0f, s);
            for (int k = 0; k < 8; ++k)
            {
                x[(size_t) k] = frame.bandSamples[(size_t) k];
                threshold[(size_t) k] = bands.gc->getBandThresholds()[(size_t) (k / 2)];
            }
            bandThresholds = bands.gc->getBandThresholds();
        }
        else
        {
            x = { d[0], d[1] };
            threshold = { thresholdGain, thresholdGain };
        }

        float g[8];
        if (type == 0)
        {
            const auto hold = warmup < 16;
            for (int k = 0; k < channels; ++k)
            {
                const auto a = std::abs (x[(size_t) k]);
                float level;
                if (hold && multiband)
                    level = holds[(size_t) (k % 2)].push (a); // no ring write in this mode
                else
                {
                    written[(size_t) k].push_back (a);
                    level = hold ? holds[(size_t) k].push (a) : windowMax (written[(size_t) k], lookahead);
                }
                g[k] = envelopeStep (env[(size_t) k], level / threshold[(size_t) k], timeConstant (s.attackLimiter1Slot1.load()),
                    timeConstant (s.releaseLimiter1Slot1.load()));
            }
            if (warmup < 16)
                ++warmup;
        }
        else
        {
            const auto attack = riseTime (s.attackSimpleLimiter1Slot1.load() / 1000.0);
            const auto release = riseTime (s.releaseSimpleLimiter1Slot1.load() / 1000.0);
            for (int k = 0; k < channels; ++k)
            {
                // The detector reads the magnitudes of the lookahead + 1 newest samples.
                written[(size_t) k].push_back (std::abs (x[(size_t) k]));
                const auto peak = windowMax (written[(size_t) k], lookahead + 1);
                const auto thresholdDb = multiband ? GainMath::gainToDb (bandThresholds[(size_t) (k / 2)]) : 20.0 * std::log10 (thresholdGain);
                const auto r = simpleReduction (levelDb (peak), thresholdDb, s.kneeWidthSimpleLimiter1Slot1.load());
                g[k] = (float) std::pow (10.0, simpleSmooth (reduction[(size_t) k], r, attack, release) / 20.0);
            }
        }

        float side[2];
        for (int c = 0; c < 2; ++c)
        {
            if (multiband)
            {
                const float bandGains[4] = { g[c], g[2 + c], g[4 + c], g[6 + c] };
                side[c] = combine (bandGains, n, s);
            }
            else
                side[c] = g[c];
        }

        const auto delayed = n - lookahead;
        out.l[(size_t) n] = delayed >= 0 ? in.l[(size_t) delayed] * side[0] * headroom : 0.0f;
        out.r[(size_t) n] = delayed >= 0 ? in.r[(size_t) delayed] * side[1] * headroom : 0.0f;
    }
    return out;
}
} // namespace

TEST (LimiterChainReference, EngineMatchesThePlainReferenceSampleForSample)
{
    struct Case
    {
        const char* name;
        int type;
        bool multiband;
    };
    const Case cases[] = {
        { "YSRA PASS1 full band", 0, false },
        { "SIMPLE full band", 1, false },
        { "YSRA PASS1 multiband", 0, true },
        { "SIMPLE multiband", 1, true },
    };

    const auto in = testInput();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto engine = runChain (c.type, c.multiband, in);
        const auto expected = reference (c.type, c.multiband, in);

        const auto lookahead = c.type == 0 ? 33 : 14;
        const auto headroom = GainMath::dbToGain (-0.1f);
        float smallestGain = 1.0f;
        for (int n = 0; n < frames; ++n)
        {
            for (const auto& [got, want] : { std::pair { engine.l[(size_t) n], expected.l[(size_t) n] },
                     std::pair { engine.r[(size_t) n], expected.r[(size_t) n] } })
                ASSERT_NEAR (got, want, 2.0e-5f + 2.0e-5f * std::abs (want)) << "frame " << n;

            const auto dry = n >= lookahead ? in.l[(size_t) (n - lookahead)] * headroom : 0.0f;
            if (std::abs (dry) > 0.3f)
                smallestGain = std::min (smallestGain, engine.l[(size_t) n] / dry);
        }
        // The input lies well above the thresholds, so the comparison covers real limiting.
        EXPECT_LT (smallestGain, 0.9f);
    }
}
