/*
 * Draws a combo box as an outlined pill with a chevron, and its popup menu as flat rows with a
 * one-pixel border. The box's text is not drawn here, so the control shows only that it opens a
 * menu. Menu rows paint either a separator line or an optional highlight with text over it.
 */
#include "ui/displays/spectrum/ArrowOnlyComboBoxLookAndFeel.h"

#include "ui/displays/spectrum/SpectrumColours.h"

void ArrowOnlyComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto W = (float) box.getWidth(), H = (float) box.getHeight();
    // Insetting by 1.2 on each side keeps the 1.1 wide stroke within the component. Up to 2 more
    // come off the top and then the bottom, each limited to what is left: a height of 20 gives a
    // pill of 13.6 starting at y = 3.2.
    const auto w = juce::jmax (W - 2.4f, 0.0f);
    const auto h0 = juce::jmax (H - 2.4f, 0.0f);
    const auto t = juce::jmin (h0, 2.0f);
    const auto h1 = h0 - t;
    const auto h = h1 - juce::jmin (h1, 2.0f);

    juce::Path pill;
    pill.addRoundedRectangle (1.2f, 1.2f + t, w, h, h / 2.0f, h / 2.0f, true, true, true, true);
    g.setColour (SpectrumColours::pillOutline);
    g.strokePath (pill, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto cx = (float) width * 0.5f;
    g.setColour (DisplayColours::textPrimary);
    // Both strokes end at the same low centre point, which makes the chevron point down.
    g.drawLine (cx - 0.32f * (float) width, 0.35f * (float) height, cx, 0.65f * (float) height, 2.0f);
    g.drawLine (cx + 0.32f * (float) width, 0.35f * (float) height, cx, 0.65f * (float) height, 2.0f);
}

void ArrowOnlyComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (SpectrumColours::popupBackground);
    g.setColour (SpectrumColours::pillOutline);
    g.drawRect (0, 0, width, height, 1);
}

void ArrowOnlyComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool,
    bool isHighlighted, bool, bool, const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        const auto h = juce::jmax (area.getHeight(), 0);
        // Places the line just above the middle: a row 10 high gets it at offset 4.
        const auto d = juce::jmin (h, h / 2 - 1);
        g.setColour (SpectrumColours::pillOutline);
        g.fillRect (area.getX() + 5, area.getY() + d, juce::jmax (area.getWidth() - 10, 0), juce::jmin (h - d, 1));
        return;
    }

    if (isHighlighted)
    {
        g.setColour (SpectrumColours::popupHighlight);
        g.fillRect (area);
    }
    // Tick, disabled and submenu states and the shortcut text leave no mark on the row.
    g.setColour (DisplayColours::textPrimary);
    g.setFont (getPopupMenuFont());
    g.drawText (text, area.getX() + 10, area.getY(), juce::jmax (area.getWidth() - 20, 0), juce::jmax (area.getHeight(), 0),
        juce::Justification::centredLeft, true);
}

juce::Font ArrowOnlyComboBoxLookAndFeel::getPopupMenuFont()
{
    return juce::Font (14.0f, juce::Font::plain);
}
