/*
 * Turns one GET request into a VersionInfo and compares dotted version texts. fetchVersionInfo
 * sends the request and hands status and JSON to parseReply, which tests the status, the body's
 * shape and an "error" member, in that order, before it reads any field. Both clear their outputs
 * first and fill info at the end of a good parse, so a false return leaves it as constructed.
 * isNewerVersion stands apart and works on the number lists of partsOf.
 */
#include "ui/settings/VersionCheckService.h"

#include "account/AccountHttp.h"
#include "account/AccountServiceSettings.h"
#include "ui/foundation/LocaleManager.h"

#include <climits>

namespace
{
const char* const defaultUpdateMessage = "A new version is available!";

juce::String text (const juce::String& key)
{
    return LocaleManager::getInstance().getText (key);
}

// The value must be an array: getArray gives null for anything else and is dereferenced untested.
// notesFrom checks isArray before both calls.
juce::String linesOf (const juce::var& value)
{
    juce::StringArray lines;
    for (const auto& line : *value.getArray())
        lines.add (line.toString());
    return lines.joinIntoString ("\n");
}

// Falls back by type: an entry in the asked language that is not an array counts as missing, and
// the English list is tried next. Notes that are not an object give an empty text.
juce::String notesFrom (const juce::var& notes, const juce::String& languageCode)
{
    auto* object = notes.getDynamicObject();
    if (object == nullptr)
        return {};
    if (const auto& own = object->getProperty (languageCode); own.isArray())
        return linesOf (own);
    if (const auto& english = object->getProperty ("en"); english.isArray())
        return linesOf (english);
    return {};
}

// Falls back by presence, unlike notesFrom: an empty or null text in the asked language is
// returned as it is, and English is used when the key itself is absent. A message sent as a plain
// string is not an object and gives the default.
juce::String messageFrom (const juce::var& message, const juce::String& languageCode)
{
    if (auto* object = message.getDynamicObject())
    {
        if (object->hasProperty (languageCode))
            return object->getProperty (languageCode).toString();
        if (object->hasProperty ("en"))
            return object->getProperty ("en").toString();
    }
    return defaultUpdateMessage;
}

/** The text form of a member of an object-valued key; empty when either is missing. */
juce::String memberText (const juce::var& object, const char* name)
{
    auto* dynamic = object.getDynamicObject();
    if (dynamic == nullptr || ! dynamic->hasProperty (name))
        return {};
    return dynamic->getProperty (name).toString();
}

/** One dotted part read as atol reads it, saturated to the 32-bit range. */
juce::int64 readPart (const juce::String& part)
{
    // Reading stops at the first character that is no digit: "12-beta" gives 12, while "beta" and
    // an empty part give 0.
    auto p = part.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');

    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Capped at each step, so value * 10 cannot overflow however long the digits run. The cap
        // is one above INT_MAX so that a negative part can still reach INT_MIN: "99999999999"
        // stops at 2147483648 and is limited to 2147483647 below, with a minus sign it gives
        // -2147483648.
        value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), (juce::int64) INT_MAX + 1);
        ++p;
    }
    value = negative ? -value : value;
    return juce::jlimit<juce::int64> (INT_MIN, INT_MAX, value);
}

// A text with n dots gives n + 1 parts, empty ones included: "1.2." becomes 1, 2, 0. An empty text
// gives no parts at all.
std::vector<juce::int64> partsOf (const juce::String& version)
{
    std::vector<juce::int64> parts;
    if (version.isEmpty())
        return parts;
    // One walk along the text: found by index, each part would walk it again from the start,
    // and a reply's version may hold hundreds of thousands of parts.
    auto p = version.getCharPointer();
    for (;;)
    {
        const auto start = p;
        while (! p.isEmpty() && *p != '.')
            ++p;
        parts.push_back (readPart (juce::String (start, p)));
        if (p.isEmpty())
            return parts;
        ++p;
    }
}
} // namespace

