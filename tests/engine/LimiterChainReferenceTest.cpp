// The limiter chain against plain per-sample references written from the limiter equations:
// a lookahead delay line, a brute-force window maximum, the one-pole envelopes, the band split
// and band thresholds and the band combination, computed with no state shared with the engine.
#include "engine/LimiterChain.h"
#include "support/LimiterReference.h"

#include <gtest/gtest.h>

namespace
{
using namespace LimiterReference;

// The signal is 900 frames long, which is 14 blocks of 64 and 4 frames more, so it does not end on
// a block boundary.
constexpr double fs = 48000.0;
constexpr int blockSize = 64;
constexpr int frames = 900;

// Two sines of different level and frequency, so that a mix-up of the channels would show. The
// level falls to a quarter at frame 450, which leaves the second half of the run for the envelopes
// to release.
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

// The type picks limiter 1: 0 takes the YSRA PASS1 path in reference(), any other value the SIMPLE
// one. The defaulted fields let the short cases give a name, a type and the multiband switch
// alone.
struct Case
{
    const char* name;
    int type;
    bool multiband;
    float driveDb = 0.0f;
    int method = 1; // "reconstruction_method"
    float power = 1.0f; // "reconstruction_freq_power"
    bool limiter2 = false; // YSRA PASS1 at limiter2ThresholdDb
    float limiter2ThresholdDb = 0.0f;
    float multibandThresholdDb = -20.0f;
};

// The band thresholds sit well above the full-band one at drive 0, so the multiband cases
// use a lower threshold to limit as much.
float thresholdDb (const Case& c) { return c.multiband ? c.multibandThresholdDb : -6.0f; }

// Decibels to amplitude: -6 dB gives about 0.501, and -20 dB gives 0.1.
double gainOf (double db) { return std::pow (10.0, db / 20.0); }

// Both runChain and reference fill their settings here, so the values a case leaves alone
// (lookaheads, attack, release, knee) are the same defaults on both sides. Limiter 2 is fixed at
// type 0 because the reference models it with YsraPass.
void configure (EngineSettings& s, const Case& c)
{
    s.threshold.store (thresholdDb (c));
    s.typeLimiter1Slot1.store (c.type);
    s.tone.store (c.multiband);
    s.drive.store (c.driveDb);
    s.reconstruction_method.store (c.method);
    s.reconstruction_freq_power.store (c.power);
    s.enabledSimpleLimiter2Slot1.store (c.limiter2);
    s.typeLimiter2Slot1.store (0);
    s.thresholdLimiter2Slot1.store (c.limiter2ThresholdDb);
}

Input runChain (const Case& c, const Input& in)
{
    EngineSettings s;
    configure (s, c);
    return runFreshChain (s, in, fs, blockSize);
}

// Rounds to the nearest sample with a floor of one: 0.3 ms at 48 kHz is 14.4, plus 0.5 truncates
// to 14, while 0 ms still gives 1.
int samples (float ms) { return std::max (1, (int) (ms * (float) fs / 1000.0f + 0.5f)); }

// A one-pole coefficient that leaves 1/e of a step after the given time: 1 ms is 48 samples, so
// exp(-1/48), about 0.979.
float timeConstant (float ms) { return (float) std::exp (-1.0 / (ms * 0.001 * fs)); }
// Here the time is the 10 to 90 % rise of the one-pole, hence ln 9 = ln(0.9 / 0.1). A time of zero
// gives the coefficient 0, which makes simpleSmooth jump straight to its target.
double riseTime (double seconds) { return seconds > 0.0 ? std::exp (-std::log (9.0) / (seconds * fs)) : 0.0; }

// The static curve in dB, returning the change of level, zero or below. With threshold -6 and no
// knee, a level of 0 gives -6. With a knee of 4, a level right at -6 gives -(0 + 2)² / 8 = -0.5,
// and at 2 dB over the curve meets the threshold exactly.
double simpleReduction (double levelDb, double thresholdDb, double knee)
{
    const auto over = levelDb - thresholdDb;
    auto y = 2.0 * over > knee ? thresholdDb : levelDb;
    // The knee test comes second because it overrides the hard curve inside the knee, and a knee
    // of zero must skip it, as the formula divides by the knee.
    if (knee != 0.0 && 2.0 * std::abs (over) <= knee)
        y = levelDb - (over + knee / 2.0) * (over + knee / 2.0) / (2.0 * knee);
    return y - levelDb;
}

// Smooths a reduction in dB, where a lower number means more limiting. A target above the state
// (from -6 towards 0) is therefore a release, and one below it an attack.
double simpleSmooth (double& s, double r, double attack, double release)
{
    const auto a = s < r ? release : attack;
    s = (1.0 - a) * r + a * s;
    return s;
}

// The floor of 2^-52, about -313 dB, keeps the logarithm finite for a silent sample.
double levelDb (double v) { return 20.0 * std::log10 (std::max (std::abs (v), std::ldexp (1.0, -52))); }

/** One YSRA PASS1 pass over `channels` detector channels: the window maximum over the
    lookahead (the peak hold for the first 16 samples), over the threshold, followed by the
    one-pole envelope; the gain is 1 / envelope above 1. */
struct YsraPass
{
    int channels, lookahead;
    float attackCoef, releaseCoef;
    bool sharedHolds; // the multiband pass holds through the first pair only, without its ring
    // The magnitudes per channel since they were first recorded, unbounded, so that windowMax can
    // search them directly. With shared holds, recording starts only after the 16 hold samples, so
    // the first window then holds a single value.
    std::vector<std::vector<float>> written;
    std::vector<ReferencePeakHold> holds;
    std::vector<float> env;
    int warmup = 0;

