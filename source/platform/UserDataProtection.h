#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Protection at rest of small secrets of the current user (the sign-in tokens).

    On Linux the data are sealed with authenticated encryption under a random key of the user's
    own, kept in a file that only the user may read (mode 0600) and that is created, exclusively,
    on the first protect(). Data sealed under another key, by another user, or damaged in any
    way do not unprotect. Any thread.
*/
class UserDataProtection
{
public:
    /** The folder of the user's key, on platforms that keep one in a file. */
    explicit UserDataProtection (juce::File keyFolderToUse);

    /** The sealed form of the data; nullopt when protection is unavailable (no key can be read
        or made), in which case nothing may be stored. */
    std::optional<juce::MemoryBlock> protect (const juce::MemoryBlock& plain) const;

    /** The data sealed by protect(); nullopt for foreign, damaged or unreadable data. */
    std::optional<juce::MemoryBlock> unprotect (const juce::MemoryBlock& sealed) const;

    /** The key file's name in the key folder. */
    static constexpr const char* keyFileName = "token_protection.key";

private:
    juce::File keyFolder;
};
