/*
 * Turns the preset browser's button clicks and double clicks into actions. A load goes from
 * runLoad or a double click through loadRow to PresetLoadFlow; a failed outcome is shown and
 * leaves the panel open, while a good one closes it unless keepOpen is set. The factory reset runs
 * after the user confirms it in a dialog. Callbacks that arrive later hold a SafePointer, so they
 * do nothing once the panel is gone.
 */
#include "ui/presets/PresetPanel.h"

#include "presets/PresetLoadFlow.h"
#include "ui/presets/CustomConfirmDialog.h"
#include "ui/presets/CustomNoticeDialog.h"

// Buttons are told apart by address. The last three pass the source filter's codes: 0 for all, 1
// for factory and 2 for user presets.
void PresetPanel::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        hideAndClose();
    else if (button == openButton.get())
        keepOpen = openButton->getToggleState();
    else if (button == loadButton.get())
        runLoad();
    else if (button == saveButton.get())
        showSavePresetDialog();
    else if (button == resaveButton.get())
        requestResave();
    else if (button == deleteButton.get())
        requestDelete();
    else if (button == filterButton.get())
        showCategoryFilterMenu();
    else if (button == allButton.get())
        setSourceFilter (0);
    else if (button == factoryButton.get())
        setSourceFilter (1);
    else if (button == userButton.get())
        setSourceFilter (2);
}

void PresetPanel::hideAndClose()
{
    hideAnimated();
    if (onCloseRequested)
        onCloseRequested();
}

void PresetPanel::runLoad()
{
    loadButton->setSelected (false);
    if (selectedPresetRow < 0 || selectedPresetRow >= (int) table3Rows.size())
        return;
    // Copied rather than referenced, so the row stays valid even if the load leads to a rebuild of
    // table3Rows.
    const auto row = table3Rows[(size_t) selectedPresetRow];
    if (row.kind == TableRow::factoryDefaults)
        showFactoryResetConfirmation();
    else if (row.kind == TableRow::preset)
        loadRow (row, false);
}

void PresetPanel::loadRow (const TableRow& row, bool doubleClick)
{
    const auto outcome = doubleClick ? PresetLoadFlow::loadPresetAndShowIt (processor, row.info) : PresetLoadFlow::loadPreset (processor, row.info);
    if (! outcome.success)
    {
        // Nothing was applied and nothing became current: say so and stay open.
        showOutcome (outcome);
        return;
    }
    scheduleFocus();
    if (! keepOpen)
        hideAndClose();
}

void PresetPanel::cellDoubleClickedForTable (int row, int columnId, const juce::MouseEvent& e, const std::vector<TableRow>& rows)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    // Tables are recognised by the address of their row vector, so callers must pass the member
    // itself and not a copy. In the category and subcategory tables a double click acts as one
    // more single click.
    if (&rows == &tableRows || &rows == &table2Rows)
    {
        cellClickedForTable (row, columnId, e, rows);
        return;
    }

    const auto r = rows[(size_t) row];
    if (&rows == &table3Rows)
    {
        selectedPresetRow = row;
        selectedPresetKey = {};
        cellClickedForTable (row, columnId, e, rows);
    }
    if (r.kind == TableRow::factoryDefaults && &rows == &table3Rows)
    {
        showFactoryResetConfirmation();
        return;
    }
    // Double clicks in the pass tables get here without a cellClickedForTable call, so they leave
    // the preset table's selection alone.
    if (r.kind != TableRow::preset)
        return;
    if (r.info.folderCategory.isNotEmpty())
        parameters.state.setProperty ("selectedPresetCategory", r.info.folderCategory.toUpperCase(), nullptr);
    // A placeholder has no file: a double click on it only records its category.
    if (! r.info.file.existsAsFile())
        return;
    loadRow (r, true);
}

void PresetPanel::showFactoryResetConfirmation()
{
    const auto& locale = LocaleManager::getInstance();
    confirmDialog = CustomConfirmDialog::show (
        dialogLayer, locale.getText ("presetpanel_factory_reset_title"), locale.getText ("presetpanel_factory_reset_message"),
        [weak = juce::Component::SafePointer<PresetPanel> (this)] (bool confirmed)
        {
            auto* panel = weak.getComponent();
            if (panel == nullptr)
                return;
            // After this reset only panel and confirmed are read, a local and a parameter rather
            // than captures, so the rest still works if the reset destroys the dialog that holds
            // this callback.
            panel->confirmDialog.reset();
            if (confirmed && ! panel->shuttingDown)
                panel->performFactoryReset();
        },
        locale.getText ("presetpanel_factory_reset_button"), locale.getText ("common_cancel"));
}

void PresetPanel::performFactoryReset()
{
    PresetLoadFlow::performFactoryReset (processor);
    if (! keepOpen)
        hideAndClose();
}

void PresetPanel::showNotice (const juce::String& title, const juce::String& message)
{
    noticeDialog = CustomNoticeDialog::show (dialogLayer, title, message, [weak = juce::Component::SafePointer<PresetPanel> (this)]
        {
            if (auto* panel = weak.getComponent())
                panel->noticeDialog.reset(); });
}

void PresetPanel::scheduleFocus()
{
    // The load's parameter writes repaint much of the editor; the browser takes the focus back
    // once they have settled.
    juce::Timer::callAfterDelay (50, [weak = juce::Component::SafePointer<PresetPanel> (this)]
        {
            // Within the 50 ms the panel may be deleted, shut down or hidden, and then it must not
            // take the focus.
            if (auto* panel = weak.getComponent(); panel != nullptr && ! panel->shuttingDown && panel->isShowing())
            {
                panel->toFront (true);
                panel->repaint();
            } });
}