    YsraPass (int numChannels, int lookaheadSamples, float attackMs, float releaseMs, bool multiband)
        : channels (numChannels), lookahead (lookaheadSamples), attackCoef (timeConstant (attackMs)), releaseCoef (timeConstant (releaseMs)), sharedHolds (multiband), written ((size_t) numChannels), holds ((size_t) numChannels), env ((size_t) numChannels, 0.0f)
    {
    }

    // Takes one sample per channel with its threshold and writes one gain per channel. The
    // envelope runs on the ratio of level to threshold, so 1 means exactly at the threshold. The
    // thresholds must not be zero, as they divide.
    void step (const float* x, const float* threshold, float* g)
    {
        const auto hold = warmup < 16;
        for (int k = 0; k < channels; ++k)
        {
            const auto a = std::abs (x[k]);
            float level;
            // In the multiband pass the bands of one side push into the same hold one after the
            // other (channels 0, 2, 4 and 6 into hold 0), so the order of this loop affects the
            // result.
            if (hold && sharedHolds)
                level = holds[(size_t) (k % 2)].push (a);
            else
            {
                written[(size_t) k].push_back (a);
                level = hold ? holds[(size_t) k].push (a) : windowMax (written[(size_t) k], lookahead);
            }
            auto& e = env[(size_t) k];
            const auto l = level / threshold[k];
            // The old envelope keeps the share given by the coefficient: from 1 towards 2 with 0.9
            // it becomes 2 - 0.9 = 1.1, and the gain is then about 0.909.
            e = l + (e - l) * (l > e ? attackCoef : releaseCoef);
            g[k] = (! std::isfinite (e) || e <= 1.0f) ? 1.0f : 1.0f / e;
        }
        // Counted once per sample, after the channel loop, so that the channels leave the hold
        // phase together.
        if (warmup < 16)
            ++warmup;
    }
};

// Computes the output one frame at a time: detector input, limiter 1's gains, their reduction to
// one gain per side, the multiband caps, limiter 2, and then the delayed output. The order matters
// because limiter 2 measures what the earlier steps leave.
Input reference (const Case& c, const Input& in)
{
    EngineSettings s;
    configure (s, c);
    const auto driveGain = gainOf (c.driveDb);
    // The detectors read the input before the drive, so the threshold is lowered by the drive
    // instead: -6 dB driven by 6 dB is compared at -12 dB.
    const auto thresholdGain = gainOf (thresholdDb (c) - c.driveDb);
    const auto lookahead = c.type == 0 ? samples (s.lookaheadLimiter1Slot1.load()) : samples (s.lookaheadSimpleLimiter1Slot1.load());
    const auto channels = c.multiband ? 8 : 2;

    YsraPass ysra (channels, samples (s.lookaheadLimiter1Slot1.load()), s.attackLimiter1Slot1.load(), s.releaseLimiter1Slot1.load(),
        c.multiband);
    YsraPass limiter2 (2, samples (s.lookaheadLimiter2Slot1.load()), s.attackLimiter2Slot1.load(), s.releaseLimiter2Slot1.load(), false);
    const float limiter2Threshold[2] = { (float) gainOf (c.limiter2ThresholdDb), (float) gainOf (c.limiter2ThresholdDb) };
    // SIMPLE's state: the magnitude history and the smoothed reduction in dB, per detector
    // channel.
    std::vector<std::vector<float>> written ((size_t) channels);
    std::vector<double> reduction ((size_t) channels, 0.0);
    ReferenceBands bands { fs };

    // The bands' combined gain is capped by SIMPLE's full-band pass over the same input, then
    // by what puts the delayed sample on the threshold.
    std::vector<std::vector<float>> guardWritten (2);
    std::vector<double> guardReduction (2, 0.0);
    // This ceiling leaves the drive out, because it is compared with the delayed sample after the
    // drive gain.
    const auto ceiling = (float) gainOf (thresholdDb (c));

    Input out { std::vector<float> (frames), std::vector<float> (frames) };
    for (int n = 0; n < frames; ++n)
    {
        const float d[2] = { in.l[(size_t) n], in.r[(size_t) n] };
        std::array<float, 8> x {}, threshold {};
        if (c.multiband)
        {
            // Channel k is band k / 2 and side k % 2, so the two sides of a band share its
            // threshold: k = 5 is the right side of band 2.
            const auto frame = bands.next (d, thresholdGain, driveGain, c.type, s);
            x = frame.bandSamples;
            for (int k = 0; k < 8; ++k)
                threshold[(size_t) k] = frame.thresholds[(size_t) (k / 2)];
        }
        else
        {
            // The other six entries stay zero. That is harmless, since the full-band pass reads
            // two channels and would otherwise divide by a zero threshold.
            x = { d[0], d[1] };
            threshold = { (float) thresholdGain, (float) thresholdGain };
        }

        float g[8];
        if (c.type == 0)
            ysra.step (x.data(), threshold.data(), g);
        else
        {
            const auto attack = riseTime (s.attackSimpleLimiter1Slot1.load() / 1000.0);
            const auto release = riseTime (s.releaseSimpleLimiter1Slot1.load() / 1000.0);
            for (int k = 0; k < channels; ++k)
            {
                // The detector reads the magnitudes of the lookahead + 1 newest samples.
                written[(size_t) k].push_back (std::abs (x[(size_t) k]));
                // One value more than the lookahead keeps the sample now leaving the delay inside
                // the window: with a lookahead of 14 the window runs from n - 14 to n.
                const auto peak = windowMax (written[(size_t) k], lookahead + 1);
                const auto r = simpleReduction (levelDb (peak), levelDb (threshold[(size_t) k]), s.kneeWidthSimpleLimiter1Slot1.load());
                g[k] = (float) std::pow (10.0, simpleSmooth (reduction[(size_t) k], r, attack, release) / 20.0);
            }
        }

        auto side = sideGains (g, n, c.multiband, s);
        if (c.multiband)
        {
            float guard[2] = { 1.0f, 1.0f };
            if (c.type != 0) // YSRA PASS1 has only the cap
            {
                const auto attack = riseTime (s.attackSimpleLimiter1Slot1.load() / 1000.0);
                const auto release = riseTime (s.releaseSimpleLimiter1Slot1.load() / 1000.0);
                for (int k = 0; k < 2; ++k)
                {
                    guardWritten[(size_t) k].push_back (std::abs (d[k]));
                    const auto peak = windowMax (guardWritten[(size_t) k], lookahead + 1);
                    const auto r = simpleReduction (levelDb (peak), levelDb ((float) thresholdGain), s.kneeWidthSimpleLimiter1Slot1.load());
                    guard[k] = (float) std::pow (10.0, simpleSmooth (guardReduction[(size_t) k], r, attack, release) / 20.0);
                }
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                // For YSRA PASS1 the guard is still 1, so this minimum only stops the combined
                // gain from boosting.
                side[(size_t) ch] = std::min (side[(size_t) ch], guard[ch]);
                // Until the delay has filled, the sample counts as zero, the test below fails and
                // there is no division by zero. With a ceiling of 0.1, a delayed 0.5 at gain 0.4
                // would come out at 0.2, so the gain becomes 0.2.
                const auto delayed = n >= lookahead ? std::abs ((ch == 0 ? in.l : in.r)[(size_t) (n - lookahead)]) * (float) driveGain : 0.0f;
                if (delayed * side[(size_t) ch] > ceiling)
                    side[(size_t) ch] = ceiling / delayed;
            }
        }
        if (c.limiter2)
        {
            // Limiter 2 sees what the output will be: the delayed input, driven, after limiter 1.
            float stage[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto delayed = n >= lookahead ? (ch == 0 ? in.l : in.r)[(size_t) (n - lookahead)] : 0.0f;
                stage[ch] = side[(size_t) ch] * delayed * (float) driveGain;
            }
            float g2[2];
            limiter2.step (stage, limiter2Threshold, g2);
            // Limiter 2 multiplies into the gain for the same delayed sample. Its lookahead only
            // sets its detector window and adds no delay to the output.
            side[0] *= g2[0];
            side[1] *= g2[1];
        }
        writeOutputFrame (out, in, n, lookahead, side, (float) driveGain);
    }
    return out;
}
} // namespace

