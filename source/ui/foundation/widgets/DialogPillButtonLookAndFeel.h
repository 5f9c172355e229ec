#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pill-shaped text buttons of the editor's small dialogs: a dark pill with a thin
    violet-to-magenta outline and centred text in a colour that reads on the pill. Owners call
    applyThemeColours again when the theme changes. Message thread only.
*/
class DialogPillButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DialogPillButtonLookAndFeel();

    /** Transparent button colours and the text colour that contrasts with the pill's fill. */
    void applyThemeColours();

    /** White on a dark pill, near-black on a bright one. */
    static juce::Colour pillTextColour();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
        bool shouldDrawButtonAsDown) override;
    /** Up to two lines, 20 px in from each side; nothing on a button 40 px wide or less. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogPillButtonLookAndFeel)
};
