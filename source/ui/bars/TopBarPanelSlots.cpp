/*
 * Turns presses of the slot bar into product state operations on the processor and shows the
 * result on the preset control. A slot press has three meanings, tested in this order: paste when
 * a copy is armed, recall when the slot is filled, store when it is empty. The buttons are then
 * refreshed from the processor's state, not from what the press was meant to do.
 */
#include "ui/bars/TopBarPanel.h"

namespace
{
const juce::String copyLabel { "Top bar copy" };
const juce::String slotLabel { "Top bar slot" };
} // namespace

void TopBarPanel::handleProductStateAction (int action)
{
    // The helper lets 0 through, so slot A passes; redo is the highest action accepted.
    if (! juce::isPositiveAndNotGreaterThan (action, (int) productStateRedoAction))
        return;

    if (action == productStateCopyAction)
    {
        if (copyArmed)
        {
            copyArmed = false; // a second press cancels
        }
        else
        {
            // Arms only when the capture succeeded, so a failed copy leaves slot presses recalling
            // and storing as before.
            copyArmed = processor.copyProductState (copyLabel);
            // Only a filled copy goes to the clipboard, so an empty capture leaves it alone.
            if (copyArmed)
                processor.copyProductStateToClipboard (copyLabel);
        }
    }
    else if (action == productStateUndoAction)
    {
        processor.undoProductState();
    }
    else if (action == productStateRedoAction)
    {
        processor.redoProductState();
    }
    else if (copyArmed)
    {
        // One copy serves one paste: the next press on the same slot recalls it. Undo and redo
        // leave an armed copy armed.
        copyArmed = false;
        if (processor.getProductStateCopy().isValid())
            processor.pasteProductStateCopy (action);
    }
    else if (processor.hasProductStateSlot (action))
    {
        processor.recallProductStateSlot (action);
    }
    else
    {
        processor.storeProductStateSlot (action, slotLabel);
    }

    refreshProductStateButtons();
}

void TopBarPanel::refreshProductStateButtons()
{
    if (presetControl == nullptr)
        return;

    // Only differences from the last pushed values reach the control. The first call pushes
    // everything, since the remembered values do not yet describe what the control shows.
    if (! slotBarRefreshed || copyArmed != lastCopyArmed)
    {
        presetControl->setCopyActive (copyArmed);
        lastCopyArmed = copyArmed;
    }

    const auto active = processor.getActiveProductStateSlot();
    if (! slotBarRefreshed || active != lastActiveSlot)
    {
        presetControl->setSelectedSlot (active);
        lastActiveSlot = active;
    }

    for (int i = 0; i < (int) lastFilled.size(); ++i)
    {
        const auto filled = processor.hasProductStateSlot (i);
        if (! slotBarRefreshed || filled != lastFilled[(size_t) i])
        {
            presetControl->setSlotFilled (i, filled);
            lastFilled[(size_t) i] = filled;
        }
    }

    slotBarRefreshed = true;
}

void TopBarPanel::productStateActionStateChanged()
{
    // Off the message thread the call posts itself and returns here; the posted run finds itself
    // on the message thread and carries on below.
    if (postedToMessageThread ([] (TopBarPanel& bar)
            { bar.productStateActionStateChanged(); }))
        return;

    // A recalled state replaces the whole tree: the category and preset line follow it.
    if (const auto selected = readStateText ("selectedPresetCategory"); selected.isNotEmpty())
        selectPresetCategory (selected);
    else if (const auto current = readStateText ("currentPresetCategory"); current.isNotEmpty())
        selectPresetCategory (current);

    refreshPresetDisplay();
    refreshProductStateButtons();
}
