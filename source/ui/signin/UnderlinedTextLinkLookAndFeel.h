#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Plain 14 px underlined text for the link-like buttons of the sign-in dialogs: no fill and no
    outline, only the text. */
class UnderlinedTextLinkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    UnderlinedTextLinkLookAndFeel() = default;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}

private:
    JUCE_DECLARE_NON_COPYABLE (UnderlinedTextLinkLookAndFeel)
};
