#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The general settings drawer's page. An empty page until its settings exist.
    Message thread only. */
class SettingsGeneralPanel : public juce::Component
{
public:
    explicit SettingsGeneralPanel (juce::AudioProcessorValueTreeState& parameters);
    ~SettingsGeneralPanel() override;

    /** Run by the page's close control. */
    std::function<void()> onCloseRequested;

private:
    juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGeneralPanel)
};
