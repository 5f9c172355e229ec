#include "core/ProductConstants.h"

#ifndef KORVANE_ACCOUNT_SERVICE_BASE_ADDRESS
    #error "KORVANE_ACCOUNT_SERVICE_BASE_ADDRESS must be set by the build"
#endif

const juce::String accountServiceBaseAddress { KORVANE_ACCOUNT_SERVICE_BASE_ADDRESS };
