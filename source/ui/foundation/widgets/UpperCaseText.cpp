/*
 * Maps text to upper case one character at a time, without asking the locale for the ranges
 * listed. The checks run in order, exceptions before the range that contains them, and whatever
 * matches none reaches the framework's conversion.
 */
#include "ui/foundation/widgets/UpperCaseText.h"

namespace
{
bool isWithin (juce::juce_wchar c, juce::juce_wchar first, juce::juce_wchar last) noexcept
{
    return c >= first && c <= last;
}

// In these blocks each letter pair is an upper-case letter followed by its lower-case one; the
// upper one stands at an even or an odd code point.
juce::juce_wchar upperOfPair (juce::juce_wchar c, bool upperIsEven) noexcept
{
    // With upperIsEven, 0x101 is odd and therefore lower, giving 0x100; without it, 0x13A is even
    // and gives 0x139.
    const auto isLower = ((c & 1) != 0) == upperIsEven;
    return isLower ? c - 1 : c;
}
} // namespace

juce::juce_wchar toDisplayUpperCase (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return isWithin (c, 'a', 'z') ? c - 0x20 : c;

    // Latin-1 Supplement
    if (isWithin (c, 0xE0, 0xFE) && c != 0xF7)
        return c - 0x20;
    // Its capital lies outside Latin-1, so the 0x20 offset does not apply.
    if (c == 0xFF)
        return 0x178;

    // Latin Extended-A
    if (c == 0x131)
        return 'I';
    if (isWithin (c, 0x100, 0x137) || isWithin (c, 0x14A, 0x177))
        return upperOfPair (c, true);
    if (isWithin (c, 0x139, 0x148) || isWithin (c, 0x179, 0x17E))
        return upperOfPair (c, false);
    if (c == 0x17F)
        return 'S';

    // Greek
    if (c == 0x3C2)
        return 0x3A3;
    // Final sigma, 0x3C2, has returned above; this offset would turn it into 0x3A2, which is no
    // letter.
    if (isWithin (c, 0x3B1, 0x3CB))
        return c - 0x20;
    if (c == 0x3AC)
        return 0x386;
    if (isWithin (c, 0x3AD, 0x3AF))
        return c - 0x25;
    if (c == 0x3CC)
        return 0x38C;
    if (isWithin (c, 0x3CD, 0x3CE))
        return c - 0x3F;

    // Cyrillic
    if (isWithin (c, 0x430, 0x44F))
        return c - 0x20;
    if (isWithin (c, 0x450, 0x45F))
        return c - 0x50;
    if (isWithin (c, 0x460, 0x481) || isWithin (c, 0x48A, 0x4BF) || isWithin (c, 0x4D0, 0x52F))
        return upperOfPair (c, true);
    if (isWithin (c, 0x4C1, 0x4CE))
        return upperOfPair (c, false);
    // This pair is not adjacent, so upperOfPair cannot serve it.
    if (c == 0x4CF)
        return 0x4C0;

    return juce::CharacterFunctions::toUpperCase (c);
}

juce::String toDisplayUpperCase (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result += toDisplayUpperCase (p.getAndAdvance());

    return result;
}
