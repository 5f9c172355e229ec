#pragma once

#include <juce_core/juce_core.h>

/** The web pages the sign-in dialogs open (build settings, always https). */
namespace SignInAddresses
{
/** Where a user recovers a forgotten password. */
juce::String passwordResetPage();
/** The page that explains the companion app used for phone sign-in. */
juce::String companionAppPage();
} // namespace SignInAddresses
