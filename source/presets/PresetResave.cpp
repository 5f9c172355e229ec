/*
 * Writes the current parameter values over an existing user preset and reports the result as
 * locale keys. Guards run first and return without writing; then the folder category picks one
 * writer, and a successful write of a limiter-slot preset leads on to the copy for its twin slot.
 */
#include "presets/PresetResave.h"

#include "presets/PresetCategories.h"
#include "presets/PresetGroups.h"
#include "presets/PresetWriters.h"

PresetOperationOutcome resavePreset (const PresetInfo& preset, juce::AudioProcessorValueTreeState& parameters)
{
    PresetOperationOutcome outcome;
    // Set before the guards, so refusals carry the name too.
    outcome.detail = preset.name;

    if (preset.isFactory || PresetWriters::isInFactoryTree (preset.file))
    {
        outcome.titleKey = "presetpanel_resave_not_allowed_title";
        outcome.messageKey = "presetpanel_resave_factory_disallowed";
        return outcome;
    }

    // The folder decides, not preset.category, which the scanner takes from the file's own
    // attribute and which may differ.
    const auto category = preset.folderCategory;
    if (category == "COLOR")
    {
        // success stays false here, so a caller has to look at silent before reporting an error.
        outcome.silent = true;
        return outcome;
    }

    // A preset removed behind the browser's back is not written again under its old name.
    if (! preset.file.existsAsFile())
    {
        outcome.titleKey = "presetpanel_resave_error_title";
        outcome.messageKey = "presetdialog_error_not_found_message";
        return outcome;
    }

    if (category == "GRAPHS_FULL" || category == "GRAPHS_SPLIT")
    {
        const auto mode = category == "GRAPHS_SPLIT" ? GraphLayout::PanelMode::split : GraphLayout::PanelMode::full;
        // This writer is given neither the file nor the uuid, unlike the two rewrite calls below.
        outcome.write = PresetWriters::writeGraphLayoutPresetFile (preset.name, preset.description, mode, parameters);
    }
    else if (category == "FULL_STATE")
        outcome.write = PresetWriters::rewriteFullStatePreset (preset.file, preset.name, preset.description, preset.uuid, parameters);
    else
        outcome.write = PresetWriters::rewriteGroupPreset (preset.file, preset.name, preset.description, category, preset.uuid, parameters);

    outcome.success = outcome.write.success;
    if (! outcome.success)
    {
        outcome.titleKey = "presetpanel_resave_error_title";
        outcome.messageKey = "presetpanel_resave_write_failed";
        return outcome;
    }

    outcome.titleKey = "presetpanel_resaved_title";
    outcome.messageKey = "presetpanel_resaved_local_suffix";

    const auto key = PresetCategories::groupKeyForCategory (category);
    if (PresetGroups::isLimiterSlotGroup (key))
    {
        outcome.twinAttempted = true;
        // A failed copy leaves outcome.success true, because the preset itself was written; the
        // failure shows in twin.success.
        outcome.twin = PresetWriters::writeSyncedPreset (preset.name, key, PresetGroups::limiterSlotTwin (key), parameters);
    }
    return outcome;
}
