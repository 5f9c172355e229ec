/*
 * Splits saving into planSave, which checks the request and prepares the folder, and performSave,
 * which writes. The Plan carries the decisions from one to the other, and between the two calls
 * the caller can ask about overwriting. A refused plan passed to performSave gives back its
 * refusal and writes nothing.
 */
#include "presets/PresetSaveFlow.h"

#include "core/SafeFileWrite.h"
#include "presets/PresetFileNames.h"
#include "presets/PresetFileRules.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroups.h"
#include "presets/PresetWriters.h"

namespace PresetSaveFlow
{
namespace
{
    // Starts from a fresh Plan, so accepted stays false and nothing decided before the refusal,
    // such as the group or folder, is carried along.
    Plan refused (const char* messageKey, const juce::String& detail = {})
    {
        Plan plan;
        plan.refusal.titleKey = "presetpanel_save_error_title";
        plan.refusal.messageKey = messageKey;
        plan.refusal.detail = detail;
        return plan;
    }

    bool makeFolder (const juce::File& folder)
    {
        return SafeFileWrite::ensureDirectory (folder);
    }
} // namespace

juce::String groupIdForType (const juce::String& typeCode, bool limiterOneColumn)
{
    const auto type = typeCode.toUpperCase();
    // These four exist once per limiter slot: "standard" becomes "STANDARD_L1" with one column and
    // "STANDARD_L2" otherwise.
    if (type == "YSRA_PASS1" || type == "SIMPLE" || type == "STANDARD" || type == "ENHANCED")
        return type + (limiterOneColumn ? "_L1" : "_L2");
    if (type == "DRIVE_REDUCTION_EDITOR")
        return "DRIVE_REDUCTION";
    return type;
}

Plan planSave (const juce::String& name, const juce::String& typeCode, bool limiterOneColumn)
{
    // The name is checked before any folder is made, so a bad name leaves the disk untouched.
    if (name.isEmpty())
        return refused ("presetpanel_name_empty");
    if (PresetFileNames::containsForbiddenCharacter (name))
        return refused ("presetpanel_name_invalid_chars");

    const auto groupId = groupIdForType (typeCode, limiterOneColumn);
    Plan plan;
    plan.groupId = groupId;

    if (groupId == "FULL_STATE")
    {
        // Runs before the group's folder is resolved and checked below.
        PresetFolders::createMissingFolders();
        plan.kind = Kind::fullState;
        plan.folder = PresetFolders::getInstance().resolvePresetGroup ("FULL_STATE", false);
        if (! makeFolder (plan.folder))
            return refused ("presetpanel_create_preset_dir_failed");
    }
    else if (groupId == "GRAPHS_FULL" || groupId == "GRAPHS_SPLIT")
    {
        plan.kind = Kind::graphLayout;
        plan.mode = groupId == "GRAPHS_SPLIT" ? GraphLayout::PanelMode::split : GraphLayout::PanelMode::full;
        ensureGraphPresetFolders();
        plan.folder = graphPresetUserFolder (groupId == "GRAPHS_SPLIT" ? "SPLIT" : "FULL");
        if (! makeFolder (plan.folder))
            return refused ("presetpanel_create_graphs_dir_failed");
    }
    else
    {
        // Groups without a folder of their own are refused rather than filed as FULL_STATE.
        const auto canonical = PresetGroups::normalizePresetGroupId (groupId);
        // Both conditions must hold: the group needs a folder to file the preset in and at least
        // one parameter to store.
        if (! PresetGroups::isFolderGroup (canonical) || PresetGroups::parameterIdsOf (canonical).isEmpty())
            return refused ("presetpanel_no_parameters_for_group", groupId);

        plan.kind = Kind::group;
        // Set in this branch alone, so full-state and graph plans never ask for a twin copy.
        plan.limiterType = PresetGroups::isLimiterSlotGroup (canonical);
        // The folder follows the normalised id, while plan.groupId and the refusal messages keep
        // the id built from the dialog's type.
        plan.folder = PresetFolders::getInstance().resolvePresetGroup (canonical, false);
        if (! makeFolder (plan.folder))
            return refused ("presetpanel_create_preset_dir_for_failed", groupId);
    }

    // Looked up after the folder exists. The result is only passed on: performSave does not read
    // wouldOverwrite, so the caller has to ask before calling it.
    const auto existing = PresetFileRules::findPresetFileByName (plan.folder, name);
    plan.wouldOverwrite = existing.existsAsFile();
    plan.accepted = true;
    return plan;
}

PresetOperationOutcome performSave (const Plan& plan, const juce::String& name, const juce::String& description, juce::AudioProcessorValueTreeState& parameters)
{
    if (! plan.accepted)
        return plan.refusal;

    PresetOperationOutcome outcome;
    // No writer is given plan.folder; it has already served for creating the folder and finding a
    // preset of the same name.
    switch (plan.kind)
    {
        case Kind::fullState:
            outcome.write = PresetWriters::writeFullStatePresetFile (name, description, parameters);
            break;
        case Kind::graphLayout:
            outcome.write = PresetWriters::writeGraphLayoutPresetFile (name, description, plan.mode, parameters);
            break;
        case Kind::group:
            outcome.write = PresetWriters::writeParameterGroupPresetFile (name, plan.groupId, description, parameters);
            break;
    }

    outcome.success = outcome.write.success;
    outcome.detail = name;
    if (! outcome.success)
    {
        outcome.titleKey = "presetpanel_save_error_title";
        // Graph layouts have a failure message of their own.
        outcome.messageKey = plan.kind == Kind::graphLayout ? "presetpanel_resave_graphs_write_failed" : "presetpanel_resave_write_failed";
        return outcome;
    }

    outcome.titleKey = "presetpanel_saved_title";
    outcome.messageKey = plan.kind == Kind::fullState     ? "presetpanel_full_state_preset_label"
                         : plan.kind == Kind::graphLayout ? "presetpanel_graphs_preset_label"
                                                          : "presetpanel_preset_label";

    // The copy for the other slot follows only a preset that was written.
    if (plan.kind == Kind::group && plan.limiterType)
    {
        // Normalised again because the plan keeps the id as built, whereas limiterType was decided
        // on the normalised one.
        const auto canonical = PresetGroups::normalizePresetGroupId (plan.groupId);
        outcome.twinAttempted = true;
        // A failure here does not undo success; callers see it in twin.success when twinAttempted
        // is set.
        outcome.twin = PresetWriters::writeSyncedPreset (name, canonical, PresetGroups::limiterSlotTwin (canonical), parameters);
    }
    return outcome;
}
} // namespace PresetSaveFlow
