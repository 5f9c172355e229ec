#pragma once

#include <juce_core/juce_core.h>

/** The HTTPS base address of the account and update service, ending in a slash: request paths
    such as "api/v1/profile/" are appended to it directly. A build setting
    (KORVANE_ACCOUNT_SERVICE_BASE_ADDRESS); constant while the program runs. */
extern const juce::String accountServiceBaseAddress;
