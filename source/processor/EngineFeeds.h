#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Where the engine pass hands its blocks to the metering side. The display rings, meters,
    loudness meters and the audio-health monitor implement these; until they are attached
    the processor's pointers are null and the pass skips the calls. Audio thread; an
    implementation must not allocate, lock or wait.
*/
struct EngineDisplayFeed
{
    virtual ~EngineDisplayFeed() = default;

    /** One block: the input as it arrived, the processed output and the per-side gain trace
        (two channels). `adaptiveStateCode` is 0 RAMP, 1 HOLD, 3 anything else. */
    virtual void feedBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
        const juce::AudioBuffer<float>& gainTrace, int numFrames, int adaptiveStateCode) noexcept = 0;
};

/** The loudness and analysis side of the engine pass. */
struct EngineLoudnessFeed
{
    virtual ~EngineLoudnessFeed() = default;
    virtual void feedInput (const juce::AudioBuffer<float>& input, int numFrames) noexcept = 0;
    virtual void feedOutput (const juce::AudioBuffer<float>& output, int numFrames) noexcept = 0;

    /** feedInput then feedOutput, for a pass whose input stays as it was until its output is
        there: a feed may measure both sides at once, with the same results. */
    virtual void feedInputAndOutput (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
        int numFrames) noexcept
    {
        feedInput (input, numFrames);
        feedOutput (output, numFrames);
    }
};

/** Sudden-silence and full-scale tests of each processed block. */
struct BlockHealthAnalyser
{
    virtual ~BlockHealthAnalyser() = default;
    virtual void analyseBlock (const juce::AudioBuffer<float>& block, int numFrames) noexcept = 0;
};
