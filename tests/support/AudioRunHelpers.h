/*
 * Generates stereo test signals, runs them through the limiter block by block and measures peaks
 * in what comes back. The runner does not prepare the processor, so the caller must do so first.
 * Processor state carries over from one run to the next.
 */
#pragma once

#include "StereoSignal.h"
#include "processor/YSRALimiterAudioProcessor.h"

#include <vector>

namespace AudioRun
{
// Both channels draw in turn from one seeded generator, so they differ, yet a repeated seed gives
// the same signal.
inline Signal noise (int frames, float amplitude, int seed = 3)
{
    Signal s { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    juce::Random rng (seed);
    for (int i = 0; i < frames; ++i)
    {
        s.left[(size_t) i] = (rng.nextFloat() * 2.0f - 1.0f) * amplitude;
        s.right[(size_t) i] = (rng.nextFloat() * 2.0f - 1.0f) * amplitude;
    }
    return s;
}

inline Signal sine (int frames, double hz, double rate, float amplitude)
{
    Signal s { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    for (int i = 0; i < frames; ++i)
    {
        const auto v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        s.left[(size_t) i] = v;
        // Inverted at half level, so the channels stay distinguishable: 0.8 on the left gives -0.4
        // here.
        s.right[(size_t) i] = -0.5f * v;
    }
    return s;
}

inline void setPlain (YSRALimiterAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameters().getParameter (id);
    jassert (param != nullptr);
    // The setter expects a normalised position, so the plain value is mapped through the
    // parameter's own range.
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Runs the signal through processBlock in blocks of `blockSize` and returns the output. */
inline Signal run (YSRALimiterAudioProcessor& p, const Signal& in, int blockSize, bool hostBypassed = false)
{
    Signal out { std::vector<float> (in.left.size()), std::vector<float> (in.right.size()) };
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < in.size(); start += blockSize)
    {
        // The last block may be short: 1000 frames at 512 run as 512, then 488.
        const auto n = std::min (blockSize, in.size() - start);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, in.left.data() + start, n);
        block.copyFrom (1, 0, in.right.data() + start, n);
        if (hostBypassed)
            p.processBlockBypassed (block, midi);
        else
            p.processBlock (block, midi);
        // Written back at the input's position, so any processing delay stays in the output.
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.left.begin() + start);
        std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.right.begin() + start);
    }
    return out;
}

inline float peak (const std::vector<float>& v, int from = 0, int to = -1)
{
    float m = 0.0f;
    // `to` is exclusive and a negative one means the end; an empty range yields 0.
    for (int i = from; i < (to < 0 ? (int) v.size() : to); ++i)
        m = std::max (m, std::abs (v[(size_t) i]));
    return m;
}
} // namespace AudioRun
