/*
 * Fits captions to limited space by shrinking the font in half-pixel steps and breaking lines only
 * between words. The two-line split balances character counts, while the box fit measures real
 * widths in the given font. The box fit prefers fewer lines to larger type: it tries each line
 * count through all its sizes before adding a line. Cutting text with an ellipsis is its last
 * resort.
 */
#include "ui/foundation/widgets/CaptionLines.h"

#include <cmath>
#include <functional>
#include <limits>

std::pair<juce::String, juce::String> splitCaptionIntoTwoLines (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");
    words.removeEmptyStrings();

    if (words.size() < 2)
        return { text.trim(), {} };

    // Counted in characters: the split does not know the font, and captions are upper case.
    auto bestBreak = 1;
    auto bestLonger = std::numeric_limits<int>::max();
    for (int split = 1; split < words.size(); ++split)
    {
        const auto first = words.joinIntoString (" ", 0, split).length();
        const auto second = words.joinIntoString (" ", split).length();
        const auto longer = std::max (first, second);
        // "AB CD EF" splits into lengths 2 and 5, or 5 and 2. Both have a longer line of 5, and
        // the second test lets the later split win, giving "AB CD" over "EF".
        if (longer < bestLonger || (longer == bestLonger && first >= second))
        {
            bestLonger = longer;
            bestBreak = split;
        }
    }

    return { words.joinIntoString (" ", 0, bestBreak), words.joinIntoString (" ", bestBreak) };
}

float boldCaptionWidth (const juce::String& text, float fontHeight)
{
    return std::ceil (juce::Font (fontHeight, juce::Font::bold).getStringWidthFloat (text));
}

float fittedCaptionHeight (const juce::String& text, float availableWidth, float startHeight, float floorHeight)
{
    // Counted in whole steps so that the sizes do not drift past the floor.
    const auto steps = (int) std::floor ((startHeight - floorHeight) * 2.0f);
    // From 14 to 8 there are 12 steps, so 13 heights are tried, both ends included. A start below
    // the floor gives a negative count, which skips the loop and returns the floor.
    for (int step = 0; step <= steps; ++step)
    {
        const auto height = startHeight - 0.5f * (float) step;
        if (juce::Font (height, juce::Font::bold).getStringWidthFloat (text) <= availableWidth)
            return height;
    }
    return floorHeight;
}

namespace
{
/** The words split into `count` lines (count <= words) whose widest line is narrowest. */
juce::StringArray balancedLines (const juce::StringArray& words, int count, const juce::Font& font)
{
    const auto n = words.size();
    juce::StringArray best;
    auto bestWidest = std::numeric_limits<float>::max();
    // Each entry is the index of the word that starts the next line, so count must be at least 1.
    std::vector<int> breaks ((size_t) count - 1);

    // Every choice of break positions, in order; captions are a handful of words.
    std::function<void (int, int)> choose = [&] (int index, int from)
    {
        if (index == count - 1)
        {
            juce::StringArray lines;
            auto start = 0;
            for (const auto b : breaks)
            {
                lines.add (words.joinIntoString (" ", start, b - start));
                start = b;
            }
            lines.add (words.joinIntoString (" ", start));
            auto widest = 0.0f;
            for (const auto& line : lines)
                widest = juce::jmax (widest, font.getStringWidthFloat (line));
            // Strictly less, so among equal spreads the one with the earliest breaks stays.
            if (widest < bestWidest)
            {
                bestWidest = widest;
                best = lines;
            }
            return;
        }
        // The upper bound leaves a word for each line still to come: with 5 words on 3 lines the
        // first break goes up to 3 and the second up to 4.
        for (int b = from; b <= n - (count - 1 - index); ++b)
        {
            breaks[(size_t) index] = b;
            choose (index + 1, b + 1);
        }
    };
    choose (0, 1);
    return best;
}

float widestLine (const juce::StringArray& lines, const juce::Font& font)
{
    auto widest = 0.0f;
    for (const auto& line : lines)
        widest = juce::jmax (widest, font.getStringWidthFloat (line));
    return widest;
}

juce::String shortenedToWidth (const juce::String& line, const juce::Font& font, float width)
{
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    if (font.getStringWidthFloat (line) <= width)
        return line;
    auto kept = line;
    // Measured with the ellipsis attached and trailing spaces dropped, exactly as it is returned.
    // If not even one character fits, the ellipsis comes back alone, whatever its width.
    while (kept.isNotEmpty() && font.getStringWidthFloat (kept.trimEnd() + ellipsis) > width)
        kept = kept.dropLastCharacters (1);
    return kept.trimEnd() + ellipsis;
}
} // namespace

FittedCaption fitCaptionInBox (const juce::String& text, const juce::Font& font, float width, float height, float floorHeight)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");
    words.removeEmptyStrings();

    const auto start = font.getHeight();
    // A font already smaller than the floor is not enlarged: its own height becomes the floor and
    // steps is 0, so one size is tried.
    const auto floor = juce::jmin (start, floorHeight);
    const auto steps = (int) std::floor ((start - floor) * 2.0f);
    // Blank text yields no lines; leaving here also keeps the upper limit of the jlimit below at 1
    // or more.
    if (words.isEmpty())
        return { start, {}, false };

    for (int count = 1; count <= words.size(); ++count)
    {
        // More lines only need more height, so no later count could fit either.
        if ((float) count * floor > height)
            break;
        // The spread is chosen at the start height: widths scale with the height.
        const auto lines = count == 1 ? juce::StringArray (words.joinIntoString (" ")) : balancedLines (words, count, font);
        for (int step = 0; step <= steps; ++step)
        {
            const auto size = start - 0.5f * (float) step;
            // In a box 20 high, two lines starting from 14 are too tall until the size reaches 10;
            // only from there can the width decide.
            if ((float) count * size <= height && widestLine (lines, font.withHeight (size)) <= width)
                return { size, lines, false };
        }
    }

    const auto atFloor = font.withHeight (floor);
    // A height of 20 with a floor of 8 gives 2 lines. The limits keep one line even in a box lower
    // than the floor, and never more lines than words.
    const auto count = juce::jlimit (1, words.size(), (int) std::floor (height / floor));
    auto lines = count == 1 ? juce::StringArray (words.joinIntoString (" ")) : balancedLines (words, count, atFloor);
    for (auto& line : lines)
        line = shortenedToWidth (line, atFloor, width);
    return { floor, lines, true };
}
