#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The filled pill of the sign-in dialogs' main action buttons: dialog background, slightly
    brighter under the mouse, with an accent gradient outline. Colours are read at paint time. */
class SignupActionButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SignupActionButtonLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
        bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE (SignupActionButtonLookAndFeel)
};
