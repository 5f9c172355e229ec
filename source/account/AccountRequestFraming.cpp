/*
 * Builds the header lines and result text used with the account service, and turns its replies
 * into tokens, error texts and typed values. Raw JSON text is parsed by parseUntrustedJson, and
 * the token readers then pick members through ReplyFields::credential, so a missing, mistyped or
 * unprintable token ends up as an empty string. The error readers take a reply that is already
 * parsed and hand its parts to errorValueToText, which calls itself for nested values and drops
 * members with secret-looking names.
 */
#include "account/AccountRequestFraming.h"

#include "account/AccountServiceSettings.h"
#include "account/TwoFactorErrorMessage.h"
#include "core/UntrustedText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
// Matches parts of names, so "refresh_token" and "Access_Token" both count as secret; a harmless
// "token_type" is hidden as well.
bool isSecretMemberName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    return lower.contains ("token") || lower.contains ("password") || lower.contains ("challenge")
           || lower.contains ("device_code") || lower.contains ("secret");
}

juce::String jsonMemberOf (const juce::String& jsonText, const juce::Identifier& name)
{
    // Text that is not JSON, a missing member and an unusable value all become an empty string,
    // which lets callers try the next source with isNotEmpty().
    return ReplyFields::credential (parseUntrustedJson (jsonText), name).value_or (juce::String());
}

juce::String withDoubleQuotes (const juce::String& text)
{
    // Changes every apostrophe, including those inside values, which is why callers parse the
    // untouched text first.
    return text.replaceCharacter ('\'', '"');
}
} // namespace

juce::String appendAuthHeaders()
{
    return juce::String ("X-Korvane-Client: ") + clientTypeName() + "\r\n" + "X-Korvane-Auth: 2\r\n";
}

const char* clientTypeName()
{
    // Any wrapper type not listed, the undefined one included, is reported as standalone.
    switch (juce::PluginHostType::getPluginLoadedAs())
    {
        case juce::AudioProcessor::wrapperType_VST3:
            return "vst3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return "au";
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
            return "auv3";
        case juce::AudioProcessor::wrapperType_AAX:
            return "aax";
        default:
            return "standalone";
    }
}

// JSON::toString adds the quotes and escapes: the tokens a"b and an empty string give
// {"token":"a\"b","refresh_token":""}.
juce::String workerResultText (const juce::String& accessToken, const juce::String& refreshToken)
{
    // Written by hand because the framework's one-line form puts spaces after colons and commas.
    return "{\"token\":" + juce::JSON::toString (juce::var (accessToken)) + ",\"refresh_token\":"
           + juce::JSON::toString (juce::var (refreshToken)) + "}";
}

juce::String replyErrorText (const juce::var& reply, const juce::String& fallback)
{
    if (! isJsonObject (reply) || ! reply.hasProperty ("detail"))
        return fallback;

    const auto detail = reply["detail"];
    // An empty translation means the detail is not a known two-factor case, so the general rules
    // below apply.
    if (auto translated = twoFactorErrorMessage (detail); translated.isNotEmpty())
        return translated;

    if (isJsonObject (detail) && detail.hasProperty ("message"))
        return errorValueToText (detail["message"]);

    // A detail without "message" is flattened whole: {"email":["Taken","Too long"]} reads "email:
    // Taken, Too long".
    return errorValueToText (detail);
}

juce::String errorValueToText (const juce::var& value)
{
    if (value.isString())
        return value.toString();

    if (const auto* array = value.getArray())
    {
        juce::StringArray items;
        for (const auto& element : *array)
            items.add (errorValueToText (element));
        return items.joinIntoString (", ");
    }

    if (auto* object = value.getDynamicObject())
    {
        juce::StringArray items;
        for (const auto& member : object->getProperties())
        {
            const auto name = member.name.toString();
            // Checked at every depth, because nested objects come back through this loop.
            if (isSecretMemberName (name))
                continue;
            const auto text = errorValueToText (member.value);
            // A member without a name shows only its value, without a leading colon.
            items.add (name.isNotEmpty() ? name + ": " + text : text);
        }
        return items.joinIntoString ("; ");
    }

    return juce::JSON::toString (value, true);
}

// The flag also changes how a "detail" object reads: {"detail":{"message":"Nope"}} gives "Nope"
// when it is true, but "message: Nope" when it is false.
juce::String failedReplyText (const juce::var& reply, const juce::String& fallback, bool translateTwoFactorCodes)
{
    auto* object = reply.getDynamicObject();
    if (object == nullptr)
        return fallback;

    if (reply.hasProperty ("detail"))
        return translateTwoFactorCodes ? replyErrorText (reply, fallback) : errorValueToText (reply["detail"]);
    if (reply.hasProperty ("error"))
        return errorValueToText (reply["error"]);
    if (reply.hasProperty ("errors"))
        return errorValueToText (reply["errors"]);

    // Only the first member without a secret name is shown: {"token":"x","email":"Taken"} gives
    // "email: Taken". An empty object, or one with nothing but secrets, reaches the fallback.
    for (const auto& member : object->getProperties())
    {
        const auto name = member.name.toString();
        if (! isSecretMemberName (name))
            return name + ": " + errorValueToText (member.value);
    }
    return fallback;
}

