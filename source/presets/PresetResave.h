#pragma once

#include "presets/PresetInfo.h"
#include "presets/PresetOutcomes.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Rewrites an existing user preset in place with the current values: same file, name and
    uuid, next version, fresh time stamp. Factory presets are refused (flag or FACTORY path),
    colour presets are silent, a preset whose file is gone is refused ("not found"), graph layouts go through the graph-layout writer; a limiter-slot
    preset also refreshes its synced copy for the other slot, reported in the outcome.
    The outcome's message keys: "presetpanel_resaved_local_suffix" with the version for full
    state (write.version), without it otherwise. Message thread. */
PresetOperationOutcome resavePreset (const PresetInfo& preset, juce::AudioProcessorValueTreeState& parameters);