TEST (LimiterChainReference, EngineMatchesThePlainReferenceSampleForSample)
{
    std::vector<Case> cases = {
        { "YSRA PASS1 full band", 0, false },
        { "SIMPLE full band", 1, false },
        { "YSRA PASS1 multiband", 0, true },
        { "SIMPLE multiband", 1, true },
        { "YSRA PASS1 full band driven 6 dB", 0, false, 6.0f },
        { "SIMPLE full band driven 6 dB", 1, false, 6.0f },
        { "YSRA PASS1 multiband driven 6 dB", 0, true, 6.0f },
        { "SIMPLE multiband driven 6 dB", 1, true, 6.0f },
        { "YSRA PASS1 multiband driven 9 dB into limiter 2 at -15 dBFS", 0, true, 9.0f, 1, 1.0f, true, -15.0f },
        { "SIMPLE multiband driven 9 dB into limiter 2 at -9 dBFS", 1, true, 9.0f, 1, 1.0f, true, -9.0f },
        { "SIMPLE full band driven 9 dB into limiter 2 at -12 dBFS", 1, false, 9.0f, 1, 1.0f, true, -12.0f },
    };
    // Every reconstruction method, with a power below 1 (where "Minimum" went negative) and above.
    for (int method = 0; method <= 4; ++method)
        for (const auto power : { 0.2f, 1.6f })
            for (const auto threshold : { -35.0f, -12.0f })
                cases.push_back ({ "YSRA PASS1 multiband by a reconstruction method", 0, true, 3.0f, method, power, false, 0.0f, threshold });

    const auto in = testInput();
    for (const auto& c : cases)
    {
        // The cases pushed by the loop share one name, so the method, power and threshold are what
        // identify a failing one.
        SCOPED_TRACE (juce::String (c.name) + ", method " + juce::String (c.method) + ", power " + juce::String (c.power)
                      + ", threshold " + juce::String (thresholdDb (c)));
        const auto engine = runChain (c, in);
        const auto expected = reference (c, in);

        // Written as numbers rather than taken from samples(), so a changed default lookahead
        // shows up here even though the engine and the reference would both follow it.
        const auto lookahead = c.type == 0 ? 33 : 14;
        expectSampleForSample (engine, expected, in, lookahead, 0.9f * (float) gainOf (c.driveDb));
    }
}
