#include "platform/CommonDataRoot.h"
#include "presets/PresetLoading.h"
#include "presets/PresetWriters.h"
#include "support/ProcessorTestHelpers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace TestHelpers;

namespace
{
/** A block from before both state migrations: no revision properties, an old column width
    and a factory drive mode the migration resets. */
juce::MemoryBlock oldFormatBlock (float drive)
{
    const auto text = juce::String (R"(<YSRALimiterState><Parameters ui_editor_right_column_width="420">)")
                      + R"(<PARAM id="factory_drive_mode" value="2.0"/><PARAM id="drive" value=")" + juce::String (drive)
                      + R"("/><PARAM id="output" value="-2.0"/></Parameters></YSRALimiterState>)";
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
    return block;
}

/** The parameter tree of a saved block. */
juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr || xml->getChildByName ("Parameters") == nullptr)
        return {};
    return juce::ValueTree::fromXml (*xml->getChildByName ("Parameters"));
}

float paramValueIn (const juce::ValueTree& tree, const char* id)
{
    return (float) tree.getChildWithProperty ("id", id).getProperty ("value", -999.0);
}

void load (YSRALimiterAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** What a host reads back at once after loading the old block, on its own thread. */
struct HostReading
{
    float drive = 0, factoryDriveMode = 0;
    float savedDrive = 0, savedFactoryDriveMode = 0;
    int savedWidth = 0;
    juce::String savedRevision;
};
} // namespace

// Guards against a host's load on its own thread racing the message thread over the parameter
// tree: the tree replaced, migrated and its listener re-attached off the message thread while
// recall, undo, paste and preset loads write it there.
TEST (HostStateLoadThreaded, LoadsOnTheHostThreadAgainstRecallUndoPasteAndPresetLoads)
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    auto p = makeProcessor();

    dragTo (*p, "output", -3.0f);
    ASSERT_TRUE (p->storeProductStateSlot (0, "A"));
    dragTo (*p, "output", -7.0f);
    ASSERT_TRUE (p->copyProductState ("Copy"));
    dragTo (*p, "output", -5.0f);
    const auto preset = PresetWriters::writeFullStatePresetFile ("Host race", {}, p->getParameters());
    ASSERT_TRUE (preset.success) << preset.errorMessage;

    constexpr int rounds = 150;
    std::atomic<bool> hostDone { false };
    std::thread host ([&]
        {
        for (int i = 0; i < rounds; ++i)
        {
            load (*p, oldFormatBlock ((float) (i % 6)));
            juce::MemoryBlock saved;
            p->getStateInformation (saved);
            (void) p->getParameters().getParameter ("drive")->getValue();
        }
        hostDone.store (true); });

    int step = 0;
    while (! hostDone.load())
    {
        switch (step++ % 4)
        {
            case 0:
                p->recallProductStateSlot (0);
                break;
            case 1:
                p->undoProductState();
                break;
            case 2:
                p->pasteProductStateCopy (1);
                break;
            default:
                PresetLoading::loadFullStatePresetFile (preset.file, p->getParameters());
                break;
        }
        pumpMessages (1);
    }
    host.join();
    pumpMessages (100);

    EXPECT_GT (step, 0);
    // Whatever came last, the tree is one whole state again and follows the parameters.
    const auto state = p->getParameters().copyState();
    EXPECT_EQ (state["graph_layout_defaults_revision"].toString(), "2026-09-30-split-column-width-600-v1");
    EXPECT_FLOAT_EQ (paramValueIn (state, "output"), plain (*p, "output"));
}

// Guards against a host that reads back at once after a load on its own thread (before the
// message thread has run, as plug-in validators do) seeing the state from before the load.
TEST (HostStateLoadThreaded, AHostReadsTheLoadedStateAtOnceAndTheTreeFollowsOnTheMessageThread)
{
    auto p = makeProcessor();
    dragTo (*p, "drive", 1.0f);
    p->getParameters().state.setProperty ("ui_editor_right_column_width", 480, nullptr);

    HostReading first, reloaded;
    std::thread host ([&]
        {
        load (*p, oldFormatBlock (4.0f));
        first.drive = plain (*p, "drive");
        first.factoryDriveMode = plain (*p, "factory_drive_mode");
        juce::MemoryBlock saved;
        p->getStateInformation (saved);
        const auto tree = treeOf (saved);
        first.savedDrive = paramValueIn (tree, "drive");
        first.savedFactoryDriveMode = paramValueIn (tree, "factory_drive_mode");
        first.savedWidth = (int) tree["ui_editor_right_column_width"];
        first.savedRevision = tree["forced_state_defaults_revision"].toString();

        // What the host saved loads back to itself.
        setPlain (*p, "drive", 0.0f);
        load (*p, saved);
        reloaded.drive = plain (*p, "drive");
        juce::MemoryBlock again;
        p->getStateInformation (again);
        reloaded.savedWidth = (int) treeOf (again)["ui_editor_right_column_width"]; });
    host.join();

    EXPECT_FLOAT_EQ (first.drive, 4.0f);
    EXPECT_FLOAT_EQ (first.factoryDriveMode, 1.0f);
    EXPECT_FLOAT_EQ (first.savedDrive, 4.0f);
    EXPECT_FLOAT_EQ (first.savedFactoryDriveMode, 1.0f);
    EXPECT_EQ (first.savedWidth, 600);
    EXPECT_EQ (first.savedRevision, "2026-07-03-factory-drive-mode-default-v1");
    EXPECT_FLOAT_EQ (reloaded.drive, 4.0f);
    EXPECT_EQ (reloaded.savedWidth, 600);

    // The message thread then installs it as one step: the tree, and a history that starts at it.
    EXPECT_TRUE (pumpMessagesUntil ([&]
        { return (int) p->getParameters().state["ui_editor_right_column_width"] == 600; },
        20000));
    EXPECT_FLOAT_EQ (paramValueIn (p->getParameters().copyState(), "drive"), 4.0f);
    ASSERT_EQ (p->getProductStateHistory().getNumEntries(), 1);
    EXPECT_EQ (p->getProductStateHistory().getEntry (0).label, "Loaded state");
    EXPECT_FLOAT_EQ (paramValueIn (p->getProductStateHistory().getEntry (0).mainState, "drive"), 4.0f);
}

