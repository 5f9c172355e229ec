/*
 * Turns typed text into a checked number, then applies it to a slider as one finished gesture.
 */
#include "ui/displays/common/TypedValueCommit.h"

#include <cmath>

std::optional<double> parseTypedValue (const juce::String& text)
{
    const auto trimmed = text.trim();
    // getDoubleValue gives 0 for text without a number, so "abc" is turned away here instead of
    // being read as 0.
    if (! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

bool commitTypedValue (RelativeDragSlider& slider, const juce::String& text)
{
    const auto value = parseTypedValue (text);
    if (! value.has_value())
        return false;

    slider.setValueAsCompleteGesture (juce::jlimit (slider.getMinimum(), slider.getMaximum(), *value));
    return true;
}
