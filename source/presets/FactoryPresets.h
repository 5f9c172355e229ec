#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The product's own factory presets: a full-state "Default" and one starting point for each
    limiter type in slot 1, built from the parameters' defaults. Each is written into its
    FACTORY folder when no file of its name is there; files already there (a newer copy, one
    the user edited by hand) are never replaced. Message thread. */
namespace FactoryPresets
{
/** Writes the missing ones; the number written. */
int installMissing (juce::AudioProcessorValueTreeState& parameters);

/** installMissing the first time it is asked for a data root in this process (an instance
    starting its editor); later calls for the same root write nothing, so a factory file the
    user removed by hand stays removed for the session. */
int installMissingOnce (juce::AudioProcessorValueTreeState& parameters);
} // namespace FactoryPresets
