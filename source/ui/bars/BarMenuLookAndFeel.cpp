/*
 * Draws popup menus as a translucent rounded card with a gradient outline and gives their items a
 * bold font. The background painter reads the theme on every call, while the item colours are
 * stored in the look and stay as they are until applyMenuColours() runs again.
 */
#include "ui/bars/BarMenuLookAndFeel.h"

#include "ui/foundation/widgets/PopupMenuItemPainter.h"
#include "ui/theme/ThemeColours.h"

BarMenuLookAndFeel::BarMenuLookAndFeel()
{
    applyMenuColours();
}

BarMenuLookAndFeel::~BarMenuLookAndFeel() = default;

void BarMenuLookAndFeel::applyMenuColours()
{
    // JUCE makes a menu window opaque when this colour is opaque, which would fill the area
    // outside the round corners. The visible fill comes from drawPopupMenuBackground().
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::textColourId, Theme::Colours::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::Colours::accentPrimary);
    setColour (juce::PopupMenu::highlightedTextColourId, Theme::Colours::textPrimary);
}

void BarMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (Theme::Colours::backgroundDeep.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (area, cornerRadius);
    // The gradient runs from the top left to the bottom right corner, so it stretches with the
    // menu's size.
    g.setGradientFill (juce::ColourGradient (Theme::Colours::accentSecondary, 0.0f, 0.0f, Theme::Colours::accentPrimary, (float) width,
        (float) height, false));
    g.drawRoundedRectangle (area, cornerRadius, outlineThickness);
}

juce::Font BarMenuLookAndFeel::getPopupMenuFont()
{
    return juce::Font (14.0f, juce::Font::bold);
}

void BarMenuLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    PopupMenuItemPainter::prepareMenuWindow (menuWindow);
}
