#pragma once

#include <juce_graphics/juce_graphics.h>

#include <unordered_map>

/** A typeface that draws each character with its primary typeface when that has a glyph for
    it, and with a second typeface otherwise. The framework's own fallback never takes over for
    system fonts, because they draw a missing character as their "missing glyph" box. Widths,
    ascent and kerning of what the primary draws stay the primary's. */
class FallbackTypeface : public juce::Typeface
{
public:
    FallbackTypeface (juce::Typeface::Ptr primaryToUse, juce::Typeface::Ptr fallbackToUse);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;
    bool isHinted() const override;

    /** True when the primary typeface has a glyph of its own for the character. */
    bool primaryDraws (juce::juce_wchar character);

private:
    // Glyph numbers of the fallback carry this bit; characters never reach it.
    static constexpr int fallbackGlyphBit = 0x40000000;

    juce::Typeface::Ptr primary, fallback;
    juce::Path missingGlyphShape;
    juce::CriticalSection coverageLock;
    std::unordered_map<juce::juce_wchar, bool> coverage;
};
