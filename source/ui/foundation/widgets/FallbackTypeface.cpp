/*
 * Combines two typefaces into one by choosing between them per character. getGlyphPositions()
 * splits the text into runs, lets the chosen typeface lay out each run, and marks the fallback's
 * glyph numbers with a bit. The outline and edge table methods read that bit to send a glyph back
 * to the typeface it came from. The choice rests on comparing outlines with the missing-glyph
 * shape recorded in the constructor, and the answers are cached per character.
 */
#include "ui/foundation/widgets/FallbackTypeface.h"

// The base class is initialised before the members, so the name and style are read before
// primaryToUse is moved from. The primary must not be null.
FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryToUse, juce::Typeface::Ptr fallbackToUse)
    : juce::Typeface (primaryToUse->getName(), primaryToUse->getStyle()), primary (std::move (primaryToUse)), fallback (std::move (fallbackToUse))
{
    // A private-use character of the last plane: no font draws it, so this is the box.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    primary->getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x10FFFD), glyphs, offsets);
    if (! glyphs.isEmpty())
        primary->getOutlineForGlyph (glyphs.getFirst(), missingGlyphShape);
}

float FallbackTypeface::getAscent() const { return primary->getAscent(); }
float FallbackTypeface::getDescent() const { return primary->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return primary->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const { return primary->isHinted(); }

bool FallbackTypeface::primaryDraws (juce::juce_wchar character)
{
    // Guards the coverage map, which is both read and filled here; the lock is held during the
    // glyph lookup as well.
    const juce::ScopedLock sl (coverageLock);
    if (const auto known = coverage.find (character); known != coverage.end())
        return known->second;

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    primary->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);
    juce::Path shape;
    const bool hasShape = ! glyphs.isEmpty() && primary->getOutlineForGlyph (glyphs.getFirst(), shape);
    // Only an outline equal to the recorded box sends a character to the fallback. Characters
    // without an outline, such as a space, stay with the primary, and so does everything when no
    // box shape was recorded.
    const bool draws = ! hasShape || missingGlyphShape.isEmpty() || shape != missingGlyphShape;
    coverage.emplace (character, draws);
    return draws;
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // There is one more offset than there are glyphs: the leading zero is the start, and each
    // further entry is the right edge of a glyph. getStringWidth() relies on this when it takes
    // the last entry as the width.
    xOffsets.add (0.0f);
    float x = 0.0f;

    // Runs of one typeface keep that typeface's kerning inside the run.
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto runStart = t;
        const bool usePrimary = primaryDraws (*t);
        while (! t.isEmpty() && primaryDraws (*t) == usePrimary)
            ++t;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        auto& source = usePrimary ? *primary : *fallback;
        source.getGlyphPositions (juce::String (runStart, t), runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (usePrimary ? runGlyphs[i] : (runGlyphs[i] | fallbackGlyphBit));
            // Run offsets start at zero, so the width of the earlier runs is added: after a first
            // run 20 wide, a glyph ending at 7 in its own run ends at 27 in the text.
            xOffsets.add (x + runOffsets[i + 1]);
        }
        if (! runOffsets.isEmpty())
            x += runOffsets.getLast();
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if ((glyphNumber & fallbackGlyphBit) != 0)
        return fallback->getOutlineForGlyph (glyphNumber & ~fallbackGlyphBit, path);
    return primary->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if ((glyphNumber & fallbackGlyphBit) != 0)
        return fallback->getEdgeTableForGlyph (glyphNumber & ~fallbackGlyphBit, transform, fontHeight);
    return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}
