/*
 * Draws one popup menu item in the colours and font its owner has set. A separator is finished
 * early; any other item gets its background first, and then the tick and the sub-menu arrow each
 * narrow the text area before the text is fitted into what remains. That order matters, because
 * the arrow is placed from the area the tick has left.
 */
#include "ui/foundation/widgets/PopupMenuItemPainter.h"

#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetColours.h"

void PopupMenuItemPainter::drawItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
    bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText) const
{
    using namespace WidgetColours;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = juce::jmax (0, area.getHeight());

    if (isSeparator)
    {
        // For a height of 10, m is 4: the dark line sits at y + 4 and the light one at y + 5.
        const auto m = juce::jmin (h / 2 - 1, h);
        const auto lineWidth = juce::jmax (w - 10, 0);
        g.setColour (separatorDark);
        g.fillRect (x + 5, y + m, lineWidth, juce::jmin (1, h - m));
        g.setColour (separatorLight);
        g.fillRect (x + 5, y + m + 1, lineWidth, juce::jmin (1, juce::jmax (0, h - m - 1)));
        return;
    }

    // An inactive item keeps the plain fill even under the mouse.
    const auto highlightedAndActive = isHighlighted && isActive;
    const auto ink = isActive ? textColour : inactiveTextColour;

    const juce::Rectangle<float> background ((float) x + 1.0f, (float) y, (float) juce::jmax (w - 2, 0), (float) h);
    g.setColour (highlightedAndActive ? highlightFill : itemFill);
    g.fillRoundedRectangle (background, 5.0f);

    if (highlightedAndActive)
    {
        g.setGradientFill (makeGlassBorderGradient (background.getTopLeft(), background.getBottomRight()));
        g.drawRoundedRectangle (background, 5.0f, 1.0f);
    }

    juce::Rectangle<int> textArea (x + 10, y, juce::jmax (w - 20, 0), h);

    if (isTicked)
    {
        const auto s = (float) juce::jmax (h - 8, 0);
        const juce::Point<float> corner ((float) x + 4.0f, (float) y + 4.0f);
        juce::Path tick;
        tick.startNewSubPath (corner + juce::Point<float> (0.2f * s, s * 0.5f));
        tick.lineTo (corner + juce::Point<float> (s * 0.5f, 0.8f * s));
        tick.lineTo (corner + juce::Point<float> (0.8f * s, 0.2f * s));
        g.setColour (ink);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // The tick's room is taken from both sides: an item 200 px wide and 24 high has text from
        // 29 to 171, against 10 to 190 when unticked.
        textArea = { x + 5 + h, y, juce::jmax (w - 10 - 2 * h, 0), h };
    }

    if (hasSubMenu)
    {
        // The arrow scales with the font: a height of 15 makes it 9 px high and 5.4 wide, and
        // takes 14 px from the text area.
        const auto a = 0.6f * font.getHeight();
        const auto right = (float) textArea.getRight() - 3.0f;
        const auto cy = (float) (textArea.getY() + textArea.getHeight() / 2);
        juce::Path arrow;
        arrow.addTriangle (right - 0.6f * a, cy - a * 0.5f, right, cy, right - 0.6f * a, cy + a * 0.5f);
        g.setColour (ink);
        g.fillPath (arrow);
        textArea.setWidth (textArea.getWidth() - juce::jmin (textArea.getWidth(), (int) (a + 5.0f)));
    }

    g.setColour (ink);
    g.setFont (font);
    g.drawFittedText (upperCase ? toDisplayUpperCase (text) : text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (juce::jlimit (0.1f, 10000.0f, font.getHeight() * 0.75f)));
        // Placed from the whole item, not textArea, so a tick or arrow does not move it. An odd
        // width gives its spare pixel to this half.
        g.drawText (upperCase ? toDisplayUpperCase (shortcutKeyText) : shortcutKeyText, x + w / 2, y, w - w / 2, h,
            juce::Justification::centredRight, true);
    }
}

// Acts on where the window is at the time of the call; a desktop window keeps the opacity it
// already has.
void PopupMenuItemPainter::prepareMenuWindow (juce::Component& menuWindow)
{
    // The framework makes menus opaque wherever windows cannot be translucent (X11 without a
    // compositor), which only matters for a desktop window: a child of the editor is painted
    // over it, and an opaque one would leave stale pixels outside the rounded corners.
    if (! menuWindow.isOnDesktop())
        menuWindow.setOpaque (false);
}
