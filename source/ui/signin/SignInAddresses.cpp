#include "ui/signin/SignInAddresses.h"

// Given to this file alone by the build, so that changing them rebuilds nothing else.
#ifndef KORVANE_PASSWORD_RESET_ADDRESS
 #define KORVANE_PASSWORD_RESET_ADDRESS "https://www.korvane.com/"
#endif
#ifndef KORVANE_COMPANION_APP_ADDRESS
 #define KORVANE_COMPANION_APP_ADDRESS "https://www.korvane.com/app"
#endif

juce::String SignInAddresses::passwordResetPage()
{
    return KORVANE_PASSWORD_RESET_ADDRESS;
}

juce::String SignInAddresses::companionAppPage()
{
    return KORVANE_COMPANION_APP_ADDRESS;
}
