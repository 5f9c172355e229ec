/*
 * Drives the processor's undo history, its slots and its copied state through parameter drags,
 * then checks which values come back. The fixture tests change parameters with dragTo and compare
 * the history's entry count and position with what undo, redo, recall and paste restore. A drag
 * that changes something adds a history entry and also rewrites the active slot, so the order of
 * drags and slot calls decides what later lines expect. One test works on a bare history with
 * hand-built states, and the last runs drags against state loads from a second thread.
 */
#include "support/ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace TestHelpers;

namespace
{
// GoogleTest builds a new fixture for each test, so no history, slot or copied state carries over
// from one test to the next.
struct ProductStateFixture : ::testing::Test
{
    std::unique_ptr<YSRALimiterAudioProcessor> p = std::make_unique<YSRALimiterAudioProcessor>();
    ProductStateHistory& history() { return p->getProductStateHistory(); }
    // Needs at least one entry: an emptied history reports position -1, which is no index to read
    // from.
    juce::String currentLabel() { return history().getEntry (history().getPosition()).label; }
};
} // namespace

TEST_F (ProductStateFixture, ConstructionHoldsInitialAndFillsSlotA)
{
    // The starting state is itself an entry, so there is one entry at position 0 and nothing to
    // undo or redo to.
    EXPECT_EQ (history().getNumEntries(), 1);
    EXPECT_EQ (currentLabel(), "Initial");
    EXPECT_EQ (p->getActiveProductStateSlot(), 0);
    EXPECT_TRUE (p->hasProductStateSlot (0));
    EXPECT_FALSE (p->hasProductStateSlot (1));
    // Recalling an empty slot must fail and not apply a blank state.
    EXPECT_FALSE (p->recallProductStateSlot (1));
    EXPECT_FALSE (p->pasteProductStateCopy (1)); // nothing copied yet
    EXPECT_FALSE (p->undoProductState());
    EXPECT_FALSE (p->redoProductState());
}

TEST_F (ProductStateFixture, HistoryKeepsTheLastFortyActions)
{
    // Steps of 0.25 give every drag a new value, from 0.25 up to 10.25, so none is dropped as
    // unchanged.
    for (int i = 1; i <= 41; ++i)
        dragTo (*p, "drive", (float) i * 0.25f);

    // "Initial" plus 41 drags make 42 states. The two oldest go, which leaves 40 entries with the
    // position on the last one, index 39.
    EXPECT_EQ (history().getNumEntries(), 40);
    EXPECT_EQ (history().getPosition(), 39);

    int undos = 0;
    while (p->undoProductState())
        ++undos;

    // "Initial" and the first action fell out; undo stops at the second action.
    EXPECT_EQ (undos, 39);
    // The second action set drive to 2 * 0.25 = 0.5.
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 0.5f);
}

TEST_F (ProductStateFixture, UndoRedoWalkTheEntriesAndANewActionDropsTheRedoSide)
{
    // The entries are now "Initial" at 0, drive 3 at 1, drive 6 at 2 and output -1 at 3.
    dragTo (*p, "drive", 3.0f);
    dragTo (*p, "drive", 6.0f);
    dragTo (*p, "output", -1.0f);

    // Two undos step from entry 3 to entry 1. That takes back the output drag and the second drive
    // drag, so output is at its starting 0 again.
    ASSERT_TRUE (p->undoProductState());
    ASSERT_TRUE (p->undoProductState());
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 3.0f);
    EXPECT_FLOAT_EQ (plain (*p, "output"), 0.0f);

    ASSERT_TRUE (p->redoProductState());
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 6.0f);

    // Made at entry 2, this drag discards the output entry ahead of it. What stays is "Initial",
    // 3, 6 and 9, hence four entries and no redo.
    dragTo (*p, "drive", 9.0f);
    EXPECT_FALSE (p->redoProductState());
    EXPECT_EQ (history().getNumEntries(), 4);
    EXPECT_EQ (currentLabel(), "Drive");

    // Undo keeps the active slot and overwrites it with the state reached.
    ASSERT_TRUE (p->undoProductState());
    EXPECT_EQ (p->getActiveProductStateSlot(), 0);
    // The capture's label "now" differs from the slot's, but equivalence compares the state and
    // not the label.
    EXPECT_TRUE (p->getProductStateSlot (0).isEquivalentTo (p->captureProductState ("now")));
}

TEST_F (ProductStateFixture, AnUnchangedStateAddsNoEntryButStillNotifies)
{
    dragTo (*p, "drive", 2.0f);
    // "Initial" and the first drag. The count must be exact here, or the unchanged count below
    // would prove nothing.
    ASSERT_EQ (history().getNumEntries(), 2);

    CountingListener listener;
    p->addProductStateListener (&listener);

    dragTo (*p, "drive", 2.0f); // a drag that ends where it started
    EXPECT_EQ (history().getNumEntries(), 2);
    EXPECT_EQ (listener.calls, 1);

    // The listener is a local and is destroyed before the fixture's processor, which was given its
    // address, so it has to be taken off first.
    p->removeProductStateListener (&listener);
}

