/*
 * Builds a waveform over an optional background, gives both the full bounds and repaints on a
 * timer that runs while the container shows. The reader slot comes at construction or later
 * through useReaderSlot.
 */
#include "ui/waveform/SharedWaveformContainer.h"

#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

SharedWaveformContainer::SharedWaveformContainer (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& p, bool withBg, int readerSlot)
    : processor (p)
    , parameterTree (parameters)
    , withBackground (withBg)
{
    setName ("SharedWaveformContainer");
    if (withBackground)
    {
        background = std::make_unique<DynamicBackgroundContainer> (parameters, true);
        addAndMakeVisible (*background);
        background->toBack();
    }

    waveform = std::make_unique<WaveformComponent>();
    if (readerSlot != noReaders)
        waveform->setSources (&processor, readerSlot);
    waveform->setParameterTree (parameters);
    addAndMakeVisible (*waveform);

    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        {
            // 16 ms gives about 62 repaints a second; a hidden container runs no timer.
            if (showing)
                startTimer (16);
            else
                stopTimer();
        });
}

SharedWaveformContainer::~SharedWaveformContainer()
{
    stopTimer();
    // The watcher's callback captures this and can start the timer, so it is destroyed while the
    // container is still whole.
    showingWatcher.reset();
    waveform.reset();
    background.reset();
}

void SharedWaveformContainer::useReaderSlot (int readerSlot)
{
    waveform->setSources (&processor, readerSlot);
    waveform->ensureOverlayComponents();
}

void SharedWaveformContainer::paint (juce::Graphics& g)
{
    // Alpha 0x40 is 64 of 255, about a quarter opaque, and lies beneath the child components.
    if (withBackground)
        g.fillAll (juce::Colour (0x40000000));
}

void SharedWaveformContainer::resized()
{
    if (background != nullptr)
        background->setBounds (getLocalBounds());
    waveform->setBounds (getLocalBounds());
}
