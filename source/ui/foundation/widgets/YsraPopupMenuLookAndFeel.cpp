/*
 * Styles a popup menu in two ways: applyThemeColours copies colours into the look-and-feel's ids,
 * while the drawing methods read the theme slots at paint time. Only the copied ids go stale on a
 * theme change. Sizing and painting share getPopupMenuFont and upper-case text, so a change to
 * either must reach both.
 */
#include "ui/foundation/widgets/YsraPopupMenuLookAndFeel.h"

#include "ui/foundation/widgets/PopupMenuItemPainter.h"
#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

YsraPopupMenuLookAndFeel& YsraPopupMenuLookAndFeel::getInstance()
{
    static YsraPopupMenuLookAndFeel instance;
    return instance;
}

YsraPopupMenuLookAndFeel::YsraPopupMenuLookAndFeel()
{
    applyThemeColours();
}

void YsraPopupMenuLookAndFeel::applyThemeColours()
{
    using namespace WidgetColours;
    // JUCE makes the menu window opaque when this colour is, so the half alpha lets the area
    // outside the rounded corners show through. The visible fill comes from
    // drawPopupMenuBackground.
    setColour (juce::PopupMenu::backgroundColourId, popupBackground.withAlpha ((juce::uint8) 0x80));
    setColour (juce::PopupMenu::textColourId, popupText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, popupHighlight);
    setColour (juce::PopupMenu::highlightedTextColourId, popupText);
}

void YsraPopupMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    using namespace WidgetColours;
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (darkBase.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (area, 8.0f);
    g.setGradientFill (makeLinearGradient (secondaryAccent, area.getTopLeft(), primaryAccent, area.getBottomRight()));
    g.drawRoundedRectangle (area, 8.0f, 1.4f);
}

void YsraPopupMenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

// The two unnamed parameters, an item's own icon and text colour, are ignored. The painter is
// filled anew for each item, so it takes the current theme.
void YsraPopupMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
    const juce::Drawable*, const juce::Colour*)
{
    PopupMenuItemPainter painter;
    painter.font = getPopupMenuFont();
    painter.textColour = WidgetColours::popupText;
    painter.inactiveTextColour = WidgetColours::popupInactiveText;
    painter.itemFill = WidgetColours::popupItemBackground;
    painter.highlightFill = WidgetColours::popupHighlight;
    painter.upperCase = true;
    painter.drawItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText);
}

juce::Font YsraPopupMenuLookAndFeel::getPopupMenuFont()
{
    return juce::Font (14.0f, juce::Font::bold);
}

void YsraPopupMenuLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    PopupMenuItemPainter::prepareMenuWindow (menuWindow);
}

void YsraPopupMenuLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
    int& idealWidth, int& idealHeight)
{
    // Runs first because it sets idealHeight, used below, and a width that serves as the minimum.
    // Separators keep both as they are.
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

    if (isSeparator)
        return;

    // A ticked item's text starts h + 5 in and ends h + 5 before the right edge; an arrow takes
    // a further 0.6 x font height + 5.
    const auto font = getPopupMenuFont();
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (toDisplayUpperCase (text)));
    // With a 14 px font and an item height of 24, the extra is 2 * 29 + 13 + 2 = 73, so a 100 px
    // text asks for 173.
    idealWidth = juce::jmax (idealWidth, textWidth + 2 * (idealHeight + 5) + (int) (0.6f * font.getHeight() + 5.0f) + 2);
}
