#pragma once

#include "presets/PresetOutcomes.h"
#include "ui/graphs/layout/GraphLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

/*  Saving a new preset from the save dialog's request, without the dialogs: check the name,
    turn the type into a group, make the folder, tell whether a same-named preset would be
    overwritten (the panel then asks), write, and copy a limiter-slot preset to the other slot
    once the preset itself was written. Message thread.
*/
namespace PresetSaveFlow
{
enum class Kind
{
    fullState,
    group,
    graphLayout
};

struct Plan
{
    /** False when the request is refused; refusal then says why (silent for an unknown
        graph type). */
    bool accepted = false;
    PresetOperationOutcome refusal;

    Kind kind = Kind::fullState;
    juce::String groupId;
    GraphLayout::PanelMode mode = GraphLayout::PanelMode::full;
    /** A limiter type: the twin-slot copy follows the write. */
    bool limiterType = false;
    juce::File folder;
    /** A preset of the same name exists there: ask before performSave. */
    bool wouldOverwrite = false;
};

/** The group a save dialog type means: a limiter type gets "_L1" or "_L2",
    DRIVE_REDUCTION_EDITOR is DRIVE_REDUCTION, anything else is upper-cased as it is. */
juce::String groupIdForType (const juce::String& typeCode, bool limiterOneColumn);

/** Checks and prepares a save (creates the target folder). */
Plan planSave (const juce::String& name, const juce::String& typeCode, bool limiterOneColumn);

/** Writes what the plan says; for a limiter type, then the synced copy for the other slot. */
PresetOperationOutcome performSave (const Plan& plan, const juce::String& name, const juce::String& description, juce::AudioProcessorValueTreeState& parameters);
} // namespace PresetSaveFlow