TEST_F (ProductStateFixture, SlotsStoreRecallAndPaste)
{
    dragTo (*p, "drive", 4.0f);
    // Storing also makes the slot active. After both stores slots 1 and 2 each hold drive 4, and
    // slot 2 is the active one.
    ASSERT_TRUE (p->storeProductStateSlot (1, "Top bar slot"));
    EXPECT_EQ (p->getActiveProductStateSlot(), 1);
    ASSERT_TRUE (p->storeProductStateSlot (2, "Top bar slot"));
    EXPECT_EQ (p->getActiveProductStateSlot(), 2);

    // Slot 2 is active, so it takes the 8 while slot 1 keeps the 4.
    dragTo (*p, "drive", 8.0f);
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 8.0f);
    const auto entriesBefore = history().getNumEntries();

    ASSERT_TRUE (p->recallProductStateSlot (1));
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 4.0f);
    EXPECT_EQ (history().getNumEntries(), entriesBefore); // a recall is not an action

    // The active slot follows every edit.
    dragTo (*p, "drive", 5.0f);
    // The drag to 5 went into slot 1, recalled just before. Slot 2 therefore still gives 8, and
    // going back to slot 1 gives 5 and not the 4 first stored there.
    ASSERT_TRUE (p->recallProductStateSlot (2));
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 8.0f);
    ASSERT_TRUE (p->recallProductStateSlot (1));
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 5.0f);

    // The copy is separate from the slots. It holds drive 5, and the drag to 1 that follows
    // changes the live state and slot 1 but not the copy.
    ASSERT_TRUE (p->copyProductState ("Top bar copy"));
    dragTo (*p, "drive", 1.0f);
    // Pasting into the empty slot 3 fills it, applies it and makes it active in one call.
    ASSERT_TRUE (p->pasteProductStateCopy (3));
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 5.0f);
    EXPECT_EQ (p->getActiveProductStateSlot(), 3);

    // Valid slots are 0 to 3, so -1 and 4 sit just outside each end. A copy exists by now, so a
    // refused paste can only be due to the index.
    for (int bad : { -1, 4, 100 })
    {
        EXPECT_FALSE (p->storeProductStateSlot (bad, "x"));
        EXPECT_FALSE (p->recallProductStateSlot (bad));
        EXPECT_FALSE (p->pasteProductStateCopy (bad));
        EXPECT_FALSE (p->hasProductStateSlot (bad));
    }
}

TEST_F (ProductStateFixture, ApplyingASnapshotKeepsTheSessionProperties)
{
    // A ValueTree is a handle to shared data, so setting properties on this local changes the
    // processor's live tree.
    auto state = p->getParameters().state;
    state.setProperty ("ui_editor_right_column_width", 720, nullptr);
    state.setProperty ("graph_layout_full", "live layout", nullptr);
    const auto snapshot = p->captureProductState ("snap");

    // The live tree now differs from the snapshot in three ways: one property has a new value, one
    // is gone and one is new. Each must come through the apply as it is here.
    state.setProperty ("ui_editor_right_column_width", 480, nullptr);
    state.removeProperty ("graph_layout_full", nullptr);
    state.setProperty ("player_position_seconds", 12.5, nullptr);
    dragTo (*p, "drive", 2.0f);

    p->applyProductStateSnapshot (snapshot);

    // Fetched again after the apply, so the checks read whatever tree the processor holds now and
    // not the earlier handle.
    const auto live = p->getParameters().state;
    // Parameters do follow the snapshot, which was taken before the drag to 2.
    EXPECT_FLOAT_EQ (plain (*p, "drive"), 0.0f);
    EXPECT_EQ ((int) live["ui_editor_right_column_width"], 480);
    EXPECT_FALSE (live.hasProperty ("graph_layout_full")); // absent in the live tree: removed
    EXPECT_DOUBLE_EQ ((double) live["player_position_seconds"], 12.5);
    // A snapshot applied directly belongs to no slot, which is reported as -1. Later edits then
    // have no slot to overwrite.
    EXPECT_EQ (p->getActiveProductStateSlot(), -1);
}

