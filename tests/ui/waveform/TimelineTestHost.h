#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/waveform/WaveformAdaptTimelineOverlay.h"

/** Lays a timeline overlay over an empty plot and feeds it as a waveform view does: one state
    record per waveform record (waveform reader 2, state reader 0), skipping both rings when the
    overlay asks. The clock is the test's. */
struct TimelineTestHost : juce::Component
{
    explicit TimelineTestHost (YSRALimiterAudioProcessor& processor, int width = 600, int height = 300)
        : p (processor)
        , overlay (processor.getParameters(), [this] { p.requestInputLevelingReset(); }, [this] { return clockMs; })
    {
        overlay.onSkipPendingRecords = [this]
        {
            ++skips;
            p.getDisplayRings().waveformFifo.skipReady (2);
            p.getDisplayRings().dspStateFifo.skipReady (0);
        };
        // A test process of its own starts without a language: the labels are read in English.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        overlay.localeChanged();
        overlay.setSampleRate (48000.0);
        addAndMakeVisible (overlay);
        setSize (width, height);
    }

    void resized() override { overlay.setBounds (getLocalBounds()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff120818)); }

    /** Reads everything waiting; returns the number of waveform records taken. */
    int drain()
    {
        auto& rings = p.getDisplayRings();
        WaveformRecord w;
        DspStateRecord s;
        int taken = 0;
        while (rings.waveformFifo.readNext (2, w, true) != WaveformFifo::ReadResult::empty)
        {
            bool ok = false;
            const auto has = rings.dspStateFifo.readRecord (0, s, ok) && ok;
            overlay.pushDspState (has, s);
            ++taken;
        }
        return taken;
    }

    YSRALimiterAudioProcessor& p;
    double clockMs = 0.0;
    int skips = 0;
    WaveformAdaptTimelineOverlay overlay;
};
