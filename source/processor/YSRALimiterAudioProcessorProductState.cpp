/*
 * Captures the parameter tree as ProductState snapshots and puts them back, for undo and redo,
 * four slots and one held copy. An edit goes through recordProductStateAction, which pushes a
 * snapshot to the history and mirrors it into the active slot. Undo, redo, recall and paste come
 * back through applyProductStateSnapshot, which clears the active slot, so those callers set it
 * again afterwards. Listeners are told once slots and history have settled.
 */
#include "processor/YSRALimiterAudioProcessor.h"

namespace
{
// Session properties that belong to the running editor, not to a snapshot: applying one
// leaves them as they are.
const char* const preservedSessionProperties[] = {
    "player_playlist_index",
    "player_position_seconds",
    "player_selected_index",
    "player_panel_collapsed",
    "player_panel_nav_width",
    "player_panel_main_view",
    "player_panel_nav_playlist_index",
    "player_expanded",
    "cf_simple_pin",
    "core_engine",
    "graph_layout_full",
    "graph_layout_split",
    "ui_editor_right_column_width",
    "ui_editor_nav_collapsed_essentials",
    "ui_editor_nav_collapsed_advanced",
};

// Guards the slot casts to size_t: an active slot of -1 means none, and unchecked it would become
// a huge index.
bool isSlotIndex (int slot) noexcept
{
    return slot >= 0 && slot < 4;
}
} // namespace

struct YSRALimiterAudioProcessor::SessionProperties
{
    struct Entry
    {
        juce::Identifier name;
        // False for a property the live tree lacked, so that restoring removes it instead of
        // leaving the snapshot's value behind.
        bool present;
        juce::var value;
    };
    std::vector<Entry> entries;
};

//==============================================================================
ProductState YSRALimiterAudioProcessor::captureProductState (const juce::String& label)
{
    applyPendingStateLoad();
    ProductState snapshot;
    // copyState flushes every parameter into the tree and deep-copies it under the tree's lock.
    snapshot.mainState = parameters.copyState();
    snapshot.label = label;
    snapshot.timestampMillis = juce::Time::currentTimeMillis();
    return snapshot;
}

YSRALimiterAudioProcessor::SessionProperties YSRALimiterAudioProcessor::captureSessionProperties() const
{
    SessionProperties saved;
    for (auto* name : preservedSessionProperties)
    {
        const juce::Identifier id (name);
        saved.entries.push_back ({ id, parameters.state.hasProperty (id), parameters.state.getProperty (id) });
    }
    return saved;
}

void YSRALimiterAudioProcessor::restoreSessionProperties (const SessionProperties& saved)
{
    // ValueTree is a shared handle, so writes through this copy change the live tree; nullptr
    // keeps them out of any undo manager.
    auto state = parameters.state;
    for (const auto& entry : saved.entries)
    {
        if (entry.present)
            state.setProperty (entry.name, entry.value, nullptr);
        else
            state.removeProperty (entry.name, nullptr);
    }
}

void YSRALimiterAudioProcessor::applyProductStateSnapshot (const ProductState& snapshot)
{
    applyPendingStateLoad();
    if (! snapshot.isValid())
        return;

    activeProductStateSlot = -1;
    // Replacing the tree can fire parameter and tree listeners; suppression keeps those callbacks
    // from queuing new history entries.
    ProductStateHistory::ScopedSuppress suppress (productStateHistory);

    const auto session = captureSessionProperties();
    // Without createCopy the live tree would share its data with the stored snapshot, and later
    // edits would alter it. Session values are read before the swap and written back after it.
    parameters.replaceState (snapshot.mainState.createCopy());
    restoreSessionProperties (session);

    // replaceState points parameters.state at another tree, so the listener has to move or later
    // changes go unobserved.
    reattachStateTreeListener();
    resyncAfterStateChange();
    publishState();
}

void YSRALimiterAudioProcessor::fillActiveProductStateSlot (const juce::String& label)
{
    // With no active slot, the first filled one is taken, otherwise slot 0: slots 0 and 1 empty
    // and 2 filled gives 2. A slot that is already filled keeps its content here.
    if (! isSlotIndex (activeProductStateSlot))
    {
        activeProductStateSlot = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (productStateSlots[(size_t) i].isValid())
            {
                activeProductStateSlot = i;
                break;
            }
        }
    }

    auto& slot = productStateSlots[(size_t) activeProductStateSlot];
    if (! slot.isValid())
        slot = captureProductState (label);
}

void YSRALimiterAudioProcessor::mirrorIntoActiveSlot (const ProductState& snapshot)
{
    if (isSlotIndex (activeProductStateSlot) && snapshot.isValid())
        productStateSlots[(size_t) activeProductStateSlot] = snapshot;
}

