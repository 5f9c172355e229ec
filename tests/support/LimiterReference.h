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

/** Band combination: the minimum for the first three multiband samples, then the weighted sum. */
inline float combine (const float g[4], int sampleIndex, const EngineSettings& s)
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

    ReferenceBands (double fs, int blockSize)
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

/** Frame n of a reference's output: the input `lookahead` frames back (silence before the
    first), times each side's gain and the 0.1 dB output headroom. A side's gain is g[side], or
    in multiband its four band gains (g[side], g[2 + side], …) combined. */
inline void writeOutputFrame (Input& out, const Input& in, int n, int lookahead, const float g[8], bool multiband,
    const EngineSettings& s)
{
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

    const auto headroom = GainMath::dbToGain (-0.1f);
    const auto delayed = n - lookahead;
    out.l[(size_t) n] = delayed >= 0 ? in.l[(size_t) delayed] * side[0] * headroom : 0.0f;
    out.r[(size_t) n] = delayed >= 0 ? in.r[(size_t) delayed] * side[1] * headroom : 0.0f;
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
