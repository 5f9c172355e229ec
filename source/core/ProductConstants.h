#pragma once

#include <juce_core/juce_core.h>

/** The HTTPS base address of the account and update service, ending in a slash: request paths
    such as "api/v1/profile/" are appended to it directly. A build setting
    (KORVANE_ACCOUNT_SERVICE_BASE_ADDRESS); constant while the program runs. */
extern const juce::String accountServiceBaseAddress;

/** The online user manual: "/velmoor/manual" on the host of the product page, a build setting
    (KORVANE_PRODUCT_PAGE_ADDRESS); always HTTPS. */
extern const juce::String manualOnlineAddress;
