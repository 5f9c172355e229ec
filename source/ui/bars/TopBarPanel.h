#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <functional>

/** The bar along the editor's top edge: logo, bypass, the preset control with the product
    state slots, and in the stand-alone program the audio settings button.

    The card stands in its place until its controls exist; the editor's hooks are in place:
    the two audio settings callbacks, the preset button callback and the audio settings button
    state. Message thread, unless said.
*/
class TopBarPanel : public RoundedPanelBase
{
public:
    TopBarPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~TopBarPanel() override;

    /** Run when the audio settings button is turned on (the editor opens its audio drawer). */
    std::function<void()> onAudioSettingsRequested;
    /** Run when the audio settings button is turned off (the editor closes the drawer). */
    std::function<void()> onAudioSettingsClosed;
    /** Run by the preset button (the editor toggles its library on the preset page). */
    std::function<void()> onPresetButtonClicked;

    /** Sets the audio settings button without notification. Any thread: posted to the message
        thread, and dropped when the bar has gone by then. */
    void setAudioSettingsButtonToggled (bool shouldBeOn);
    bool isAudioSettingsButtonToggled() const noexcept { return audioSettingsButtonOn; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    bool audioSettingsButtonOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarPanel)
};
