#pragma once

#include "presets/PresetOutcomes.h"
#include "ui/graphs/layout/GraphLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

/*  Writing presets from the current parameter values into the USER trees. Every write goes
    through PresetXmlFile::write: a hidden temporary, one rename, and never over a damaged,
    foreign or read-only file. Nothing is ever written into a FACTORY tree. Message thread.
*/
namespace PresetWriters
{
/** Whether a path lies in a FACTORY tree (either separator). */
bool isInFactoryTree (const juce::File& file);

/** A full-state preset ("Parameters" with one "PARAM" per full-state id) in USER/FULL_STATE. */
PresetWriteResult writeFullStatePresetFile (const juce::String& name, const juce::String& description, juce::AudioProcessorValueTreeState& parameters);

/** A group preset ("PARAMETERS" with one attribute per id) in the USER folder of the group.
    The group may be any case or alias; ids that are no folder group (and FULL_STATE, which
    has its own form) are refused. lookupId is written when the argument differs from the
    lower-case canonical id. */
PresetWriteResult writeParameterGroupPresetFile (const juce::String& name, const juce::String& groupArgument, const juce::String& description, juce::AudioProcessorValueTreeState& parameters);

/** The copy of a limiter-slot preset for the other slot, values taken from the source slot's
    twins. It replaces only an earlier synced copy of that name (one with syncedFrom), never a
    preset the user saved there. */
PresetWriteResult writeSyncedPreset (const juce::String& name, const juce::String& sourceGroupId, const juce::String& targetGroupId, juce::AudioProcessorValueTreeState& parameters);

/** The layout stored for the mode, or the mode's default layout when none (or no readable
    one) is stored. */
std::unique_ptr<juce::XmlElement> buildGraphLayoutPresetPayload (const juce::AudioProcessorValueTreeState& parameters, GraphLayout::PanelMode mode);

/** A graph-layout preset ("GRAPHS_PRESET" with one "GraphLayout" child) in Graphs/USER/FULL or
    SPLIT. */
PresetWriteResult writeGraphLayoutPresetFile (const juce::String& name, const juce::String& description, GraphLayout::PanelMode mode, juce::AudioProcessorValueTreeState& parameters);

/** Rewrites an existing full-state preset in place: same file and uuid (the candidate when
    valid, else the file's), next version, current values. */
PresetWriteResult rewriteFullStatePreset (const juce::File& file, const juce::String& name, const juce::String& description, const juce::String& uuidCandidate, juce::AudioProcessorValueTreeState& parameters);

/** Rewrites an existing group preset in place in the layout of a re-save (lookupId = the
    category, upper-cased). */
PresetWriteResult rewriteGroupPreset (const juce::File& file, const juce::String& name, const juce::String& description, const juce::String& category, const juce::String& uuidCandidate, juce::AudioProcessorValueTreeState& parameters);
} // namespace PresetWriters
