/*
 * Walks XML or JSON text byte by byte, tracking the current depth and the deepest one reached, and
 * returns once the deepest passes the limit. Neither scan validates the text: an unterminated
 * construct runs to the end, and surplus closers leave the depth at 0.
 */
#include "core/NestingDepthCheck.h"

#include <cstring>

namespace
{
/** Index just past the first occurrence of the terminator at or after start, or the length. */
size_t skipPast (const char* text, size_t length, size_t start, const char* terminator)
{
    const auto termLength = std::strlen (terminator);
    for (size_t i = start; i + termLength <= length; ++i)
        if (std::memcmp (text + i, terminator, termLength) == 0)
            return i + termLength;
    return length;
}

bool startsWithAt (const char* text, size_t length, size_t at, const char* prefix)
{
    const auto prefixLength = std::strlen (prefix);
    return at + prefixLength <= length && std::memcmp (text + at, prefix, prefixLength) == 0;
}
} // namespace

int measureXmlNestingDepth (const juce::String& text, int limit)
{
    // Every character that matters here is ASCII, so the UTF-8 bytes can be walked directly.
    const char* s = text.toRawUTF8();
    const auto n = std::strlen (s);
    int depth = 0, deepest = 0;

    for (size_t i = 0; i < n;)
    {
        if (s[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWithAt (s, n, i, "<!--"))
        {
            // The search starts after the opener, so the dashes of "<!-->" cannot also serve as
            // its end.
            i = skipPast (s, n, i + 4, "-->");
            continue;
        }
        if (startsWithAt (s, n, i, "<![CDATA["))
        {
            i = skipPast (s, n, i + 9, "]]>");
            continue;
        }
        if (startsWithAt (s, n, i, "<?"))
        {
            i = skipPast (s, n, i + 2, "?>");
            continue;
        }

        const bool closing = i + 1 < n && s[i + 1] == '/';
        const bool declaration = i + 1 < n && s[i + 1] == '!';

        // The tag runs to the first '>' outside quotes; a '/' just before it closes it at once.
        size_t j = i + 1;
        char quote = 0, lastSignificant = 0;
        // Keeps a '>' inside a DOCTYPE's [ ... ] part from ending the declaration early.
        int bracketDepth = 0;
        for (; j < n; ++j)
        {
            const char c = s[j];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'')
                quote = c;
            else if (declaration && c == '[')
                ++bracketDepth;
            else if (declaration && c == ']')
                --bracketDepth;
            else if (c == '>' && bracketDepth <= 0)
                break;
            // Quoted characters never get here, so in <a b="x/"> the last one noted is the opening
            // quote and the tag is not taken for an empty element.
            if (! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) c))
                lastSignificant = c;
        }

        // For <a><b/></a>, a raises depth and deepest to 1, b raises only deepest to 2, and </a>
        // brings depth back to 0; the result is 2.
        if (closing)
            depth = juce::jmax (0, depth - 1);
        else if (! declaration)
        {
            // An empty element is a level too, for as long as it is read.
            deepest = juce::jmax (deepest, depth + 1);
            if (lastSignificant != '/')
                ++depth;
            if (deepest > limit)
                return deepest;
        }
        // Without a closing '>' j equals n, so this ends the loop.
        i = j + 1;
    }
    return deepest;
}

int measureJsonNestingDepth (const juce::String& text, int limit)
{
    const char* s = text.toRawUTF8();
    int depth = 0, deepest = 0;
    bool inString = false;

    for (; *s != 0; ++s)
    {
        const char c = *s;
        if (inString)
        {
            // Steps over the escaped character, so \" does not end the string; the test for 0
            // keeps the walk from passing the terminator.
            if (c == '\\' && s[1] != 0)
                ++s;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            deepest = juce::jmax (deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
        else if (c == ']' || c == '}')
            depth = juce::jmax (0, depth - 1);
    }
    return deepest;
}
