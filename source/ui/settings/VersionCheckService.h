#pragma once

#include <juce_core/juce_core.h>

/** Asks the update service which version of the product is current, and compares version texts.

    Holds no state: fetchVersionInfo is one blocking request to the update service (the account
    service's base address followed by "velmoor/version/") with its JSON reply parsed. Any thread
    but the message thread for the fetch; any thread for the rest.
*/
class VersionCheckService
{
public:
    /** One reply of the update service. */
    struct VersionInfo
    {
        juce::String currentVersion;
        juce::String releaseDate;
        juce::String releaseNotes;
        juce::String updateMessage;
        juce::String downloadMac;
        juce::String downloadMacX86;
        juce::String downloadMacAuv2;
        juce::String downloadMacX86Auv2;
        juce::String downloadWindows;
        /** The installer this platform downloads, with its SHA-256 (hex) and size in bytes
            (-1 when the reply gives none). Without a hash nothing is downloaded. */
        juce::String downloadLinux;
        juce::String downloadLinuxSha256;
        juce::int64 downloadLinuxSize = -1;
        bool forceUpdate = false;
        bool valid = false;
    };

    /** Fetches and parses the reply. On failure the info stays as constructed and the error
        text says why. Blocks; never call it on the message thread. */
    static bool fetchVersionInfo (VersionInfo& info, juce::String& errorText, const juce::String& languageCode);

    /** The reply's rules on its own: status, body and language as fetchVersionInfo reads them. */
    static bool parseReply (int statusCode, const juce::var& json, VersionInfo& info, juce::String& errorText,
        const juce::String& languageCode);

    /** True when latest is newer than current: dotted parts read as numbers, the shorter list
        padded with zeros. */
    static bool isNewerVersion (const juce::String& current, const juce::String& latest);

    /** The build's own version. */
    static juce::String getCurrentVersion();

    /** The endpoint's address under the update base. */
    static juce::String getVersionAddress();
};
