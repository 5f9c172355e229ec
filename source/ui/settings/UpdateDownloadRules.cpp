/*
 * Decides which addresses an update download may use and what the downloaded file is called,
 * working on strings alone and keeping no state between calls. An address is split into scheme,
 * host and port, so a target can be compared with the update base part by part. Building a
 * redirect's address and permitting it are separate steps: resolveLocation does no checking, so
 * its result still has to pass isPermittedAddress. File names come from a header or an address and
 * go through sanitise last.
 */
#include "ui/settings/UpdateDownloadRules.h"

namespace
{
// Scheme and host are held in lower case so that two origins compare with plain ==. The other
// fields mean nothing until valid is true, because originOf may return half filled.
struct Origin
{
    juce::String scheme, host;
    int port = -1;
    bool valid = false;
};

Origin originOf (const juce::String& address)
{
    Origin origin;
    const auto schemeEnd = address.indexOf ("://");
    if (schemeEnd <= 0)
        return origin;

    origin.scheme = address.substring (0, schemeEnd).toLowerCase();
    const auto rest = address.substring (schemeEnd + 3);
    auto authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = rest.substring (0, authorityEnd < 0 ? rest.length() : authorityEnd);
    // User names are refused outright, and so is a backslash, which some URL readers take for a
    // slash and would then see a different host.
    if (authority.isEmpty() || authority.containsChar ('@') || authority.containsChar ('\\'))
        return origin;

    auto host = authority;
    juce::String portText;
    if (authority.startsWithChar ('['))
    {
        // The brackets stay part of the host, as isLoopbackHost expects: "[::1]:8080" gives host
        // "[::1]" and port text "8080".
        host = authority.upToFirstOccurrenceOf ("]", true, false);
        portText = authority.fromFirstOccurrenceOf ("]:", false, false);
    }
    else if (authority.containsChar (':'))
    {
        host = authority.upToFirstOccurrenceOf (":", false, false);
        portText = authority.fromFirstOccurrenceOf (":", false, false);
    }

    if (portText.isNotEmpty() && ! portText.containsOnly ("0123456789"))
        return origin;

    origin.host = host.toLowerCase();
    // With the scheme's default filled in, an https "host" and "host:443" are the same origin.
    // Another scheme without a port gets -1 and stays invalid.
    origin.port = portText.isNotEmpty() ? portText.getIntValue() : (origin.scheme == "https" ? 443 : origin.scheme == "http" ? 80
                                                                                                                             : -1);
    origin.valid = origin.host.isNotEmpty() && origin.port > 0;
    return origin;
}

bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool hasUnsafeCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p <= ' ' || *p == 0x7f)
            return true;
    return false;
}

juce::String pathSegmentName (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    auto rest = schemeEnd > 0 ? address.substring (schemeEnd + 3) : address;
    const auto pathStart = rest.indexOfChar ('/');
    if (pathStart < 0)
        return {};
    auto path = rest.substring (pathStart).upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    auto segment = path.fromLastOccurrenceOf ("/", false, false);
    // A segment without a dot is not taken for a file name; the empty result lets chooseFileName
    // try its next source.
    if (segment.isEmpty() || ! segment.containsChar ('.'))
        return {};
    // Decoding follows the split, so an escaped slash (%2F) does not move the start of the
    // segment. A folder part that decoding brings out is cut by sanitise.
    return juce::URL::removeEscapeChars (segment);
}

juce::String unquote (juce::String text)
{
    if (text.startsWithChar ('"') || text.startsWithChar ('\''))
        text = text.substring (1);
    if (text.endsWithChar ('"') || text.endsWithChar ('\''))
        text = text.dropLastCharacters (1);
    return text;
}

juce::String fromContentDisposition (const juce::String& header)
{
    // The lower-case copy serves for finding the parameter; the value is cut from the original
    // header, which keeps the file name's own capitals.
    const auto lower = header.toLowerCase();
    if (const auto star = lower.indexOf ("filename*="); star >= 0)
    {
        auto value = header.substring (star + 10).upToFirstOccurrenceOf (";", false, false).trim();
        // The extended form puts a character set before two quotes: UTF-8''My%20Setup.zip gives
        // "My Setup.zip".
        if (value.contains ("''"))
            value = value.fromFirstOccurrenceOf ("''", false, false);
        return unquote (juce::URL::removeEscapeChars (value));
    }
    if (const auto plain = lower.indexOf ("filename="); plain >= 0)
        return unquote (header.substring (plain + 9).upToFirstOccurrenceOf (";", false, false).trim());
    return {};
}

