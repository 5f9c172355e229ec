/*
 * Draws a popup menu in fixed dark and accent colours, with one shared look for its users. JUCE
 * calls the drawing methods: the background for the whole menu, and drawPopupMenuItem for each
 * row. A row is painted in layers, from fill and outline through tick and arrow to text, and
 * textAreaFor decides where the text may go so that it clears the tick.
 */
#include "ui/presets/FilterMenuLookAndFeel.h"

#include "ui/theme/ThemeColours.h"

namespace
{
// The default palette's dark base and accents; the menu keeps them whatever the theme.
const juce::Colour panelDark { 0xff0c0213 };
const juce::Colour accentPrimary { 0xffc315ff };
const juce::Colour accentSecondary { 0xff511ce3 };

// DeletedAtShutdown has JUCE delete the object when it shuts down; the destructor clears the
// pointer so that getShared cannot return a deleted object.
struct SharedFilterMenuLook final : FilterMenuLookAndFeel, juce::DeletedAtShutdown
{
    ~SharedFilterMenuLook() override { instance = nullptr; }
    static inline SharedFilterMenuLook* instance = nullptr;
};
} // namespace

FilterMenuLookAndFeel::FilterMenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, panelDark.withAlpha ((juce::uint8) 0xf2));
    setColour (juce::PopupMenu::textColourId, Theme::Colours::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentPrimary);
    setColour (juce::PopupMenu::highlightedTextColourId, Theme::Colours::textPrimary);
}

FilterMenuLookAndFeel& FilterMenuLookAndFeel::getShared()
{
    if (SharedFilterMenuLook::instance == nullptr)
        SharedFilterMenuLook::instance = new SharedFilterMenuLook();
    return *SharedFilterMenuLook::instance;
}

juce::Font FilterMenuLookAndFeel::getPopupMenuFont()
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold);
}

void FilterMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> r (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (panelDark.withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle (r, 8.0f);
    g.setGradientFill (juce::ColourGradient (accentSecondary, 0.0f, 0.0f, accentPrimary, (float) width, (float) height, false));
    g.drawRoundedRectangle (r, 8.0f, 1.4f);
}

juce::Rectangle<int> FilterMenuLookAndFeel::textAreaFor (juce::Rectangle<int> area, bool isTicked)
{
    // The tick takes a square as wide as the row is high, so ticked text starts 5 px after it. The
    // inset is taken off both sides: a ticked row of 200 by 24 has text at x 29, 142 px wide.
    const int inset = isTicked ? area.getHeight() + 5 : 10;
    return { area.getX() + inset, area.getY(), juce::jmax (0, area.getWidth() - 2 * inset), area.getHeight() };
}

void FilterMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable*,
    const juce::Colour*)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isSeparator)
    {
        // A dark line with a light one right below it looks engraved; in a row 10 px high they
        // fall at y 4 and 5.
        const int lineY = y + juce::jmin (h, h / 2 - 1);
        const int lineW = juce::jmax (0, w - 10);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (x + 5, lineY, lineW, 1);
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (x + 5, lineY + 1, lineW, 1);
        return;
    }

    const juce::Rectangle<float> item ((float) x + 1.0f, (float) y, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h));
    g.setColour (isHighlighted ? accentPrimary : panelDark.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (item, 5.0f);
    // A highlighted item that is inactive gets the fill but no outline.
    if (isHighlighted && isActive)
    {
        g.setGradientFill (juce::ColourGradient (accentSecondary, item.getTopLeft(), accentPrimary, item.getBottomRight(), false));
        g.drawRoundedRectangle (item, 5.0f, 1.0f);
    }

    // Read at draw time, so it does not depend on the copy the constructor stored.
    const juce::Colour textColour (Theme::Colours::textPrimary);
    if (isTicked)
    {
        // The tick's box is 4 px in from the row's top, bottom and left. For a row 24 px high it
        // is 16 px, and the stroke runs from (7.2, 12) down to (12, 16.8) and up to (16.8, 7.2),
        // measured from the row's corner.
        const int s = juce::jmax (0, h - 8);
        const float tx = (float) (x + 4), ty = (float) (y + 4), fs = (float) s;
        juce::Path tick;
        tick.startNewSubPath (tx + 0.2f * fs, ty + (float) (s / 2));
        tick.lineTo (tx + (float) (s / 2), ty + fs - 0.2f * fs);
        tick.lineTo (tx + fs - 0.2f * fs, ty + 0.2f * fs);
        g.setColour (textColour);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    auto textArea = textAreaFor (area, isTicked);
    const auto font = getPopupMenuFont();
    if (hasSubMenu)
    {
        // The 14 px font gives f = 8.4: an arrow 8.4 px high and about 5 px wide, for which the
        // text area gives up 13 px on its right.
        const float f = font.getHeight() * 0.6f;
        const float r = (float) textArea.getRight() - 3.0f;
        const float c = (float) (textArea.getY() + textArea.getHeight() / 2);
        juce::Path arrow;
        arrow.addTriangle (r - 0.6f * f, c - 0.5f * f, r, c, r - 0.6f * f, c + 0.5f * f);
        g.setColour (textColour);
        g.fillPath (arrow);
        textArea.removeFromRight (juce::jmin (textArea.getWidth(), (int) (f + 5.0f)));
    }

    g.setColour (textColour);
    g.setFont (font);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcut text is drawn at three quarters of the item's font size, 10.5 px here, in the
        // right half of the row.
        g.setFont (font.withHeight (juce::jlimit (0.1f, 10000.0f, font.getHeight() * 0.75f)));
        g.drawText (shortcutKeyText, x + w / 2, y, w - w / 2, h, juce::Justification::centredRight, true);
    }
}
