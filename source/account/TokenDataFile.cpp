/*
 * Locates, reads and replaces the session's JSON file, and converts single tokens between plain
 * text and their stored form. The two halves are separate: reading and writing pass the object
 * through as it is, so a caller runs tokens through protectStoredToken() before writing and
 * unprotectStoredToken() after reading. Failures come back as empty values or false.
 */
#include "account/TokenDataFile.h"

#include "account/AccountRequestFraming.h"
#include "core/DataFolders.h"
#include "core/SafeFileWrite.h"
#include "core/UntrustedText.h"
#include "platform/PrivateFile.h"
#include "platform/UserDataProtection.h"

namespace
{
// A session file is a few hundred bytes; anything far larger is not one.
constexpr juce::int64 maxTokenFileBytes = 64 * 1024;

UserDataProtection protection()
{
    return UserDataProtection (getTokenDataFile().getParentDirectory());
}
} // namespace

juce::File getTokenDataFile()
{
    const auto product = getProductDataFolder();
    return product == juce::File() ? juce::File() : product.getChildFile ("data").getChildFile ("token_data.json");
}

bool hasUnexpiredStoredToken()
{
    const auto root = readTokenDataObject();
    if (! root.has_value())
        return false;

    // The token is tested in its stored form, without unprotecting it, so a non-empty text that
    // cannot be decoded still counts here.
    const auto token = (*root)["token"].toString();
    const auto expiresMs = static_cast<juce::int64> ((*root)["expirationTime"]);

    // A missing expiry converts to 0 and fails the second test. The limit is inclusive: with an
    // expiry of 5000, the token counts at 5000 ms and no longer at 5001.
    return token.isNotEmpty() && expiresMs > 0 && juce::Time::currentTimeMillis() <= expiresMs;
}

std::optional<juce::var> readTokenDataObject()
{
    const auto file = getTokenDataFile();
    if (file == juce::File() || ! file.existsAsFile())
        return std::nullopt;

    UntrustedText::Limits limits;
    limits.maxBytes = maxTokenFileBytes;
    juce::var parsed;
    if (UntrustedText::parseJsonFile (file, parsed, limits).failed() || ! isJsonObject (parsed))
        return std::nullopt;
    return parsed;
}

bool writeTokenDataObject (const juce::var& object)
{
    const auto file = getTokenDataFile();
    if (file == juce::File() || ! SafeFileWrite::ensureDirectory (file.getParentDirectory()))
        return false;

    const auto text = juce::JSON::toString (object, false);
    // The byte count leaves out the terminating zero, so none ends up in the file.
    return replaceFileWithPrivateContent (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

std::optional<juce::String> protectStoredToken (const juce::String& token)
{
    if (token.isEmpty())
        return juce::String();

    const auto sealed = protection().protect (juce::MemoryBlock (token.toRawUTF8(), token.getNumBytesAsUTF8()));
    // Kept apart from the empty string returned for an empty token, so a caller can tell failure
    // from having no token.
    if (! sealed.has_value())
        return std::nullopt;
    return juce::Base64::toBase64 (sealed->getData(), sealed->getSize());
}

juce::String unprotectStoredToken (const juce::String& stored)
{
    if (stored.isEmpty())
        return {};

    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, stored))
        return {};
    const auto sealed = decoded.getMemoryBlock();

    const auto plain = protection().unprotect (sealed);
    if (! plain.has_value())
        return {};
    return juce::String::fromUTF8 (static_cast<const char*> (plain->getData()), static_cast<int> (plain->getSize()));
}
