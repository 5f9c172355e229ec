#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The audio settings drawer's page: the device settings and, in the stand-alone program, the
    input mute and the desktop output volume. An empty page until its sections exist.
    Message thread only. */
class AudioSettingsDrawerPanel : public juce::Component
{
public:
    explicit AudioSettingsDrawerPanel (juce::AudioProcessorValueTreeState& parameters);
    ~AudioSettingsDrawerPanel() override;

    /** Brings the page up to date after the drawer started to slide in. */
    void prepareToShow();
    /** Stops what only runs while the page shows, before the drawer slides out. */
    void prepareToHide();

    bool isPreparedToShow() const noexcept { return preparedToShow; }

    /** Run by the page's close control. */
    std::function<void()> onCloseRequested;

private:
    juce::AudioProcessorValueTreeState& parameters;
    bool preparedToShow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsDrawerPanel)
};
