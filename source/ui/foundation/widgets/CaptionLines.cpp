#include "ui/foundation/widgets/CaptionLines.h"

#include <cmath>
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
    for (int step = 0; step <= steps; ++step)
    {
        const auto height = startHeight - 0.5f * (float) step;
        if (juce::Font (height, juce::Font::bold).getStringWidthFloat (text) <= availableWidth)
            return height;
    }
    return floorHeight;
}
