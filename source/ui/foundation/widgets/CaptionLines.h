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

/** A caption laid out in a box: its font height and its lines (only whole words on a line). */
struct FittedCaption
{
    float fontHeight = 0.0f;
    juce::StringArray lines;
    bool shortened = false; // a line ends in "…": nothing fitted even at the floor
};

/** Fits a caption into a box the way captions are fitted here: on one line, shrinking from the
    font's height down to `floorHeight`; then on two (three …) lines broken only between words,
    the words spread so the widest line is as narrow as it can be, again from the font's height
    down to the floor; and only when nothing fits at the floor, on as many lines as the box
    holds at the floor with every line too wide ending in "…". A line is as high as the font. */
FittedCaption fitCaptionInBox (const juce::String& text, const juce::Font& font, float width, float height, float floorHeight);
