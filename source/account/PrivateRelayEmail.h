#pragma once

#include <juce_core/juce_core.h>

/** The domain part, with its at sign, of the relay addresses a social provider hands out when the
    user hides their own address. */
extern const char* const providerRelaySuffix;

/** Whether the address (trimmed, any letter case) is such a relay address. Any thread. */
bool isPrivateRelayEmail (const juce::String& email);
