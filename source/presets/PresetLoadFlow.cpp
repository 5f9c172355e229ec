/*
 * Applies a chosen preset to the processor and reports the result as message keys and details.
 * loadPreset picks the loader by folderCategory, which comes from the file's path, and not by
 * category, which the file itself can set. loadPresetAndShowIt calls it first and, after a
 * success, moves the type and navigation parameters to the loaded group. performFactoryReset
 * restores the defaults and then clears the record of the current preset.
 */
#include "presets/PresetLoadFlow.h"

#include "presets/PresetLoading.h"
#include "presets/PresetXmlFile.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "processor/YSRALimiterAudioProcessor.h"

namespace PresetLoadFlow
{
namespace
{
    // The host expects values from 0 to 1, so the index is converted by the parameter's own range:
    // 2 in a range of 0 to 3 becomes about 0.67. An unknown id is passed over.
    void setChoiceIndex (juce::AudioProcessorValueTreeState& parameters, const char* id, int index)
    {
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    }

    void switchOn (juce::AudioProcessorValueTreeState& parameters, const char* id)
    {
        // 1.0 is the top of the normalised range, which is "on" for a switch; no conversion is
        // needed.
        if (auto* parameter = parameters.getParameter (id))
            parameter->setValueNotifyingHost (1.0f);
    }

    PresetLoadResult loadGraphLayout (YSRALimiterAudioProcessor& processor, const PresetInfo& preset, GraphLayout::PanelMode mode)
    {
        auto& parameters = processor.getParameters();
        PresetLoadResult result;
        const auto xml = PresetXmlFile::read (preset.file);
        if (! xml.ok())
            result.errorMessage = xml.error;
        else if (! applyGraphLayoutPreset (parameters, mode, xml.root.get()))
            result.errorMessage = "No graph layout in preset file: " + preset.file.getFullPathName();
        else
        {
            result.success = true;
            result.appliedCount = 1;
            // The graph panels rebuild their tiles from the layout just stored.
            processor.graphLayoutBroadcaster.sendSynchronousChangeMessage();
            // Comes last, after the layout was stored, so that a failed load leaves the former
            // preset marked as current. The name is taken from the XML just read, not from the
            // scanned PresetInfo.
            PresetLoading::markCurrentPreset (parameters, PresetLoading::displayNameOf (*xml.root, preset.file), preset.folderCategory.toUpperCase(), preset.file);
        }
        return result;
    }
} // namespace

PresetOperationOutcome loadPreset (YSRALimiterAudioProcessor& processor, const PresetInfo& preset)
{
    PresetOperationOutcome outcome;
    outcome.detail = preset.name;
    // Set up front so that the failure returns below carry it; a success clears it at the end.
    outcome.titleKey = "presetpanel_load_error_title";

    // The PresetInfo is a copy from an earlier scan, and the file may have gone since.
    if (preset.file == juce::File() || ! preset.file.existsAsFile())
    {
        outcome.messageKey = "presetpanel_load_error_file_not_found";
        return outcome;
    }

    auto& parameters = processor.getParameters();
    const auto category = preset.folderCategory;
    // Has no value until parseGraphsPanelMode accepts the category; it is read in that branch
    // alone.
    GraphLayout::PanelMode mode;

    // The comparisons are case-sensitive, and a category that fits none of the special cases goes
    // to the parameter-group loader.
    if (category == "FULL_STATE")
        outcome.load = PresetLoading::loadFullStatePresetFile (preset.file, parameters);
    else if (parseGraphsPanelMode (category, mode))
        outcome.load = loadGraphLayout (processor, preset, mode);
    else if (category == "COLOR")
        outcome.load.errorMessage = "Colour themes are applied from the colour panel";
    else
        outcome.load = PresetLoading::loadParameterGroupPresetFile (preset.file, category, parameters);

    outcome.success = outcome.load.success;
    if (! outcome.success)
    {
        outcome.messageKey = "presetpanel_load_error_failed";
        return outcome;
    }

    // The new values settle with window peak detection for a moment.
    if (category == "FULL_STATE")
        processor.startSettling();

    // The detail keeps the preset's name on success too.
    outcome.titleKey = {};
    return outcome;
}

PresetOperationOutcome loadPresetAndShowIt (YSRALimiterAudioProcessor& processor, const PresetInfo& preset)
{
    // The preset's values go in first and the switches follow. FULL_STATE matches none of the
    // cases below, so a full preset keeps the types and pages it brought along.
    auto outcome = loadPreset (processor, preset);
    if (! outcome.success)
        return outcome;

    auto& parameters = processor.getParameters();
    const auto& c = preset.folderCategory;

    // The position in this list is the value written to the type parameter, so the order has to
    // match its choices: SIMPLE_L1 selects index 1.
    const juce::StringArray slotOne { "YSRA_PASS1_L1", "SIMPLE_L1", "STANDARD_L1", "ENHANCED_L1" };
    if (const auto index = slotOne.indexOf (c); index >= 0)
        setChoiceIndex (parameters, "typeLimiter1Slot1", index);

    if (c.contains ("SOFT_COLUMN") || c.contains ("SOFT_LEGACY") || c.contains ("SOFT_MVP2"))
        switchOn (parameters, "autoNavButton");

    // SOFT_COLUMN opens the page above but matches neither name here, so the algorithm stays as it
    // was.
    const auto upper = c.toUpperCase();
    if (upper == "SOFT_LEGACY")
        setChoiceIndex (parameters, "softSafetyAlgorithm", 0);
    else if (upper == "SOFT_MVP2")
        setChoiceIndex (parameters, "softSafetyAlgorithm", 1);

    if (c.contains ("SAFETY_COLUMN"))
        switchOn (parameters, "safetyNavButton");

    // The same order of types as in slotOne, for the same reason. SIMPLE_L2 switches the second
    // pass on and selects index 1 there.
    const juce::StringArray slotTwo { "YSRA_PASS1_L2", "SIMPLE_L2", "STANDARD_L2", "ENHANCED_L2" };
    if (const auto index = slotTwo.indexOf (c); index >= 0)
    {
        switchOn (parameters, "pass2NavButton");
        setChoiceIndex (parameters, "typeLimiter2Slot1", index);
    }
    return outcome;
}

void performFactoryReset (YSRALimiterAudioProcessor& processor)
{
    processor.restoreFactoryDefaults();
    // A ValueTree is a handle to shared data, so the changes below reach the processor's own state
    // although this is a local variable. It is fetched after the reset, so it refers to the tree
    // in use from then on.
    auto state = processor.getParameters().state;
    // Passing nullptr as the undo manager keeps these four changes out of the undo history.
    state.setProperty ("currentPresetName", juce::String(), nullptr);
    state.setProperty ("currentPresetCategory", juce::String(), nullptr);
    // The path is removed, while name and category stay as empty properties.
    state.removeProperty ("currentPresetFilePath", nullptr);
    state.setProperty ("currentPresetDirty", false, nullptr);
}
} // namespace PresetLoadFlow