void YSRALimiterAudioProcessor::recordProductStateAction (const juce::String& label)
{
    // Must come first, since it chooses the slot that mirrorIntoActiveSlot writes to; without a
    // valid index the mirror does nothing.
    fillActiveProductStateSlot (label);
    const auto snapshot = captureProductState (label);
    productStateHistory.push (snapshot);
    mirrorIntoActiveSlot (snapshot);
    notifyProductStateListeners();
}

bool YSRALimiterAudioProcessor::stepProductStateHistory (bool forward)
{
    applyPendingStateLoad();
    // Read before applying, because applyProductStateSnapshot resets it to -1.
    const auto rememberedSlot = activeProductStateSlot;
    if (! (forward ? productStateHistory.canRedo() : productStateHistory.canUndo()))
        return false;

    const auto entry = forward ? productStateHistory.stepForward() : productStateHistory.stepBack();
    applyProductStateSnapshot (entry);

    // Undo and redo keep the active slot, holding the state they reach.
    if (isSlotIndex (rememberedSlot))
    {
        activeProductStateSlot = rememberedSlot;
        // Captured afresh rather than copied from the entry, so the slot also holds the session
        // properties that stayed in the live tree.
        mirrorIntoActiveSlot (captureProductState (entry.label));
    }

    notifyProductStateListeners();
    return true;
}

bool YSRALimiterAudioProcessor::undoProductState() { return stepProductStateHistory (false); }
bool YSRALimiterAudioProcessor::redoProductState() { return stepProductStateHistory (true); }

bool YSRALimiterAudioProcessor::storeProductStateSlot (int slot, const juce::String& label)
{
    if (! isSlotIndex (slot))
        return false;

    auto& target = productStateSlots[(size_t) slot];
    target = captureProductState (label);
    const auto valid = target.isValid();
    // A capture that is not valid leaves the active slot as it was, yet listeners are still
    // notified.
    if (valid)
        activeProductStateSlot = slot;

    notifyProductStateListeners();
    return valid;
}

bool YSRALimiterAudioProcessor::recallProductStateSlot (int slot)
{
    applyPendingStateLoad();
    if (! isSlotIndex (slot) || ! productStateSlots[(size_t) slot].isValid())
        return false;

    const auto snapshot = productStateSlots[(size_t) slot];
    applyProductStateSnapshot (snapshot);
    activeProductStateSlot = slot;
    notifyProductStateListeners();
    return true;
}

bool YSRALimiterAudioProcessor::pasteProductStateCopy (int slot)
{
    applyPendingStateLoad();
    if (! isSlotIndex (slot) || ! productStateCopy.isValid())
        return false;

    // Overwrites whatever the slot held; productStateCopy stays, so it can be pasted into further
    // slots.
    productStateSlots[(size_t) slot] = productStateCopy;
    applyProductStateSnapshot (productStateCopy);
    activeProductStateSlot = slot;
    notifyProductStateListeners();
    return true;
}

bool YSRALimiterAudioProcessor::hasProductStateSlot (int slot) const
{
    return isSlotIndex (slot) && productStateSlots[(size_t) slot].isValid();
}

const ProductState& YSRALimiterAudioProcessor::getProductStateSlot (int slot) const
{
    // Gives a bad index something with static lifetime to refer to. For a good index the caller
    // sees the slot itself, so a later store changes what the reference reads.
    static const ProductState none;
    return isSlotIndex (slot) ? productStateSlots[(size_t) slot] : none;
}

bool YSRALimiterAudioProcessor::copyProductState (const juce::String& label)
{
    productStateCopy = captureProductState (label);
    return productStateCopy.isValid();
}

bool YSRALimiterAudioProcessor::copyProductStateToClipboard (const juce::String& label)
{
    // Leaves productStateCopy untouched; a capture that is not valid leaves the system clipboard
    // as it was.
    const auto snapshot = captureProductState (label);
    if (! snapshot.isValid())
        return false;

    juce::SystemClipboard::copyTextToClipboard (snapshot.toClipboardText());
    return true;
}

void YSRALimiterAudioProcessor::addProductStateListener (ProductState::ActionStateListener* listener)
{
    productStateListeners.add (listener);
}

void YSRALimiterAudioProcessor::removeProductStateListener (ProductState::ActionStateListener* listener)
{
    productStateListeners.remove (listener);
}

void YSRALimiterAudioProcessor::notifyProductStateListeners()
{
    productStateListeners.call ([] (ProductState::ActionStateListener& l)
        { l.productStateActionStateChanged(); });
}
