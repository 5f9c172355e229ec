/*
 * Gives link buttons one fixed underlined font, whatever their height.
 */
#include "ui/signin/UnderlinedTextLinkLookAndFeel.h"

juce::Font UnderlinedTextLinkLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    juce::Font font (14.0f, juce::Font::plain);
    font.setUnderline (true);
    return font;
}
