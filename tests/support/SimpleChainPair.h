#pragma once

#include "engine/LimiterChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Two chains fed alike: limiter 1 SIMPLE, multiband, -6 dB. Chain b also has limiter 2 on at a
    threshold it never reaches, which sends it down the frame-by-frame loop while limiter 2's
    gains stay exactly 1, so b is the reference for a's block pass. */
struct SimpleChainPair
{
    LimiterEngine engineA, engineB;
    LimiterChain a { engineA }, b { engineB };
    EngineSettings settingsA, settingsB;
    double rate;

    explicit SimpleChainPair (double sampleRate)
        : rate (sampleRate)
    {
        for (auto* s : { &settingsA, &settingsB })
        {
            s->typeLimiter1Slot1.store (1);
            s->tone.store (true);
            s->threshold.store (-6.0f);
        }
        settingsB.enabledSimpleLimiter2Slot1.store (true);
        settingsB.typeLimiter2Slot1.store (1);
        settingsB.thresholdSimpleLimiter2Slot1.store (80.0f);
        prepare (512);
    }

    void prepare (int block)
    {
        a.prepare (rate, block, 2, settingsA);
        b.prepare (rate, block, 2, settingsB);
    }

    template <typename Change>
    void change (Change&& set)
    {
        set (settingsA);
        set (settingsB);
    }

    /** Runs bufferA through a, and the same input through b into bufferB. */
    void process (juce::AudioBuffer<float>& bufferA, juce::AudioBuffer<float>& bufferB)
    {
        juce::AudioBuffer<float> copyA, copyB;
        copyA.makeCopyOf (bufferA, true);
        bufferB.makeCopyOf (bufferA, true);
        copyB.makeCopyOf (bufferA, true);
        a.process (bufferA, copyA, settingsA, 0.0f);
        b.process (bufferB, copyB, settingsB, 0.0f);
    }
};
