#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <deque>

/** A snapshot of everything a user can set: a deep copy of the parameter tree, with the label
    of the action that produced it and when it was taken.

    A value type. Copies share their trees, which are never changed in place; capturing and
    applying make deep copies. */
struct ProductState
{
    juce::ValueTree mainState;
    // Kept empty by this product; present so the clipboard form has every role.
    juce::ValueTree convolutionState;
    juce::ValueTree crossfeedState;
    juce::ValueTree postDspEqState;
    juce::String macroRouterBlob;

    juce::String label;
    juce::int64 timestampMillis = 0;

    bool isValid() const { return mainState.isValid(); }

    /** Same trees and router text; label and time are not compared. */
    bool isEquivalentTo (const ProductState& other) const;

    /** The "YSRAProductStateClipboard" tree: five properties and the four state roles. */
    juce::ValueTree toClipboardTree() const;

    /** The clipboard tree as XML in the framework's default text form. */
    juce::String toClipboardText() const;

    /** Told after every product-state action, on the thread that performed it. */
    struct ActionStateListener
    {
        virtual ~ActionStateListener() = default;
        virtual void productStateActionStateChanged() = 0;
    };
};

/** The actions of the editor's product-state bar. */
enum ProductStateActionButton
{
    productStateSlotA = 0,
    productStateSlotB = 1,
    productStateSlotC = 2,
    productStateSlotD = 3,
    productStateCopyAction = 4,
    productStateUndoAction = 5,
    productStateRedoAction = 6
};

/** Bounded undo/redo history of labelled snapshots, one entry per user action.
    Message thread, except the suppress count, which state loads raise on the host's thread. */
class ProductStateHistory
{
public:
    static constexpr int capacity = 40;

    /** Appends a snapshot after the current entry, dropping any redo entries. Refused when the
        snapshot is invalid, recording is suppressed, or it matches the current entry. */
    bool push (const ProductState& snapshot);

    /** Empties the history; a valid snapshot becomes its only entry. */
    void resetTo (const ProductState& snapshot);

    int getPosition() const noexcept { return position; }
    int getNumEntries() const noexcept { return (int) entries.size(); }
    const ProductState& getEntry (int index) const { return entries[(size_t) index]; }

    bool canUndo() const noexcept { return position > 0 && position < getNumEntries(); }
    bool canRedo() const noexcept { return position >= 0 && position + 1 < getNumEntries(); }

    /** Moves one step back or forward; the entry reached, or an invalid snapshot when no step
        can be taken (the position then stays). */
    ProductState stepBack();
    ProductState stepForward();

    void raiseSuppress() noexcept { ++suppressCount; }
    void lowerSuppress() noexcept { --suppressCount; }
    bool isSuppressed() const noexcept { return suppressCount.load() > 0; }

    /** Raises the suppress count for a scope. */
    struct ScopedSuppress
    {
        explicit ScopedSuppress (ProductStateHistory& h)
            : history (h) { history.raiseSuppress(); }
        ~ScopedSuppress() { history.lowerSuppress(); }
        ProductStateHistory& history;
        JUCE_DECLARE_NON_COPYABLE (ScopedSuppress)
    };

private:
    std::deque<ProductState> entries;
    int position = -1;
    std::atomic<int> suppressCount { 0 };
};