juce::String stripBearerPrefix (const juce::String& text)
{
    auto t = text.trim();
    // The match is case-sensitive and removes one prefix of seven characters, so "  Bearer  abc "
    // becomes "abc".
    if (t.startsWith ("Bearer "))
        t = t.substring (7).trim();
    return t;
}

juce::String accessTokenFromJson (const juce::String& jsonText)
{
    // An "access_token" that is present but unusable does not end the search; "token" is still
    // tried.
    if (auto access = jsonMemberOf (jsonText, "access_token"); access.isNotEmpty())
        return access;
    return jsonMemberOf (jsonText, "token");
}

juce::String refreshTokenFromJson (const juce::String& jsonText)
{
    return jsonMemberOf (jsonText, "refresh_token");
}

juce::String normaliseAccessToken (const juce::String& text)
{
    const auto t = stripBearerPrefix (text);
    // A brace anywhere marks the text as JSON. A bare token is checked here because it does not
    // pass through credential().
    if (! t.containsChar ('{'))
        return isHeaderSafe (t) ? t : juce::String();

    if (auto r = accessTokenFromJson (t); r.isNotEmpty())
        return r;
    // JSON text without a token is not a token: handing it on would put a whole reply into an
    // Authorization header and into the token file.
    return accessTokenFromJson (withDoubleQuotes (t));
}

juce::String extractRefreshToken (const juce::String& text)
{
    const auto t = text.trim();
    // Unlike normaliseAccessToken(), a bare string is not accepted as a token here.
    if (! t.containsChar ('{'))
        return {};
    if (auto r = refreshTokenFromJson (t); r.isNotEmpty())
        return r;
    return refreshTokenFromJson (withDoubleQuotes (t));
}

juce::String refreshTokenFromCookies (const juce::StringPairArray& responseHeaders)
{
    juce::String found;
    const auto& keys = responseHeaders.getAllKeys();
    const auto& values = responseHeaders.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
    {
        if (! keys[i].trim().equalsIgnoreCase ("set-cookie"))
            continue;

        // Repeated headers arrive joined with commas, in order; the last cookie wins.
        const auto& value = values[i];
        // Searching from the end picks the newest of several joined cookies: "refresh_token=old;
        // Path=/, refresh_token=new; HttpOnly" gives "new".
        const auto at = value.lastIndexOf ("refresh_token=");
        if (at < 0)
            continue;

        // 14 is the length of "refresh_token=". Without a semicolon the rest of the value is
        // taken.
        const auto token = value.substring (at + 14).upToFirstOccurrenceOf (";", false, false).trim();
        // An empty value passes this check, so a later header that clears the cookie also clears
        // an earlier token; an unprintable value leaves the earlier one in place.
        if (isHeaderSafe (token))
            found = token;
    }
    return found;
}

// The settings are read on each call, so an override applies to the next address built.
juce::String twoFactorUrl (const juce::String& subPath)
{
    return getAccountServiceSettings().baseAddress + "api/v1/authentication/two-factor-authentication/" + subPath;
}

juce::var parseUntrustedJson (const juce::String& text)
{
    juce::var parsed;
    // Returns void on failure, which isJsonObject() rejects, so readers see a bad reply as one
    // without members.
    if (UntrustedText::parseJson (text, parsed).failed())
        return {};
    return parsed;
}

bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

// An empty string passes; callers that need a value must test for that themselves, as credential()
// does.
bool isHeaderSafe (const juce::String& value)
{
    // Printable ASCII only: beside CR, LF and the other C0 controls this keeps out DEL, the C1
    // controls (U+0085 is a line break to some parsers) and bytes no token of ours carries.
    for (auto p = value.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

namespace ReplyFields
{
std::optional<juce::String> text (const juce::var& reply, const juce::Identifier& name)
{
    if (! isJsonObject (reply) || ! reply.hasProperty (name))
        return std::nullopt;
    const auto value = reply[name];
    if (! value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<juce::String> credential (const juce::var& reply, const juce::Identifier& name)
{
    auto value = text (reply, name);
    if (! value.has_value())
        return std::nullopt;
    // Trimming comes before the check, so "abc\r\n" yields "abc", while "a\nb" is still refused.
    auto trimmed = value->trim();
    if (trimmed.isEmpty() || ! isHeaderSafe (trimmed))
        return std::nullopt;
    return trimmed;
}

std::optional<double> number (const juce::var& reply, const juce::Identifier& name)
{
    if (! isJsonObject (reply) || ! reply.hasProperty (name))
        return std::nullopt;
    const auto value = reply[name];
    // The type is tested first because a var holding text would also convert to a double, giving 0
    // for "abc".
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return std::nullopt;
    const auto d = static_cast<double> (value);
    // NaN must stop here: it compares false with both limits in wholeNumber() and would reach the
    // int conversion unclamped.
    if (! std::isfinite (d))
        return std::nullopt;
    return d;
}

int wholeNumber (const juce::var& reply, const juce::Identifier& name, int fallback, int minimum, int maximum)
{
    const auto value = number (reply, name);
    // The fallback is returned as given, without being held to the range.
    if (! value.has_value())
        return fallback;
    // Clamped before the conversion: a huge number does not fit an int.
    const auto clamped = juce::jlimit (static_cast<double> (minimum), static_cast<double> (maximum), std::trunc (*value));
    // With the range 1 to 60, 4.9 gives 4, 0.5 gives 1 and 1e12 gives 60.
    return static_cast<int> (clamped);
}
} // namespace ReplyFields
