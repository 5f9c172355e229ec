#pragma once

// Pieces shared by the plain per-sample limiter references: written from the limiter
// equations with no state shared with the engine.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace LimiterReference
{
struct Input
{
    std::vector<float> l, r;
};

/** Runs a prepared chain over the input in blocks of `blockSize` frames (the last one
    shorter), with the input as the block's dry copy. */
inline Input runInBlocks (LimiterChain& chain, const EngineSettings& s, const Input& in, int blockSize)
{
    const auto frames = (int) in.l.size();
    Input out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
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

/** A fresh engine and chain with these settings, prepared at `fs`, run over the input. */
inline Input runFreshChain (const EngineSettings& s, const Input& in, double fs, int blockSize)
{
    LimiterEngine engine;
    LimiterChain chain (engine);
    chain.prepare (fs, blockSize, 2, s);
    return runInBlocks (chain, s, in, blockSize);
}

/** The largest of the `n` newest values, by brute force. */
inline float windowMax (const std::vector<float>& history, int n)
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

/** Band combination: the minimum for the first three multiband samples, then the combination
    of the reconstruction method, held to [0, 1]. */
inline float combine (const float g[4], int sampleIndex, const EngineSettings& s)
{
    double clamped[4], minimum = 1.0;
    for (int b = 0; b < 4; ++b)
    {
        clamped[b] = std::isfinite (g[b]) ? std::clamp ((double) g[b], 0.0, 1.0) : 1.0;
        minimum = std::min (minimum, clamped[b]);
    }
    if (sampleIndex < 3)
        return (float) minimum;

    const double tb = s.tone_balance.load(), fr = s.frequency_response.load(), power = s.reconstruction_freq_power.load();
    double w[4], sum = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        const auto base = (1.0 + tb) + ((1.0 - tb) - (1.0 + tb)) * i / 3.0;
        const auto tilt = std::max (0.01, 1.0 - fr * power * i / 3.0);
        w[i] = base * tilt;
        sum += w[i];
    }
    double weighted = 0.0, weightedSquares = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        w[i] = sum > 1e-6 ? w[i] / sum : 0.25;
        weighted += w[i] * clamped[i];
        weightedSquares += w[i] * clamped[i] * clamped[i];
    }

    double result = weighted;
    switch (s.reconstruction_method.load())
    {
        case 0:
            result = power != 1.0 ? minimum + (weighted - minimum) * (power - 1.0) * 0.3 : minimum;
            break;
        case 2:
            result = std::sqrt (weightedSquares);
            break;
        case 3:
            result = 0.3 * minimum + 0.7 * weighted;
            break;
        case 4:
        {
            const auto l2 = weighted * weighted;
            const auto r = l2 > 1e-6 ? std::clamp (std::sqrt (weightedSquares / l2), 0.5, 2.0) : 1.0;
            result = r * weighted * 1.05;
            break;
        }
        default:
            break;
    }
    return (float) std::clamp (result, 0.0, 1.0);
}

/** The multiband front end from its equations, in double precision and sharing nothing with
    the engine: the four-band split at 160, 800 and 4000 Hz (each band edge a second-order
    Butterworth section at Q 1/sqrt 2 followed by a first-order one, both by the bilinear
    transform), and the band thresholds from the threshold, the drive, the limiter type's six
    reduction points and the tone balance. */
