#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/ParameterLink.h"

/** Binds a slider to a parameter both ways: the slider takes the parameter's range, step, skew,
    value texts and default, shows the parameter's value from construction on (see ParameterLink
    for the thread rule), and writes the user's drags as gestures. Construct and destroy on the
    message thread or with the message-manager lock held; destroy before the slider.
*/
class SliderParameterLink final : public ParameterBinding,
                                 private juce::Slider::Listener
{
public:
    SliderParameterLink (juce::RangedAudioParameter& parameter, juce::Slider& slider, juce::UndoManager* undoManager = nullptr);
    ~SliderParameterLink() override;

    juce::RangedAudioParameter& getParameter() const noexcept { return link.getParameter(); }

private:
    void setSliderValue (float plainValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    ParameterLink link;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderParameterLink)
};
