/*
 * Builds the service and manual addresses from build settings; a missing setting stops the
 * compile.
 */
#include "core/ProductConstants.h"

#ifndef KORVANE_ACCOUNT_SERVICE_BASE_ADDRESS
    #error "KORVANE_ACCOUNT_SERVICE_BASE_ADDRESS must be set by the build"
#endif

const juce::String accountServiceBaseAddress { KORVANE_ACCOUNT_SERVICE_BASE_ADDRESS };

#ifndef KORVANE_PRODUCT_PAGE_ADDRESS
    #error "KORVANE_PRODUCT_PAGE_ADDRESS must be set by the build"
#endif

// Only the host of the setting is used; its scheme and path are dropped.
const juce::String manualOnlineAddress = "https://" + juce::URL (KORVANE_PRODUCT_PAGE_ADDRESS).getDomain() + "/velmoor/manual";
