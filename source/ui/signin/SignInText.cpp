/*
 * Measures dialog text by laying it out off screen, and reads token claims by decoding the second
 * dot-separated part as JSON. emailFromToken builds on decodeTokenPayload, whose void result
 * becomes an empty address.
 */
#include "ui/signin/SignInText.h"

#include <cmath>

juce::Font SignInText::makeDialogTitleFont()
{
    return juce::Font (20.0f, juce::Font::bold);
}

int SignInText::measureTextHeight (const juce::String& text, const juce::Font& font, int width)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font);
    juce::TextLayout layout;
    layout.createLayout (s, (float) juce::jmax (0, width), 10000000.0f);
    return (int) std::ceil (layout.getHeight());
}

juce::var SignInText::decodeTokenPayload (const juce::String& token)
{
    juce::StringArray parts;
    parts.addTokens (token, ".", {});
    if (parts.size() < 2)
        return {};

    // Tokens use the URL-safe Base64 alphabet without padding, so the standard characters and the
    // padding are restored before decoding. A part of 6 characters gets two "=" signs.
    auto payload = parts[1].replaceCharacter ('-', '+').replaceCharacter ('_', '/');
    while (payload.length() % 4 != 0)
        payload << "=";

    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, payload))
        return {};

    return juce::JSON::parse (decoded.toUTF8());
}

juce::String SignInText::emailFromToken (const juce::String& token)
{
    const auto claims = decodeTokenPayload (token);
    if (auto* object = claims.getDynamicObject(); object != nullptr && ! object->getProperty ("email").isVoid())
        return object->getProperty ("email").toString();
    return {};
}
