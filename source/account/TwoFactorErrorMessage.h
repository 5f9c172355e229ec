#pragma once

#include <juce_core/juce_core.h>

/** The localised text of a two-factor or sign-in error detail from the account service (a
    locked account, a delay before the next try, an expired or used-up sign-in); empty when the
    detail is none of these. Any thread. */
juce::String twoFactorErrorMessage (const juce::var& detail);
