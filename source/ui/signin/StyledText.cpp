/*
 * Builds an attributed string from the text or the runs each time it measures or paints, so both
 * wrap by the same rules. The setters only store and repaint; a parent that sizes this component
 * by getHeightForWidth has to ask again after a change.
 */
#include "ui/signin/StyledText.h"

#include <cmath>

void StyledText::setText (const juce::String& newText)
{
    text = newText;
    runs.clear();
    repaint();
}

void StyledText::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void StyledText::setTextColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void StyledText::setJustification (juce::Justification newJustification)
{
    justification = newJustification;
    repaint();
}

void StyledText::setLineHeight (float factor)
{
    lineHeight = factor;
    repaint();
}

void StyledText::setRuns (std::vector<Run> newRuns)
{
    runs = std::move (newRuns);
    repaint();
}

juce::AttributedString StyledText::buildAttributedString() const
{
    juce::AttributedString s;
    s.setJustification (justification);
    s.setWordWrap (juce::AttributedString::byWord);
    // Only the part of the factor above 1 becomes extra spacing: a font height of 16 at 1.45 adds
    // 7.2 pixels. Factors below 1 add none, and runs with other fonts still use this component's
    // own font height.
    s.setLineSpacing (juce::jmax (0.0f, (lineHeight - 1.0f) * font.getHeight()));

    if (runs.empty())
        s.append (text, font, colour);
    else
        for (const auto& run : runs)
            s.append (run.text, run.font, run.colour);

    return s;
}

int StyledText::getHeightForWidth (int width) const
{
    juce::TextLayout layout;
    layout.createLayout (buildAttributedString(), (float) juce::jmax (0, width), 10000000.0f);
    if (layout.getNumLines() == 0)
        return 0;

    // The height runs from the top of the first line to the bottom of the last.
    const auto top = layout.getLine (0).getLineBounds().getY();
    const auto bottom = layout.getLine (layout.getNumLines() - 1).getLineBounds().getBottom();
    return (int) std::ceil (bottom - top);
}

void StyledText::paint (juce::Graphics& g)
{
    juce::TextLayout layout;
    layout.createLayout (buildAttributedString(), (float) getWidth(), 10000000.0f);
    layout.draw (g, getLocalBounds().toFloat());
}
