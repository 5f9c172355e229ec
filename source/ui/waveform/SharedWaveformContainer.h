#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/waveform/WaveformComponent.h"

#include <memory>

class DynamicBackgroundContainer;

/** The host through which a graph tile and the detached waveform window show a waveform
    display: wires it to the processor's rings and parameter tree with the reader slot given
    (2: a tile, reading waveform reader 3 and state reader 3; 1: the window; 0: an inspector
    tile), optionally with a static themed background behind it, and repaints at about 60 frames
    a second while showing. Message thread.
*/
class SharedWaveformContainer : public juce::Component,
                                private juce::Timer
{
public:
    /** No readers until useReaderSlot (a host that learns its role later). */
    static constexpr int noReaders = -1;

    SharedWaveformContainer (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor, bool withBackground, int readerSlot);
    ~SharedWaveformContainer() override;

    /** Moves the display to other readers (their backlog is skipped). */
    void useReaderSlot (int readerSlot);

    WaveformComponent& getWaveform() noexcept { return *waveform; }
    bool hasBackground() const noexcept { return background != nullptr; }
    bool isRepainting() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { repaint(); }

    YSRALimiterAudioProcessor& processor;
    std::unique_ptr<DynamicBackgroundContainer> background;
    std::unique_ptr<WaveformComponent> waveform;
    juce::AudioProcessorValueTreeState& parameterTree;
    const bool withBackground;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedWaveformContainer)
};
