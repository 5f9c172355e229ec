#pragma once

#include <juce_core/juce_core.h>

/** Replaces the process-wide cached account text (the signed-in session's access token) with a
    copy of the given text; an empty text clears it. Kept in memory only. Any thread. */
void setCachedAccountText (const juce::String& text);

/** A copy of the cached account text; empty when nobody is signed in. Any thread. */
juce::String getCachedAccountText();
