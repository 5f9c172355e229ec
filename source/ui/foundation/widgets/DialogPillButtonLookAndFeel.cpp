/*
 * Paints text buttons as filled pills with a gradient outline and a caption that contrasts with
 * the fill. The fill is read from WidgetColours at each paint, but the caption colours are stored
 * in the look by applyThemeColours(). That method must therefore run again after a theme change,
 * or the caption keeps the contrast of the previous fill.
 */
#include "ui/foundation/widgets/DialogPillButtonLookAndFeel.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/WidgetColours.h"

DialogPillButtonLookAndFeel::DialogPillButtonLookAndFeel()
{
    applyThemeColours();
}

juce::Colour DialogPillButtonLookAndFeel::pillTextColour()
{
    return contrastingTextColour (WidgetColours::dialogPillFill, 1.0f);
}

void DialogPillButtonLookAndFeel::applyThemeColours()
{
    const juce::Colour none = WidgetColours::clear;
    // drawButtonBackground() ignores the background colour it is passed, so these entries do not
    // affect the pill.
    setColour (juce::TextButton::buttonColourId, none);
    setColour (juce::TextButton::buttonOnColourId, none);
    setColour (juce::TextButton::textColourOffId, pillTextColour());
    setColour (juce::TextButton::textColourOnId, pillTextColour());
}

void DialogPillButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    using namespace WidgetColours;

    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // The half-pixel inset leaves room for part of the outline stroke, which is centred on this
    // rectangle's edge.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
    const auto corner = h * 0.5f;

    g.setColour (dialogPillFill);
    g.fillRoundedRectangle (r, corner);

    juce::Path outline;
    outline.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, true, true, true, true);
    g.setGradientFill (makeLinearGradient (dialogPillOutlineStart, { 0.5f, 0.5f }, dialogPillOutlineEnd, { w - 0.5f, h - 0.5f }));
    g.strokePath (outline, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void DialogPillButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto w = button.getWidth(), h = button.getHeight();
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;

    g.setFont (getTextButtonFont (button, h));
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // The vertical indent is 30 % of the height, capped at 4 px: a 40 px button gets 4, a 10 px
    // one gets 3.
    const auto yIndent = juce::jmin (4, juce::roundToInt ((float) h * 0.3f));

    if (w > 40)
        g.drawFittedText (button.getButtonText(), 20, yIndent, w - 40, h - 2 * yIndent, juce::Justification::centred, 2);
}