bool VersionCheckService::parseReply (int statusCode, const juce::var& json, VersionInfo& info, juce::String& errorText,
    const juce::String& languageCode)
{
    info = {};
    errorText.clear();

    if (statusCode < 200 || statusCode > 299)
    {
        errorText = text ("version_check_service_error") + juce::String (statusCode);
        return false;
    }

    auto* object = json.getDynamicObject();
    if (object == nullptr)
    {
        errorText = text ("version_check_invalid_response");
        return false;
    }

    if (object->hasProperty ("error"))
    {
        // A null error is still an error: the service said the check failed. Its text is empty,
        // so the caller words it.
        errorText = object->getProperty ("error").toString();
        return false;
    }

    VersionInfo parsed;
    parsed.currentVersion = object->getProperty ("current_version").toString();
    parsed.releaseDate = object->getProperty ("release_date").toString();
    parsed.releaseNotes = notesFrom (object->getProperty ("release_notes"), languageCode);
    parsed.updateMessage = messageFrom (object->getProperty ("update_message"), languageCode);
    parsed.forceUpdate = static_cast<bool> (object->getProperty ("force_update"));

    const auto& urls = object->getProperty ("download_urls");
    parsed.downloadMac = memberText (urls, "mac");
    parsed.downloadMacX86 = memberText (urls, "macx86");
    parsed.downloadMacAuv2 = memberText (urls, "mac_auv2");
    parsed.downloadMacX86Auv2 = memberText (urls, "macx86_auv2");
    parsed.downloadWindows = memberText (urls, "windows");
    parsed.downloadLinux = memberText (urls, "linux");
    // Trimmed and lower-cased, so a hash sent in capitals or with spaces around it ends as the
    // same text.
    parsed.downloadLinuxSha256 = memberText (object->getProperty ("download_sha256"), "linux").trim().toLowerCase();

    const auto& sizes = object->getProperty ("download_size");
    if (auto* sizeObject = sizes.getDynamicObject(); sizeObject != nullptr && sizeObject->hasProperty ("linux"))
    {
        const auto& size = sizeObject->getProperty ("linux");
        // The size may come as a number or as text. Text without leading digits reads as 0, and
        // anything not above 0 leaves the -1 that stands for "not given".
        const auto number = size.isString() ? size.toString().getLargeIntValue() : static_cast<juce::int64> (size);
        if (number > 0)
            parsed.downloadLinuxSize = number;
    }

    // Set on the local copy, just before it is handed over, so valid is true for a fully parsed
    // reply alone.
    parsed.valid = true;
    info = parsed;
    return true;
}

bool VersionCheckService::fetchVersionInfo (VersionInfo& info, juce::String& errorText, const juce::String& languageCode)
{
    info = {};
    errorText.clear();

    try
    {
        AccountHttpRequest request;
        request.address = getVersionAddress();
        request.method = "GET";
        request.headerLines.add ("Accept: application/json");
        request.timeoutMs = getAccountServiceSettings().requestTimeoutMs;
        request.redirectsToFollow = 5;

        // The account client's limits hold here too: 1 MiB of reply, the reply time limit,
        // redirects only within the service.
        const auto reply = sendAccountRequest (request);
        if (! reply.connected)
        {
            errorText = text ("version_check_connection_failed");
            return false;
        }
        return parseReply (reply.statusCode, reply.json, info, errorText, languageCode);
    }
    catch (const std::exception& e)
    {
        // An exception may come after info was touched, so it is reset again to keep the promise
        // made for failures.
        info = {};
        errorText = text ("version_check_exception") + e.what();
        return false;
    }
}

// Parts compare as numbers from the left and the first difference decides: from 1.9 to 1.10 is
// newer because 10 > 9, while 1.2 and 1.2.0 are equal after padding. A reply without
// "current_version" gives an empty text, which pads to zeros and so is not newer than "1.0.0".
bool VersionCheckService::isNewerVersion (const juce::String& current, const juce::String& latest)
{
    auto currentParts = partsOf (current);
    auto latestParts = partsOf (latest);
    const auto length = juce::jmax (currentParts.size(), latestParts.size());
    currentParts.resize (length, 0);
    latestParts.resize (length, 0);

    for (size_t i = 0; i < length; ++i)
        if (currentParts[i] != latestParts[i])
            return latestParts[i] > currentParts[i];
    return false;
}

juce::String VersionCheckService::getCurrentVersion()
{
#ifdef JucePlugin_VersionString
    return JucePlugin_VersionString;
#else
    return "0.0.0";
#endif
}

juce::String VersionCheckService::getVersionAddress()
{
    return getAccountServiceSettings().baseAddress + "velmoor/version/";
}
