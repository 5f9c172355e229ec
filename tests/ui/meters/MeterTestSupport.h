#pragma once

#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/TempFolder.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

/*  Helpers of the meter panel tests: a real processor over a temporary data folder, prepared at
    48 kHz, fed with known signals through processBlock as a host would. */
namespace MeterTest
{
using WidgetTest::pump;

inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pump (5);
    return condition();
}

/** Images of the meter tests go to <build>/test-output/meters. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    WidgetTest::savePng (image, name, "meters");
}

class MeterFixture : public WidgetTest::WidgetFixture
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        processor->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        processor->releaseResources();
        pump (10);
        WidgetTest::WidgetFixture::TearDown();
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->getParameters(); }

    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = parameters().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float plainValue (const char* id)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters().getParameter (id));
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : NAN;
    }

    /** Plays `milliseconds` of a sine of that peak level (dBFS) on both channels, in host
        blocks; `blocksPerPause` blocks, then a short pause, so the workers keep up. */
    void playSine (double hz, float peakDb, int milliseconds, int blocksPerPause = 8)
    {
        const auto amplitude = std::pow (10.0f, peakDb / 20.0f);
        play ([&] (int i)
            { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / sampleRate); },
            milliseconds, blocksPerPause);
    }

    /** Exactly one host block of the sine. */
    void playOneBlock (double hz, float peakDb)
    {
        const auto amplitude = std::pow (10.0f, peakDb / 20.0f);
        juce::AudioBuffer<float> block (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            const auto v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) (samplePosition + i) / sampleRate);
            block.setSample (0, i, v);
            block.setSample (1, i, v);
        }
        samplePosition += blockSize;
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    void playSilence (int milliseconds)
    {
        play ([] (int)
            { return 0.0f; },
            milliseconds, 8);
    }

    void play (const std::function<float (int)>& sample, int milliseconds, int blocksPerPause)
    {
        const auto total = (int) (sampleRate * milliseconds / 1000.0);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int blocks = 0;
        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, total - start);
            block.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const auto v = sample (samplePosition + i);
                block.setSample (0, i, v);
                block.setSample (1, i, v);
            }
            samplePosition += n;
            processor->processBlock (block, midi);
            if (++blocks % blocksPerPause == 0)
                juce::Thread::sleep (4);
            waitForTheWorkersToKeepUp();
        }
    }

    /** A host's audio arrives in real time; the tests play far faster. On a busy machine the
        pauses alone do not let the analysis workers keep up, and a full ring drops blocks: past
        half a ring, the next block waits until a worker has taken most of it. */
    void waitForTheWorkersToKeepUp()
    {
        const auto queued = [this]
        { return std::max (processor->getAnalysisWorker (0).getQueuedFloats(), processor->getAnalysisWorker (1).getQueuedFloats()); };
        if (queued() < AnalysisWorker::ringCapacityFloats / 2)
            return;
        const auto deadline = juce::Time::getMillisecondCounter() + 10000u;
        while (queued() > AnalysisWorker::ringCapacityFloats / 4 && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
    }

    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    int samplePosition = 0;
};
} // namespace MeterTest
