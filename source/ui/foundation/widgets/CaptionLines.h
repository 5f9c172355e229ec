#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>

/** Splits a caption that does not fit on one line into two lines, only at spaces: every word
    kept whole, the break where the longer line is shortest (on a tie, the longer line first).
    A caption of one word comes back whole as the first line, with an empty second line: it is
    shrunk, never broken. The labelled toggle rows and the knobs share this rule. */
std::pair<juce::String, juce::String> splitCaptionIntoTwoLines (const juce::String& text);

/** The width of a text in a bold font of that height, rounded up to a whole pixel: the measure
    captions are fitted by. */
float boldCaptionWidth (const juce::String& text, float fontHeight);

/** The largest bold font height from `startHeight` down to `floorHeight`, in half-pixel steps,
    at which the text fits the width; `floorHeight` when none does (the text is then cut with
    "…" where it is drawn). */
float fittedCaptionHeight (const juce::String& text, float availableWidth, float startHeight, float floorHeight);
