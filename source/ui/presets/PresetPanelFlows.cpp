/*
 * Runs the resave, delete and save operations from button press to final notice. Each request
 * method posts its dialog through the message queue, checks on arrival that the panel can still
 * show it, and passes the answer to a perform method. Those do the work through the preset modules
 * and report an outcome, which showOutcome turns into a notice by way of messageFor. Changes on
 * disk reach the tables through scheduleRefresh. Callbacks capture copies of the preset data,
 * because the rows may be rebuilt while a dialog is open.
 */
#include "ui/presets/PresetPanel.h"

#include "presets/PresetDeletion.h"
#include "presets/PresetResave.h"
#include "presets/PresetSaveFlow.h"
#include "ui/presets/CustomConfirmDialog.h"
#include "ui/presets/CustomPresetDeleteDialog.h"
#include "ui/presets/CustomPresetResaveDialog.h"
#include "ui/presets/CustomPresetSaveDialog.h"

namespace
{
juce::String text (const char* key) { return LocaleManager::getInstance().getText (key); }
} // namespace

// Asked when a posted message finally runs, since the panel may have been hidden, detached or shut
// down after the button was pressed.
bool PresetPanel::canShowPostedDialog() const
{
    return ! shuttingDown && getParentComponent() != nullptr && shown;
}

juce::String PresetPanel::messageFor (const PresetOperationOutcome& outcome, bool withVersion)
{
    const auto& key = outcome.messageKey;
    // The preset itself was written, but the other slot's copy was not: say both.
    const auto twinWarning = outcome.twinAttempted && ! outcome.twin.success ? "\n\n" + text ("presetpanel_saved_twin_copy_failed") : juce::String();
    // Successful saves and resaves are composed from several translated pieces. A save of "Warm"
    // with 12 parameters puts the quoted name between two texts and "(12 ...)" on a second line.
    if (outcome.success && outcome.titleKey == "presetpanel_saved_title")
        return text (key.toRawUTF8()) + " '" + outcome.detail + "' " + text ("presetpanel_saved_successfully") + "\n("
               + juce::String (outcome.write.parameterCount) + " " + text ("presetpanel_parameters_suffix") + ")" + twinWarning;
    if (outcome.success && outcome.titleKey == "presetpanel_resaved_title")
    {
        // No server sync runs here, so the notice does not claim one.
        auto message = "'" + outcome.detail + "' " + text ("presetpanel_resaved_local_suffix");
        if (withVersion)
            message << " (v" << outcome.write.version << ")";
        return message + twinWarning;
    }
    auto message = LocaleManager::getInstance().getText (key);
    // Other outcomes use the translated text as a template. The detail replaces {0} or, failing
    // that, {name}; without a marker it is appended just for keys ending in _for_group or
    // _for_failed, and is otherwise left out.
    if (message.contains ("{0}"))
        return message.replace ("{0}", outcome.detail);
    if (message.contains ("{name}"))
        return message.replace ("{name}", outcome.detail);
    if (outcome.detail.isNotEmpty() && (key.endsWith ("_for_group") || key.endsWith ("_for_failed")))
        return message + " " + outcome.detail;
    return message;
}

void PresetPanel::showOutcome (const PresetOperationOutcome& outcome, bool withVersion)
{
    // An outcome may ask for no notice, either by being silent or by having no title key.
    if (outcome.silent || outcome.titleKey.isEmpty())
        return;
    showNotice (LocaleManager::getInstance().getText (outcome.titleKey), messageFor (outcome, withVersion));
}

// The pointer goes into table3Rows and dies with the next rebuild, so callers copy the info before
// anything asynchronous starts. It is null when the index is -1 or out of range.
const PresetPanel::TableRow* PresetPanel::chosenPresetRow() const
{
    if (selectedPresetRow < 0 || selectedPresetRow >= (int) table3Rows.size())
        return nullptr;
    return &table3Rows[(size_t) selectedPresetRow];
}

