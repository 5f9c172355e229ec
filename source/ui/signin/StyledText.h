#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A word-wrapped block of text with a line-height factor, made of one run or of several runs
    of their own font and colour; it reports the height it needs at a width. Message thread.
*/
class StyledText : public juce::Component
{
public:
    struct Run
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
    };

    StyledText() = default;

    /** Sets the single run's text and drops any runs. */
    void setText (const juce::String& newText);
    void setFont (const juce::Font& newFont);
    void setTextColour (juce::Colour newColour);
    void setJustification (juce::Justification newJustification);
    /** Line height as a multiple of the font height (1.45 at first). */
    void setLineHeight (float factor);
    /** Replaces the single run by these runs until the next setText. */
    void setRuns (std::vector<Run> newRuns);

    const juce::String& getText() const noexcept { return text; }
    const juce::Font& getFont() const noexcept { return font; }
    juce::Colour getTextColour() const noexcept { return colour; }
    const std::vector<Run>& getRuns() const noexcept { return runs; }

    /** The height the text needs at that width, rounded up to a whole pixel. */
    int getHeightForWidth (int width) const;

    void paint (juce::Graphics&) override;

private:
    juce::AttributedString buildAttributedString() const;

    juce::String text;
    juce::Font font { 16.0f, juce::Font::plain };
    juce::Colour colour { juce::Colours::white };
    juce::Justification justification { juce::Justification::topLeft };
    float lineHeight = 1.45f;
    std::vector<Run> runs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyledText)
};