struct ReferenceBands
{
    /** One biquad in direct form I. */
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        double process (double x)
        {
            const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    static Section secondOrder (double fs, double f, bool highPass)
    {
        const auto k = std::tan (juce::MathConstants<double>::pi * f / fs);
        const auto q = 1.0 / std::sqrt (2.0);
        const auto norm = 1.0 / (1.0 + k / q + k * k);
        Section sec;
        sec.b0 = highPass ? norm : k * k * norm;
        sec.b1 = highPass ? -2.0 * norm : 2.0 * k * k * norm;
        sec.b2 = sec.b0;
        sec.a1 = 2.0 * (k * k - 1.0) * norm;
        sec.a2 = (1.0 - k / q + k * k) * norm;
        return sec;
    }

    static Section firstOrder (double fs, double f, bool highPass)
    {
        const auto k = std::tan (juce::MathConstants<double>::pi * f / fs);
        Section sec;
        sec.b0 = highPass ? 1.0 / (k + 1.0) : k / (k + 1.0);
        sec.b1 = highPass ? -sec.b0 : sec.b0;
        sec.a1 = (k - 1.0) / (k + 1.0);
        return sec;
    }

    /** Band b's filters for one channel, in the order they run. */
    std::array<std::array<std::vector<Section>, 2>, 4> bands;

    explicit ReferenceBands (double fs)
    {
        const double edges[] = { 160.0, 800.0, 4000.0 };
        auto edge = [fs] (double f, bool highPass)
        { return std::vector<Section> { secondOrder (fs, f, highPass), firstOrder (fs, f, highPass) }; };
        for (auto& channel : bands[0])
            channel = edge (edges[0], false);
        for (int b = 1; b < 3; ++b)
            for (auto& channel : bands[(size_t) b])
            {
                channel = edge (edges[b - 1], true);
                const auto low = edge (edges[b], false);
                channel.insert (channel.end(), low.begin(), low.end());
            }
        for (auto& channel : bands[3])
            channel = edge (edges[2], true);
    }

    /** Tone weights by tone balance, each held to [0.1, 3]. */
    static std::array<double, 4> toneWeights (double tb)
    {
        std::array<double, 4> w {};
        if (tb >= 0.0 && tb <= 0.3)
            w = { 1.0, 1.0 + 1.2 * tb / 0.3, 1.0 + tb / 0.3, 1.0 };
        else if (tb > 0.3 && tb <= 0.6)
        {
            const auto f = (tb - 0.3) / 0.3;
            w = { 1.0, 2.2 + 0.5 * f, 2.0 + 0.3 * f, 1.0 + 1.5 * f };
        }
        else if (tb > 0.6)
        {
            const auto f = (tb - 0.6) / 0.4;
            w = { 1.0, 2.7 + 0.8 * f, 2.3 + 0.2 * f, 2.5 + f };
        }
        else if (tb > -0.3)
        {
            const auto f = std::abs (tb) / 0.3;
            w = { 1.0 + 0.26 * f, 1.0 + 0.42 * f, 1.0 - 0.1 * f, 1.0 - 0.2 * f };
        }
        else if (tb > -0.6)
        {
            const auto f = std::abs (tb + 0.3) / 0.3;
            w = { 1.0 + 1.3 * f, 1.0 + 1.36 * f, 1.0 - 0.2 * f, 1.0 - 0.3 * f };
        }
        else
        {
            const auto f = std::abs (tb + 0.6) / 0.4;
            w = { 1.0 + 1.68 * f, 1.0 + 0.16 * f, 1.0 - 0.4 * f, 1.0 - 0.6 * f };
        }
        for (auto& x : w)
            x = std::clamp (x, 0.1, 3.0);
        return w;
    }

    /** The reduction of a type's six points at a drive: Catmull-Rom inside the segments. */
    static double pointReduction (const EngineSettings& s, int type, double driveDb)
    {
        const std::array<const std::atomic<float>*, 12> fields[] = {
            { &s.ysraPass1Point0Drive, &s.ysraPass1Point1Drive, &s.ysraPass1Point2Drive, &s.ysraPass1Point3Drive,
                &s.ysraPass1Point4Drive, &s.ysraPass1Point5Drive, &s.ysraPass1Point0Reduction, &s.ysraPass1Point1Reduction,
                &s.ysraPass1Point2Reduction, &s.ysraPass1Point3Reduction, &s.ysraPass1Point4Reduction, &s.ysraPass1Point5Reduction },
            { &s.simplePoint0Drive, &s.simplePoint1Drive, &s.simplePoint2Drive, &s.simplePoint3Drive, &s.simplePoint4Drive,
                &s.simplePoint5Drive, &s.simplePoint0Reduction, &s.simplePoint1Reduction, &s.simplePoint2Reduction,
                &s.simplePoint3Reduction, &s.simplePoint4Reduction, &s.simplePoint5Reduction },
            { &s.standardPoint0Drive, &s.standardPoint1Drive, &s.standardPoint2Drive, &s.standardPoint3Drive,
                &s.standardPoint4Drive, &s.standardPoint5Drive, &s.standardPoint0Reduction, &s.standardPoint1Reduction,
                &s.standardPoint2Reduction, &s.standardPoint3Reduction, &s.standardPoint4Reduction, &s.standardPoint5Reduction },
            { &s.enhancedPoint0Drive, &s.enhancedPoint1Drive, &s.enhancedPoint2Drive, &s.enhancedPoint3Drive,
                &s.enhancedPoint4Drive, &s.enhancedPoint5Drive, &s.enhancedPoint0Reduction, &s.enhancedPoint1Reduction,
                &s.enhancedPoint2Reduction, &s.enhancedPoint3Reduction, &s.enhancedPoint4Reduction, &s.enhancedPoint5Reduction },
        };
        const auto& f = fields[std::clamp (type, 0, 3)];
        auto drive = [&f] (int i)
        { return (double) f[(size_t) i]->load(); };
        auto y = [&f] (int i)
        { return (double) f[(size_t) std::clamp (i, 0, 5) + 6]->load(); };

        if (driveDb <= drive (0))
            return y (0);
        if (driveDb >= drive (5))
            return y (5);
        for (int i = 0; i < 5; ++i)
        {
            if (drive (i) <= driveDb && driveDb <= drive (i + 1))
            {
                const auto t = (driveDb - drive (i)) / (drive (i + 1) - drive (i));
                const auto p0 = y (i - 1), p1 = y (i), p2 = y (i + 1), p3 = y (i + 2);
                return p1 + t * (0.5 * p2 - 0.5 * p0) + t * t * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3)
                       + t * t * t * (1.5 * p1 - 0.5 * p0 - 1.5 * p2 + 0.5 * p3);
            }
        }
        return 0.0;
    }

