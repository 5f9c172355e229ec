#pragma once

#include "ui/displays/common/RelativeDragSlider.h"

#include <optional>

/** Reads a value the user typed into a slider row's value label: trimmed; text without any
    decimal digit is rejected; otherwise the number at its start ("-120" reads -120, "12 dB"
    reads 12, a text not starting with a number reads 0); infinite or NaN results are rejected. */
std::optional<double> parseTypedValue (const juce::String& text);

/** Applies a typed value to the slider: clamped to its range and set as one complete gesture.
    Answers false, changing nothing, when parseTypedValue rejects the text; the caller then
    restores its value text from the slider. Message thread. */
bool commitTypedValue (RelativeDragSlider& slider, const juce::String& text);
