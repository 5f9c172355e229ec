#include "ui/foundation/widgets/CaptionLines.h"

#include <gtest/gtest.h>

namespace
{
const juce::Font bold (40.0f, juce::Font::bold);

float widthAt (const juce::String& text, float height)
{
    return bold.withHeight (height).getStringWidthFloat (text);
}
} // namespace

// A caption fitted into a box: shrink on one line to the floor first, then break between
// words, and only then cut with "…".
TEST (CaptionFit, ShrinksThenBreaksBetweenWordsThenShortens)
{
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    // Fits as it is.
    auto fit = fitCaptionInBox ("WELCOME", bold, widthAt ("WELCOME", 40.0f) + 1.0f, 150.0f, 24.0f);
    EXPECT_FLOAT_EQ (fit.fontHeight, 40.0f);
    EXPECT_EQ (fit.lines, juce::StringArray ("WELCOME"));
    EXPECT_FALSE (fit.shortened);

    // A little too wide: it shrinks on its one line rather than breaking.
    const juce::String two ("WELCOME HOME");
    fit = fitCaptionInBox (two, bold, widthAt (two, 36.0f) + 0.1f, 150.0f, 24.0f);
    EXPECT_EQ (fit.lines.size(), 1);
    EXPECT_LE (fit.fontHeight, 36.0f);
    EXPECT_GE (fit.fontHeight, 35.5f);

    // Too wide even at the floor on one line: two lines of whole words, as large as they fit.
    fit = fitCaptionInBox (two, bold, widthAt ("WELCOME", 40.0f) + 0.5f, 80.0f, 30.0f);
    EXPECT_EQ (fit.lines, juce::StringArray ("WELCOME", "HOME"));
    EXPECT_FLOAT_EQ (fit.fontHeight, 40.0f);
    EXPECT_FALSE (fit.shortened);

    // Two lines need the box's height: in 70 the two lines shrink to 35.
    fit = fitCaptionInBox (two, bold, widthAt ("WELCOME", 40.0f) + 0.5f, 70.0f, 30.0f);
    EXPECT_EQ (fit.lines.size(), 2);
    EXPECT_FLOAT_EQ (fit.fontHeight, 35.0f);

    // The widest line is kept narrow: the narrow "I" joins the long word, the wide "WW" goes alone.
    fit = fitCaptionInBox ("I VERYLONGWORD WW", bold, widthAt ("I VERYLONGWORD", 40.0f) + 0.5f, 100.0f, 39.0f);
    EXPECT_EQ (fit.lines, juce::StringArray ("I VERYLONGWORD", "WW"));

    // One word wider than the box at the floor: cut with "…" within the width.
    fit = fitCaptionInBox ("SUPERCALIFRAGILISTIC", bold, 120.0f, 150.0f, 24.0f);
    EXPECT_TRUE (fit.shortened);
    ASSERT_EQ (fit.lines.size(), 1);
    EXPECT_TRUE (fit.lines[0].endsWith (ellipsis));
    EXPECT_LE (widthAt (fit.lines[0], 24.0f), 120.0f);
    EXPECT_FLOAT_EQ (fit.fontHeight, 24.0f);

    // Nothing to fit.
    EXPECT_TRUE (fitCaptionInBox ("  ", bold, 100.0f, 100.0f, 20.0f).lines.isEmpty());
}
