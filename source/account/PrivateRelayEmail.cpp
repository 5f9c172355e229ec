/*
 * Recognises relay addresses by their ending alone; the bare suffix matches too.
 */
#include "account/PrivateRelayEmail.h"

const char* const providerRelaySuffix = "@privaterelay.appleid.com";

bool isPrivateRelayEmail (const juce::String& email)
{
    return email.trim().endsWithIgnoreCase (providerRelaySuffix);
}