// Guards against a load posted from the host's thread running on a processor destroyed before
// the message thread got to it.
TEST (HostStateLoadThreaded, DestroyedWhileALoadWaitsForTheMessageThread)
{
    auto bystander = makeProcessor();
    for (int i = 0; i < 3; ++i)
    {
        auto p = makeProcessor();
        std::thread host ([&]
            { load (*p, oldFormatBlock (2.0f)); });
        host.join();
        p.reset();
        pumpMessages (30);
    }

    EXPECT_EQ (bystander->getProductStateHistory().getNumEntries(), 1);
    EXPECT_EQ (bystander->getProductStateHistory().getEntry (0).label, "Initial");
}

// Guards against a host that makes the processor and saves it on its own thread, before the
// message thread has run, getting an empty state.
TEST (HostStateLoadThreaded, AStateSavedOnTheHostThreadStraightAfterConstructionIsWhole)
{
    juce::ValueTree saved;
    std::thread host ([&]
        {
        auto p = makeProcessor();
        juce::MemoryBlock block;
        p->getStateInformation (block);
        saved = treeOf (block);
        p.reset(); });
    host.join();
    pumpMessages (50);

    ASSERT_TRUE (saved.isValid());
    EXPECT_TRUE (saved.hasType (YSRALimiterAudioProcessor::parametersTreeType));
    EXPECT_TRUE (saved.getChildWithProperty ("id", "drive").isValid());
    EXPECT_TRUE (saved.getChildWithProperty ("id", "output").isValid());
}

// Guards against a load made under the message manager's lock (plug-in wrappers make the editor
// from the host's thread that way, right after a load) waiting for the message thread: the
// editor then opened on the state from before the load.
TEST (HostStateLoadThreaded, ALoadUnderTheMessageManagerLockGoesLiveAtOnce)
{
    auto p = makeProcessor();
    p->getParameters().state.setProperty ("ui_editor_right_column_width", 480, nullptr);

    std::atomic<bool> done { false };
    int widthSeen = 0;
    float driveSeen = 0;
    std::thread host ([&]
        {
        {
            const juce::MessageManagerLock lock;
            load (*p, oldFormatBlock (4.0f));
            widthSeen = (int) p->getParameters().state["ui_editor_right_column_width"];
            driveSeen = paramValueIn (p->getParameters().state, "drive");
        }
        done = true; });
    while (! done.load())
        pumpMessages (5);
    host.join();

    EXPECT_EQ (widthSeen, 600);
    EXPECT_FLOAT_EQ (driveSeen, 4.0f);
}

// Guards against a block that leaves parameters out loading differently on the host's thread:
// there the left-out parameters kept the previous state's values, where a load on the message
// thread sets them to their defaults.
TEST (HostStateLoadThreaded, ParametersABlockLeavesOutGoToTheirDefaultsOnEitherThread)
{
    const auto fresh = makeProcessor();
    const auto defaultOutput = plain (*fresh, "output");
    const auto defaultMode = plain (*fresh, "factory_drive_mode");
    ASSERT_NE (defaultOutput, -7.0f);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (R"(<YSRALimiterState><Parameters>)"
                                                            R"(<PARAM id="drive" value="4.0"/></Parameters></YSRALimiterState>)"),
        block);

    for (const bool onHostThread : { false, true })
    {
        SCOPED_TRACE (onHostThread ? "host thread" : "message thread");
        auto p = makeProcessor();
        dragTo (*p, "output", -7.0f);

        float outputAtOnce = 0;
        if (onHostThread)
        {
            std::thread host ([&]
                {
                load (*p, block);
                outputAtOnce = plain (*p, "output"); });
            host.join();
        }
        else
        {
            load (*p, block);
            outputAtOnce = plain (*p, "output");
        }
        pumpMessages (100);

        EXPECT_FLOAT_EQ (outputAtOnce, defaultOutput);
        EXPECT_FLOAT_EQ (plain (*p, "output"), defaultOutput);
        EXPECT_FLOAT_EQ (paramValueIn (p->getParameters().copyState(), "output"), defaultOutput);
        EXPECT_FLOAT_EQ (plain (*p, "drive"), 4.0f);
        EXPECT_FLOAT_EQ (plain (*p, "factory_drive_mode"), defaultMode);
    }
}