    struct Frame
    {
        std::array<float, 8> bandSamples {}; // band 0 left, band 0 right, band 1 left, ...
        std::array<float, 4> thresholds {};
    };

    /** The next frame's band samples and band thresholds for an input pair. */
    Frame next (const float pair[2], double thresholdGain, double driveGain, int type, const EngineSettings& s)
    {
        Frame frame;
        std::array<double, 4> level {};
        double levelSum = 0.0;
        for (size_t b = 0; b < 4; ++b)
        {
            double out[2];
            for (size_t c = 0; c < 2; ++c)
            {
                auto x = (double) pair[c];
                for (auto& section : bands[b][c])
                    x = section.process (x);
                out[c] = x;
                frame.bandSamples[2 * b + c] = (float) x;
            }
            level[b] = std::max (1e-6, std::sqrt ((out[0] * out[0] + out[1] * out[1]) * 0.5));
            levelSum += level[b];
        }

        const auto driveDb = driveGain > 0.0 ? std::max (20.0 * std::log10 (driveGain), -100.0) : -100.0;
        const auto reduction = pointReduction (s, type, driveDb);
        const auto bandDrive = std::max (0.001, (1.0 - reduction) * driveGain);
        const auto w = (double) s.driveReductionScale.load();
        const auto ratio = thresholdGain / bandDrive * (w >= 0.0 ? 1.0 + 0.15 * w : 1.0 + 0.14 * w);
        const auto weights = toneWeights (s.tone_balance.load());
        for (size_t b = 0; b < 4; ++b)
        {
            const auto share = levelSum > 1e-6 ? level[b] / levelSum : 0.25;
            frame.thresholds[b] = (float) (ratio * 0.98 * weights[b] * (0.8 + 0.4 * share));
        }
        return frame;
    }
};

/** Each side's gain of a frame: g[side], or in multiband its four band gains (g[side],
    g[2 + side], ...) combined. */
inline std::array<float, 2> sideGains (const float g[8], int n, bool multiband, const EngineSettings& s)
{
    std::array<float, 2> side {};
    for (int c = 0; c < 2; ++c)
    {
        if (multiband)
        {
            const float bandGains[4] = { g[c], g[2 + c], g[4 + c], g[6 + c] };
            side[(size_t) c] = combine (bandGains, n, s);
        }
        else
            side[(size_t) c] = g[c];
    }
    return side;
}

/** Frame n of a reference's output: the input `lookahead` frames back (silence before the
    first), times each side's gain, the drive and the 0.1 dB output headroom. */
inline void writeOutputFrame (Input& out, const Input& in, int n, int lookahead, std::array<float, 2> side, float driveGain = 1.0f)
{
    const auto headroom = GainMath::dbToGain (-0.1f);
    const auto delayed = n - lookahead;
    out.l[(size_t) n] = delayed >= 0 ? in.l[(size_t) delayed] * side[0] * driveGain * headroom : 0.0f;
    out.r[(size_t) n] = delayed >= 0 ? in.r[(size_t) delayed] * side[1] * driveGain * headroom : 0.0f;
}

inline void writeOutputFrame (Input& out, const Input& in, int n, int lookahead, const float g[8], bool multiband,
    const EngineSettings& s)
{
    writeOutputFrame (out, in, n, lookahead, sideGains (g, n, multiband, s));
}

/** The engine's output against the reference's, sample for sample within float rounding; and,
    so that the comparison covers real limiting, the smallest gain of the loud left-channel frames
    against the dry input delayed by `lookahead` (after the 0.1 dB output headroom) lies below
    `limitedBelow`. */
inline void expectSampleForSample (const Input& engine, const Input& expected, const Input& in, int lookahead, float limitedBelow)
{
    const auto headroom = GainMath::dbToGain (-0.1f);
    float smallestGain = 1.0f;
    for (int n = 0; n < (int) in.l.size(); ++n)
    {
        for (const auto& [got, want] : { std::pair { engine.l[(size_t) n], expected.l[(size_t) n] },
                 std::pair { engine.r[(size_t) n], expected.r[(size_t) n] } })
            ASSERT_NEAR (got, want, 2.0e-5f + 2.0e-5f * std::abs (want)) << "frame " << n;

        const auto dry = n >= lookahead ? in.l[(size_t) (n - lookahead)] * headroom : 0.0f;
        if (std::abs (dry) > 0.3f)
            smallestGain = std::min (smallestGain, engine.l[(size_t) n] / dry);
    }
    EXPECT_LT (smallestGain, limitedBelow);
}
} // namespace LimiterReference
