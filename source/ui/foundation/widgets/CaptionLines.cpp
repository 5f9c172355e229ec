#include "ui/foundation/widgets/CaptionLines.h"

#include <cmath>

namespace
{
constexpr int maxLineCharacters = 9;
}

std::pair<juce::String, juce::String> splitCaptionIntoTwoLines (const juce::String& text)
{
    if (text.length() <= maxLineCharacters)
        return { text.substring (0, text.length() / 2), text.substring (text.length() / 2) };

    juce::StringArray words;
    words.addTokens (text, " ", "");
    words.removeEmptyStrings();

    juce::String first, second;
    int index = 0;

    for (; index < words.size(); ++index)
    {
        const auto joined = first.isEmpty() ? words[index] : first + " " + words[index];

        if (joined.length() > maxLineCharacters)
            break;

        first = joined;
    }

    if (first.isEmpty())
        return { text.substring (0, maxLineCharacters), text.substring (maxLineCharacters) };

    if (index < words.size())
    {
        second = words[index++];

        for (; index < words.size(); ++index)
        {
            const auto joined = second + " " + words[index];

            if (joined.length() > maxLineCharacters)
                break;

            second = joined;
        }
    }

    if (second.isEmpty())
        second = text.substring (maxLineCharacters);

    return { first, second };
}

float boldCaptionWidth (const juce::String& text, float fontHeight)
{
    return std::ceil (juce::Font (fontHeight, juce::Font::bold).getStringWidthFloat (text));
}
