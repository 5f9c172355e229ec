#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Plain 14 px underlined text for the link-like buttons of the sign-in dialogs. */
class UnderlinedTextLinkLookAndFeel : public juce::LookAndFeel_V4
{
public:
    UnderlinedTextLinkLookAndFeel() = default;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

private:
    JUCE_DECLARE_NON_COPYABLE (UnderlinedTextLinkLookAndFeel)
};