/** A plain file name: no folder part, no character a file manager or shell would trip over,
    not hidden, at most 200 bytes. */
juce::String sanitise (juce::String name)
{
    name = name.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);

    juce::String clean;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool bad = c < 0x20 || c == 0x7f || juce::String ("<>:\"|?*").containsChar (c);
        clean += bad ? juce::juce_wchar ('_') : c;
    }
    clean = clean.trim();

    // A leading dot would hide the file from the user who asked for it.
    while (clean.startsWithChar ('.'))
        clean = clean.substring (1);

    // The limit counts UTF-8 bytes, not characters. Characters go from the front, so the extension
    // at the end survives.
    while (clean.getNumBytesAsUTF8() > 200)
        clean = clean.substring (1);

    return clean.isEmpty() ? juce::String ("download.bin") : clean;
}
} // namespace

namespace UpdateDownloadRules
{
bool isPermittedAddress (const juce::String& address, const juce::String& updateBase)
{
    if (hasUnsafeCharacters (address))
        return false;

    const auto target = originOf (address);
    const auto base = originOf (updateBase);
    // An address that could not be parsed is refused on either side, so an unusable update base
    // permits nothing.
    if (! target.valid || ! base.valid || target.host != base.host)
        return false;

    if (base.scheme == "https")
        return target.scheme == "https" && target.port == base.port;

    // Plain http passes only when the base itself is a loopback address; a base with another
    // scheme ends here as false.
    return base.scheme == "http" && isLoopbackHost (base.host) && target.scheme == base.scheme && target.port == base.port;
}

juce::String resolveLocation (const juce::String& current, const juce::String& location)
{
    const auto schemeEnd = location.indexOf ("://");
    if (schemeEnd > 0 && location.substring (0, schemeEnd).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-."))
        return location;

    const auto currentSchemeEnd = current.indexOf ("://");
    if (currentSchemeEnd <= 0)
        return {};
    if (location.startsWith ("//"))
        return current.substring (0, currentSchemeEnd + 1) + location;

    const auto rest = current.substring (currentSchemeEnd + 3);
    auto authorityEnd = rest.indexOfAnyOf ("/?#");
    if (authorityEnd < 0)
        authorityEnd = rest.length();
    const auto origin = current.substring (0, currentSchemeEnd + 3 + authorityEnd);
    if (location.startsWithChar ('/'))
        return origin + location;

    const auto path = rest.substring (authorityEnd).upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    // The last segment is replaced, not extended: a current path of /a/b?x=1 and a location of
    // c.zip give /a/c.zip.
    const auto folder = path.isEmpty() ? juce::String ("/") : path.upToLastOccurrenceOf ("/", true, false);
    return origin + folder + location;
}

juce::String headerValue (const juce::StringPairArray& headers, const juce::String& name)
{
    for (int i = 0; i < headers.size(); ++i)
        if (headers.getAllKeys()[i].trim().equalsIgnoreCase (name))
            return headers.getAllValues()[i];
    return {};
}

juce::String chooseFileName (const juce::StringPairArray& headers, const juce::String& finalAddress, const juce::String& startAddress)
{
    auto name = fromContentDisposition (headerValue (headers, "Content-Disposition"));
    if (name.isEmpty())
        name = pathSegmentName (finalAddress);
    if (name.isEmpty())
        name = pathSegmentName (startAddress);
    return sanitise (name);
}

juce::String numberedName (const juce::String& name, int n)
{
    if (n <= 0)
        return name;
    // The last dot alone splits the name, so "Setup.exe" with 2 becomes "Setup_(2).exe". A dot in
    // first place starts no extension.
    const auto dot = name.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? name.substring (0, dot) : name;
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    return stem + "_(" + juce::String (n) + ")" + extension;
}
} // namespace UpdateDownloadRules