TEST_F (ProductStateFixture, ClipboardTreeHasItsPropertiesAndFourRoles)
{
    const auto snapshot = p->captureProductState ("Top bar copy");
    const auto tree = snapshot.toClipboardTree();

    ASSERT_EQ (tree.getType().toString(), "YSRAProductStateClipboard");
    const char* expectedProperties[] = { "formatVersion", "productName", "label", "timestampMillis", "macroRouterBlob" };
    // The count is asserted before the loop reads by index. The order of the properties is part of
    // the check, not just their presence.
    ASSERT_EQ (tree.getNumProperties(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expectedProperties[i]);
    EXPECT_EQ ((int) tree["formatVersion"], 1);
    EXPECT_EQ (tree["productName"].toString(), "Korvane Limiter");
    EXPECT_EQ (tree["label"].toString(), "Top bar copy");

    const char* roles[] = { "MainState", "ConvolutionState", "CrossfeedState", "PostDSPEQState" };
    ASSERT_EQ (tree.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (tree.getChild (i).getType().toString(), roles[i]);
    // Only the main state has content on a fresh processor. The other three roles are still
    // written, as empty nodes, so each role keeps its index.
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 1);
    EXPECT_TRUE (tree.getChild (0).getChild (0).hasType ("Parameters"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (tree.getChild (i).getNumChildren(), 0);

    const auto text = snapshot.toClipboardText();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // Line ends are CR LF, unlike the state block given to the host, which has no line breaks.
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_TRUE (juce::parseXML (text) != nullptr);
}

TEST_F (ProductStateFixture, AStateLoadLeavesOneLoadedEntryAndKeepsTheSlots)
{
    dragTo (*p, "drive", 4.0f);
    ASSERT_TRUE (p->storeProductStateSlot (2, "Top bar slot"));
    ASSERT_TRUE (p->copyProductState ("Top bar copy"));
    dragTo (*p, "drive", 6.0f);

    juce::MemoryBlock block;
    // The processor loads its own saved state, so the parameter values stay the same and the
    // checks below see only what a load does to history, slots and copy.
    p->getStateInformation (block);
    p->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (history().getNumEntries(), 1);
    EXPECT_EQ (currentLabel(), "Loaded state");
    EXPECT_FALSE (p->undoProductState());
    EXPECT_TRUE (p->hasProductStateSlot (2));
    EXPECT_TRUE (p->getProductStateCopy().isValid());
    // Whichever slot is active after the load, it must hold a state.
    EXPECT_TRUE (p->hasProductStateSlot (p->getActiveProductStateSlot()));

    // Tracking follows the new tree.
    dragTo (*p, "drive", 7.0f);
    // The loaded state is entry 0 and the drag from 6 to 7 adds entry 1.
    EXPECT_EQ (history().getNumEntries(), 2);
}

TEST (ProductStateHistoryTable, PushRefusesInvalidSuppressedAndEquivalentSnapshots)
{
    ProductStateHistory history;
    ProductState a;
    a.mainState = juce::ValueTree ("Parameters");
    a.mainState.setProperty ("x", 1, nullptr);
    // Copying a ProductState copies the tree handle, so both would share one tree. createCopy
    // gives this one its own, which makes the history compare content and not identity.
    auto sameAsA = a;
    sameAsA.mainState = a.mainState.createCopy();
    sameAsA.label = "other label";

    // A default ProductState has no main state tree and counts as invalid.
    EXPECT_FALSE (history.push (ProductState {}));
    EXPECT_TRUE (history.push (a));
    EXPECT_FALSE (history.push (sameAsA));

    ProductState b = a;
    b.mainState = a.mainState.createCopy();
    b.mainState.setProperty ("x", 2, nullptr);
    {
        // Pushes are refused for as long as this guard lives. The same state is accepted right
        // after the scope ends, which shows that the refusal came from the guard.
        ProductStateHistory::ScopedSuppress suppress (history);
        EXPECT_FALSE (history.push (b));
    }
    EXPECT_TRUE (history.push (b));
    EXPECT_EQ (history.getNumEntries(), 2);

    // Resetting to an invalid state empties the history instead of storing it, and the position
    // becomes -1.
    history.resetTo (ProductState {});
    EXPECT_EQ (history.getNumEntries(), 0);
    EXPECT_EQ (history.getPosition(), -1);
}

// Guards against a deadlock between a gesture ending on the message thread (parameter listener
// lock, then the tree's lock) and a host loading state on its own thread (the opposite order),
// and against the load racing the message thread's history.
TEST (ProductStateThreaded, GesturesWhileTheHostLoadsStateOnAnotherThread)
{
    auto p = makeProcessor();
    dragTo (*p, "drive", 5.0f);
    juce::MemoryBlock block;
    // Saved once before the thread starts, so the host thread only loads and both threads never
    // share a block being written.
    p->getStateInformation (block);

    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 };
    std::thread host ([&]
        {
        while (! stop.load())
        {
            p->setStateInformation (block.getData(), (int) block.getSize());
            ++loads;
        } });

    // The values run from 0 down to -11 and start over, so neighbouring drags differ. A deadlock
    // would show up as this loop or the join never finishing.
    for (int i = 0; i < 150; ++i)
        dragTo (*p, "output", -(float) (i % 12));

    stop.store (true);
    // Joined before the messages are pumped and the history is read, so no load can still be
    // changing it. The thread also uses these locals by reference and must end before they do.
    host.join();
    pumpMessages();

    EXPECT_GT (loads.load(), 0);
    // How drags and loads interleave differs between runs, so only the bounds of the count can be
    // checked.
    EXPECT_GE (p->getProductStateHistory().getNumEntries(), 1);
    EXPECT_LE (p->getProductStateHistory().getNumEntries(), ProductStateHistory::capacity);
}
