// The limiter chain against plain per-sample references written from the limiter equations:
// a lookahead delay line, a brute-force window maximum, the one-pole envelopes and the
// band combination, computed with no state shared with the engine.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"
#include "support/LimiterReference.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
using namespace LimiterReference;

constexpr double fs = 48000.0;
constexpr int blockSize = 64;
constexpr int frames = 900;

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
    EngineSettings s;
    configure (s, type, multiband);
    return runFreshChain (s, in, fs, blockSize);
}

int samples (float ms) { return std::max (1, (int) (ms * (float) fs / 1000.0f + 0.5f)); }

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

Input reference (int type, bool multiband, const Input& in)
{
    EngineSettings s;
    configure (s, type, multiband);
    const auto thresholdGain = GainMath::dbToGain (thresholdDb (multiband));
    const auto lookahead = type == 0 ? samples (s.lookaheadLimiter1Slot1.load()) : samples (s.lookaheadSimpleLimiter1Slot1.load());
    const auto channels = multiband ? 8 : 2;

    std::vector<std::vector<float>> written ((size_t) channels);
    std::vector<ReferencePeakHold> holds ((size_t) channels);
    std::vector<float> env ((size_t) channels, 0.0f);
    std::vector<double> reduction ((size_t) channels, 0.0);
    ReferenceBands bands { fs, blockSize };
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

        writeOutputFrame (out, in, n, lookahead, g, multiband, s);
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
        expectSampleForSample (engine, expected, in, lookahead, 0.9f);
    }
}
