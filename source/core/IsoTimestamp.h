#pragma once

#include <juce_core/juce_core.h>

/** A local time as "YYYY-MM-DDThh:mm:ss.sss" followed by "Z" when the local offset from UTC is
    zero, else by the offset as "+hh:mm" or "-hh:mm". Any thread. */
juce::String formatLocalIsoTimestamp (juce::Time time);
