#pragma once

#include "presets/PresetOutcomes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/*  Applying preset files to the parameters. A load reads and checks the whole file before it
    touches anything: a file that cannot be read, is too large, or holds none of the ids its
    kind of preset carries (a foreign file) is refused with nothing changed, the current-preset
    properties included. Values that are not finite numbers are left alone, never read as 0.
    Parameters are set with the host-notifying setter, without gestures, only where they
    change; afterwards the current-preset properties name the preset (currentPresetCategory,
    currentPresetFilePath, currentPresetName, currentPresetDirty false), which the processor
    turns into one history step "Preset tracking". Message thread.
*/
namespace PresetLoading
{
/** factory_drive_mode as 0 Baseline, 1 Neutral, 2 Personalized; 1 when it does not exist. */
int getFactoryDriveMode (juce::AudioProcessorValueTreeState& parameters);

/** "input", "output" or "drive": whether that load lock is on; any other kind is off. */
bool isPresetLoadLockOn (const juce::String& kind, juce::AudioProcessorValueTreeState& parameters);

/** Nothing while drive_lock is on; 0 for a factory preset in Neutral mode; else the stored drive. */
std::optional<double> adjustDriveForPresetLoad (double storedDrive, bool isFactory, juce::AudioProcessorValueTreeState& parameters);

/** Whether an isFactory attribute reads true: after white space it starts with 1, t, T, y or Y. */
bool readsTrue (const juce::String& attribute);

/** A full-state file ("PARAM" children with id and value) over the full-state ids. */
PresetLoadResult loadFullStatePresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& parameters);

/** A group file (one attribute per id); the file's parameterGroupId names the group, else the
    caller's. The properties name the caller's group, upper-cased. */
PresetLoadResult loadParameterGroupPresetFile (const juce::File& file, const juce::String& callerGroupId, juce::AudioProcessorValueTreeState& parameters);

/** Sets the current-preset properties, so that the processor records one history step and
    shows "Loaded <category> - <name>" even when the same preset is loaded again. */
void markCurrentPreset (juce::AudioProcessorValueTreeState& parameters, const juce::String& name, const juce::String& category, const juce::File& file);

/** The name a loaded file goes by: its "name" attribute, else its file name, without the id. */
juce::String displayNameOf (const juce::XmlElement& root, const juce::File& file);
} // namespace PresetLoading
