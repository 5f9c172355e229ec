#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>

/** Splits a caption that does not fit on one line into two lines of at most nine characters,
    at spaces where it can: words fill the first line, the first word that does not fit starts
    the second, words that fit on neither are dropped. A first word longer than nine characters
    is cut after its ninth; a caption of nine characters or fewer is cut in the middle. The
    labelled toggle rows and the knobs share this rule. */
std::pair<juce::String, juce::String> splitCaptionIntoTwoLines (const juce::String& text);

/** The width of a text in a bold font of that height, rounded up to a whole pixel: the measure
    captions are fitted by. */
float boldCaptionWidth (const juce::String& text, float fontHeight);
