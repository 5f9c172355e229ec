#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/*  Parameter values in preset files: their text forms, strict reading of untrusted text, and
    the plain value a file asks a parameter for. Message thread.
*/
namespace PresetValues
{
enum class Kind
{
    none,
    switchKind,
    real,
    integer,
    choice
};

Kind kindOf (const juce::RangedAudioParameter* parameter);

/** The framework's double text form: 0.0, -6.300000190734863, 2.5e6. */
juce::String formatDouble (double value);

/** A finite number written in full ("1.5", " -3 ", "2e3"); nothing for empty text, "abc",
    "1.5x", "nan" or "inf". */
std::optional<double> parseNumber (const juce::String& text);

/** The parameter's current plain value as a full-state file stores it: normalised value
    clamped to 0..1, mapped through the range and snapped. */
double fullStateValueOf (const juce::RangedAudioParameter& parameter);

/** Writes the group-file attribute of a parameter ("1"/"0", a double, a rounded integer or
    index) and returns true; false, writing nothing, for a parameter of no known kind. With
    forceOn the value is written as "1" (the slot-2 enable switch in slot-2 groups). */
bool writeParameterAttribute (const juce::RangedAudioParameter* parameter, const juce::String& id, juce::XmlElement* root, bool forceOn = false);

/** The normalised value a group-file attribute text asks for, clamped into the range; nothing
    when the text is not a finite number or the parameter has no known kind. */
std::optional<float> normalisedFromGroupText (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** The normalised value a full-state plain value asks for (snapped, clamped). */
float normalisedFromPlain (const juce::RangedAudioParameter& parameter, double plain);
} // namespace PresetValues
