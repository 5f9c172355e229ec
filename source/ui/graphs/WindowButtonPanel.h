#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

/** The buttons that open the detached graph windows, with their popup. The editor keeps the
    panel hidden while the navigation column exists; the hooks the editor uses are in place.
    Message thread only. */
class WindowButtonPanel : public juce::Component
{
public:
    WindowButtonPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~WindowButtonPanel() override;

    void hidePopup();
    bool isPopupOpen() const noexcept { return popupOpen; }
    /** Places the open popup beside the panel; nothing while it is closed. */
    void positionPopup();
    /** The popup, or null while there is none. */
    juce::Component* getPopup() noexcept { return nullptr; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    bool popupOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowButtonPanel)
};