void PresetPanel::requestResave()
{
    resaveButton->setSelected (false);
    const auto* row = chosenPresetRow();
    if (row == nullptr || row->kind != TableRow::preset)
        return;
    const auto preset = row->info;
    // COLOR and factory presets skip this file check and go on to the confirmation.
    if (preset.folderCategory != "COLOR" && ! preset.isFactory && ! preset.file.existsAsFile())
    {
        // Nothing to ask about: the file went away behind the browser's back.
        performResave (preset);
        return;
    }
    const auto message = text ("presetpanel_resave_confirm_prefix") + " [" + preset.category + "] + [" + preset.name + "]?\n"
                         + text ("presetpanel_resave_confirm_overwrite");

    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PresetPanel> (this), preset, message]
        {
            auto* panel = weak.getComponent();
            if (panel == nullptr || ! panel->canShowPostedDialog())
                return;
            panel->resaveDialog = CustomPresetResaveDialog::show (
                panel->dialogLayer, message,
                [weak, preset]
                {
                    if (auto* p = weak.getComponent())
                    {
                        // Checked again because the panel may have been detached or begun shutting
                        // down while the dialog was open. The dialog is released in either case.
                        if (! p->shuttingDown && p->getParentComponent() != nullptr)
                            p->performResave (preset);
                        p->resaveDialog.reset();
                    }
                },
                [weak]
                {
                    if (auto* p = weak.getComponent())
                        p->resaveDialog.reset();
                }); });
}

void PresetPanel::performResave (const PresetInfo& preset)
{
    // The refresh is only posted, so the rows are rebuilt after this method has returned. The
    // version number is shown for FULL_STATE presets alone.
    const auto outcome = resavePreset (preset, parameters);
    // Success lists the new version; a vanished file must drop its row.
    if (outcome.success || ! preset.file.existsAsFile())
        scheduleRefresh();
    showOutcome (outcome, preset.folderCategory == "FULL_STATE");
}

void PresetPanel::requestDelete()
{
    deleteButton->setSelected (false);
    const auto* row = chosenPresetRow();
    // The factory defaults row passes this test with an empty info, which leaves the decision
    // about it to checkDeletable.
    if (row == nullptr || row->kind == TableRow::group)
        return;
    const auto preset = row->info;
    const auto check = PresetDeletion::checkDeletable (preset);
    if (! check.success)
    {
        // A preset removed behind the browser's back must not stay listed.
        if (! preset.file.existsAsFile())
            scheduleRefresh();
        showOutcome (check);
        return;
    }

    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PresetPanel> (this), preset]
        {
            auto* panel = weak.getComponent();
            if (panel == nullptr || ! panel->canShowPostedDialog())
                return;
            // A preset without a name is shown by its file name, so the question still says what
            // will be deleted.
            const auto shownName = preset.name.isNotEmpty() ? preset.name : preset.file.getFileNameWithoutExtension();
            panel->deleteDialog = CustomPresetDeleteDialog::show (
                panel->dialogLayer, shownName,
                [weak, preset]
                {
                    if (auto* p = weak.getComponent())
                    {
                        if (! p->shuttingDown && p->getParentComponent() != nullptr)
                            p->performDeletePreset (preset);
                        p->deleteDialog.reset();
                    }
                },
                [weak]
                {
                    if (auto* p = weak.getComponent())
                        p->deleteDialog.reset();
                }); });
}

