/*
 * Supplies the account client's settings and decides which addresses it may contact. A
 * process-wide override, guarded by one mutex, takes precedence over the built-in address;
 * ScopedAccountServiceSettings saves the old override when created and restores it when destroyed.
 * Nested instances must therefore end in reverse order of creation.
 */
#include "account/AccountServiceSettings.h"

#include "core/ProductConstants.h"

#include <mutex>

namespace
{
// Guards the settings and the flag together, so a reader gets a matching pair.
std::mutex overrideLock;
AccountServiceSettings overrideSettings;
bool overrideActive = false;

bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host.equalsIgnoreCase ("localhost") || host == "[::1]" || host == "::1";
}
} // namespace

AccountServiceSettings getAccountServiceSettings()
{
    {
        const std::lock_guard<std::mutex> lock (overrideLock);
        if (overrideActive)
            return overrideSettings;
    }

    AccountServiceSettings settings;
    // Only the address is set; the time-outs keep the defaults of the struct.
    settings.baseAddress = accountServiceBaseAddress;
    return settings;
}

ScopedAccountServiceSettings::ScopedAccountServiceSettings (const AccountServiceSettings& settings)
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    previous = overrideSettings;
    // Remembers whether an override was active, so that the outermost instance returns to the
    // built-in settings.
    hadPrevious = overrideActive;
    overrideSettings = settings;
    overrideActive = true;
}

ScopedAccountServiceSettings::~ScopedAccountServiceSettings()
{
    const std::lock_guard<std::mutex> lock (overrideLock);
    overrideSettings = previous;
    overrideActive = hadPrevious;
}

bool isPermittedAccountAddress (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");
    // Covers both a missing separator (-1) and an empty scheme (0).
    if (schemeEnd <= 0)
        return false;

    const auto scheme = address.substring (0, schemeEnd).toLowerCase();
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;

    // The host ends at the first path, query or fragment mark; user information before an
    // at sign would let "http://127.0.0.1@elsewhere/" pass for loopback, so it is refused.
    auto authority = address.substring (schemeEnd + 3).upToFirstOccurrenceOf ("/", false, false);
    authority = authority.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    if (authority.containsChar ('@'))
        return false;

    juce::String host;
    // A bracketed IPv6 host contains colons: "[::1]:8080" must give "[::1]", whereas cutting at
    // the first colon would leave "[".
    if (authority.startsWithChar ('['))
        host = authority.upToFirstOccurrenceOf ("]", true, false);
    else
        host = authority.upToFirstOccurrenceOf (":", false, false);

    return isLoopbackHost (host);
}
