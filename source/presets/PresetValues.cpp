/*
 * Converts parameter values between the normalised 0..1 form, plain numbers and the text stored in
 * preset files. kindOf sorts a parameter by its class, and both the attribute writer and the
 * group-text reader branch on that answer. Reading goes from strict number parsing through
 * truncation or clamping to a snapped, normalised value. Nothing here changes a parameter.
 */
#include "presets/PresetValues.h"

#include <climits>
#include <cmath>

namespace PresetValues
{
namespace
{
    /** Rounds to the nearest integer, halves to even. */
    int roundHalfEven (double value)
    {
        // The clamp comes first because casting a double outside the int range is undefined. Under
        // the default rounding mode 2.5 gives 2 and 3.5 gives 4.
        return (int) std::nearbyint (juce::jlimit ((double) INT_MIN, (double) INT_MAX, value));
    }

    /** The integer part, as "1.0" and "2.7" read as 1 and 2. */
    int truncated (double value)
    {
        return (int) juce::jlimit ((double) INT_MIN, (double) INT_MAX, std::trunc (value));
    }
} // namespace

Kind kindOf (const juce::RangedAudioParameter* parameter)
{
    // A null pointer fails each cast and ends as Kind::none. The static casts elsewhere in this
    // namespace rely on this answer.
    if (dynamic_cast<const juce::AudioParameterBool*> (parameter) != nullptr)
        return Kind::switchKind;
    if (dynamic_cast<const juce::AudioParameterFloat*> (parameter) != nullptr)
        return Kind::real;
    if (dynamic_cast<const juce::AudioParameterInt*> (parameter) != nullptr)
        return Kind::integer;
    if (dynamic_cast<const juce::AudioParameterChoice*> (parameter) != nullptr)
        return Kind::choice;
    return Kind::none;
}

juce::String formatDouble (double value)
{
    return juce::var (value).toString();
}

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto first = trimmed[0];
    // Words such as "nan" and "inf" stop here; a signed "-inf" gets past and is refused by the
    // finite check below.
    if (! (juce::CharacterFunctions::isDigit (first) || first == '-' || first == '+' || first == '.'))
        return std::nullopt;

    auto cursor = trimmed.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (cursor);
    // Text left after the number, as the x in "1.5x", means the whole is refused.
    if (! cursor.isEmpty() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

double fullStateValueOf (const juce::RangedAudioParameter& parameter)
{
    if (kindOf (&parameter) == Kind::switchKind)
        return parameter.getValue() >= 0.5f ? 1.0 : 0.0;

    const auto& range = parameter.getNormalisableRange();
    return (double) range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

bool writeParameterAttribute (const juce::RangedAudioParameter* parameter, const juce::String& id, juce::XmlElement* root, bool forceOn)
{
    if (parameter == nullptr || root == nullptr)
        return false;

    switch (kindOf (parameter))
    {
        case Kind::switchKind:
            root->setAttribute (id, forceOn || parameter->getValue() >= 0.5f ? "1" : "0");
            return true;
        case Kind::real:
            root->setAttribute (id, formatDouble ((double) static_cast<const juce::AudioParameterFloat*> (parameter)->get()));
            return true;
        case Kind::integer:
            root->setAttribute (id, juce::String (roundHalfEven ((double) static_cast<const juce::AudioParameterInt*> (parameter)->get())));
            return true;
        case Kind::choice:
            root->setAttribute (id, juce::String (roundHalfEven ((double) static_cast<const juce::AudioParameterChoice*> (parameter)->getIndex())));
            return true;
        case Kind::none:
            break;
    }
    return false;
}

float normalisedFromPlain (const juce::RangedAudioParameter& parameter, double plain)
{
    const auto& range = parameter.getNormalisableRange();
    // Clamping in double precision before narrowing keeps huge numbers from overflowing the float.
    // In a linear range of 0 to 10, 14 becomes 10 and returns 1.0.
    const auto clamped = juce::jlimit ((double) range.start, (double) range.end, plain);
    return range.convertTo0to1 (range.snapToLegalValue ((float) clamped));
}

std::optional<float> normalisedFromGroupText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto number = parseNumber (text);
    if (! number.has_value())
        return std::nullopt;

    switch (kindOf (&parameter))
    {
        case Kind::switchKind:
            // The fraction is dropped before the test, so "0.7" is off while "1.0" and "-1" are
            // on.
            return truncated (*number) != 0 ? 1.0f : 0.0f;
        case Kind::real:
            return normalisedFromPlain (parameter, *number);
        case Kind::integer:
            return normalisedFromPlain (parameter, (double) truncated (*number));
        case Kind::choice:
        {
            const auto count = static_cast<const juce::AudioParameterChoice&> (parameter).choices.size();
            // With four choices, "7" is held to index 3. The inner maximum keeps the upper limit
            // at 0 when the list is empty.
            return normalisedFromPlain (parameter, (double) juce::jlimit (0, juce::jmax (0, count - 1), truncated (*number)));
        }
        case Kind::none:
            break;
    }
    return std::nullopt;
}
} // namespace PresetValues