void PresetPanel::performDeletePreset (const PresetInfo& preset)
{
    // The user copy is looked up before the deletion, while the preset's own file is still in
    // place, because its row has to go as well.
    const auto copy = PresetDeletion::findUserCopyOfPreset (preset.file);
    const auto outcome = PresetDeletion::deletePreset (preset);
    if (! outcome.success)
    {
        if (! preset.file.existsAsFile())
            scheduleRefresh();
        showOutcome (outcome);
        return;
    }

    auto gone = [&] (const PresetInfo& p)
    {
        // Paths are compared without regard to case. The test against an empty File matters when
        // there is no copy: its empty path would otherwise match the placeholders, which have no
        // file either, and remove them all.
        return p.file.getFullPathName().equalsIgnoreCase (preset.file.getFullPathName())
               || (copy != juce::File() && p.file.getFullPathName().equalsIgnoreCase (copy.getFullPathName()));
    };
    allPresets.erase (std::remove_if (allPresets.begin(), allPresets.end(), gone), allPresets.end());
    // The key goes before the rebuild, so resolveSelectedPresetRow has nothing to select again.
    // The tables are rebuilt from the shortened list at once, and the posted refresh later rescans
    // the disk and adds a placeholder for a category left empty.
    selectedPresetKey = {};
    rebuildCategoryTables();
    rebuildPass1Rows();
    rebuildPass2Rows();
    // rebuildCategoryTables skips the preset rows when no category is chosen, so the index is also
    // cleared here.
    selectedPresetRow = -1;
    scheduleRefresh();
}

void PresetPanel::showSavePresetDialog()
{
    saveButton->setSelected (false);
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<PresetPanel> (this)]
        {
            auto* panel = weak.getComponent();
            if (panel == nullptr || ! panel->canShowPostedDialog())
                return;
            panel->saveDialog = CustomPresetSaveDialog::show (
                panel->dialogLayer, text ("presetdialog_save_title"), text ("presetdialog_default_preset_name"), {}, {},
                [weak] (const juce::String& name, const juce::String& type, const juce::String& description, bool limiterOne)
                {
                    if (auto* p = weak.getComponent())
                    {
                        // The name is passed on as typed; performSavePreset cleans it and decides
                        // whether it is acceptable.
                        if (p->getParentComponent() != nullptr && ! p->shuttingDown)
                            p->performSavePreset (name, type, description, limiterOne);
                        p->saveDialog.reset();
                    }
                },
                [weak]
                {
                    if (auto* p = weak.getComponent())
                        p->saveDialog.reset();
                }); });
}

void PresetPanel::performSavePreset (const juce::String& typedName, const juce::String& type, const juce::String& description, bool limiterOne)
{
    // Pasted control characters would be stored in the preset's name, where the reader refuses them.
    juce::String name;
    for (auto c : typedName)
        if (c >= 0x20 && c != 0x7f)
            name += juce::String::charToString (c);
    // Trimmed after the control characters are gone, so a space that stood next to one at either
    // end is removed too.
    name = name.trim();

    // Planning comes before writing: it can refuse the name or type with an outcome to show, and
    // it reports whether a save would replace something.
    const auto plan = PresetSaveFlow::planSave (name, type, limiterOne);
    if (! plan.accepted)
    {
        showOutcome (plan.refusal);
        return;
    }

    // Holds the plan, name and description by value, because with a confirmation it runs after
    // this method has returned. Both paths share it, so the refresh and the notice are the same
    // with or without an overwrite.
    auto write = [weak = juce::Component::SafePointer<PresetPanel> (this), plan, name, description]
    {
        if (auto* p = weak.getComponent())
        {
            const auto outcome = PresetSaveFlow::performSave (plan, name, description, p->parameters);
            if (outcome.success)
                p->scheduleRefresh();
            p->showOutcome (outcome);
        }
    };
    if (! plan.wouldOverwrite)
    {
        write();
        return;
    }

    const auto prefix = text (plan.kind == PresetSaveFlow::Kind::graphLayout ? "presetpanel_overwrite_graphs_named_prefix" : "presetpanel_overwrite_named_prefix");
    confirmDialog = CustomConfirmDialog::show (
        dialogLayer, text ("presetpanel_overwrite_title"), prefix + " '" + name + "' " + text ("presetpanel_overwrite_named_suffix"),
        [weak = juce::Component::SafePointer<PresetPanel> (this), write] (bool confirmed)
        {
            if (auto* p = weak.getComponent())
            {
                p->confirmDialog.reset();
                if (confirmed)
                    write();
            }
        },
        text ("presetpanel_overwrite_button"), text ("presetdialog_cancel_button"));
}
