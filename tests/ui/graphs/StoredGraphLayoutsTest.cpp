/*
 * Checks how graph panel layouts are saved and found again in two stores: the parameter state of
 * one processor, and a settings file shared by instances and processes. Loading tries the state
 * first, then the file, and leaves the caller's layout alone when neither gives a readable one.
 * The fixture redirects the data root to a temporary folder, so its helpers and the code under
 * test open the same throwaway file. Later tests run stores against each other from two threads
 * and two processes, then send layouts through a save and restore of the processor state.
 */
#include "ui/graphs/layout/StoredGraphLayouts.h"

#include "core/DataFolders.h"
#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "support/DeepText.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
using Mode = GraphLayout::PanelMode;

// Member order matters: root is built from temp.folder, so temp must be declared first. It is then
// also destroyed last, after the override has ended.
struct StoredLayouts : ::testing::Test
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };

    // Builds the smallest useful layout, one graph placed by the user in the column, unlocked and
    // with weight 1. Tests tell stored layouts apart by their graph kind alone, so a different
    // kind for each store shows which one a result came from.
    static juce::String layoutText (GraphKind kind, Mode mode = Mode::full)
    {
        GraphLayout layout;
        layout.mode = mode;
        layout.graphs.push_back ({ kind, GraphRegion::column, true, false, 1.0f, 0 });
        return graphLayoutToXml (layout);
    }

    // Opens the file afresh, changes only the given keys and saves before returning, so the next
    // reader finds the values on disk. A failed ASSERT leaves just this helper, not the calling
    // test, which then goes on and fails at its own checks.
    static void writeSettings (std::initializer_list<std::pair<const char*, juce::String>> values)
    {
        auto settings = openGraphLayoutSettings();
        ASSERT_NE (settings, nullptr);
        for (const auto& v : values)
            settings->setValue (v.first, v.second);
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    /** The file's layout under a key, as the writer forms it: the settings class keeps an XML
        value as a nested element and gives it back on one line. */
    static juce::String settingsValue (const char* key)
    {
        auto settings = openGraphLayoutSettings();
        if (settings == nullptr)
            return "<no file>";
        GraphLayout layout;
        // A value that parses as a layout is written out again, so its line breaks match the
        // writer's text. Anything else comes back raw, which lets the same helper read plain
        // values such as "1" or "full last".
        return graphLayoutFromXml (settings->getValue (key), layout) ? graphLayoutToXml (layout) : settings->getValue (key);
    }

    static std::vector<GraphKind> kindsOf (const GraphLayout& layout)
    {
        std::vector<GraphKind> kinds;
        for (const auto& g : layout.graphs)
            kinds.push_back (g.kind);
        return kinds;
    }
};
} // namespace

TEST_F (StoredLayouts, NewInstancesStartFromTheLastLayoutUnlessSetToStartEmpty)
{
    YSRALimiterAudioProcessor processor;
    auto& state = processor.getParameters();
    writeSettings ({ { "graph_layout_full", layoutText (GraphKind::spectrum) } });

    GraphLayout full, split;
    EXPECT_TRUE (loadInitialGraphLayout (state, Mode::full, full));
    EXPECT_EQ (kindsOf (full), std::vector<GraphKind> { GraphKind::spectrum });
    EXPECT_FALSE (loadInitialGraphLayout (state, Mode::split, split)) << "no split layout stored";
    EXPECT_FALSE (readNewInstanceLayoutSetting());

    // The full layout written above stays in the file, so the failed load below comes from the
    // setting and not from a lack of anything to load.
    writeSettings ({ { "new_instance_layout", "1" } });
    EXPECT_TRUE (readNewInstanceLayoutSetting());
    GraphLayout empty;
    // Pinned differs from the default, so a load that reset the layout before failing would show
    // in the comparison with the copy.
    empty.pinned = true;
    const auto untouched = empty;
    EXPECT_FALSE (loadInitialGraphLayout (state, Mode::full, empty));
    EXPECT_EQ (empty, untouched);

    // The instance's own layout wins whatever the setting says, and takes the panel's mode.
    storeGraphLayoutInState (state, Mode::split, layoutText (GraphKind::loudness, Mode::full));
    for (const auto* setting : { "0", "1" })
    {
        // The file offers a waveform for the same mode, so loudness can only have come from the
        // state. The stored text says full, yet the loaded layout must say split, the mode that
        // was asked for.
        writeSettings ({ { "new_instance_layout", setting }, { "graph_layout_split", layoutText (GraphKind::waveform) } });
        GraphLayout own;
        ASSERT_TRUE (loadInitialGraphLayout (state, Mode::split, own)) << setting;
        EXPECT_EQ (kindsOf (own), std::vector<GraphKind> { GraphKind::loudness });
        EXPECT_EQ (own.mode, Mode::split);
    }
}

TEST_F (StoredLayouts, UnreadableTextsFallBackAndChangeNoStore)
{
    YSRALimiterAudioProcessor processor;
    auto& state = processor.getParameters();
    const auto file = getGraphLayoutSettingsFile();

    // Three ways to be unreadable: no XML at all, a tag cut off in the middle, and well-formed XML
    // without an element of the expected name.
    for (const auto* bad : { "garbage", "<GraphLay", "<Other><GraphLayoutX/></Other>" })
    {
        storeGraphLayoutInState (state, Mode::full, bad);
        writeSettings ({ { "graph_layout_full", "no layout here" } });
        // Taken after both stores hold unreadable text, so the comparison below proves that a
        // failed load writes nothing back to the file.
        const auto fileBefore = file.loadFileAsString();

        GraphLayout layout;
        EXPECT_FALSE (loadInitialGraphLayout (state, Mode::full, layout)) << bad;
        EXPECT_EQ (layout, GraphLayout());
        // The bad text stays in the state as it was; loading neither clears nor repairs it.
        EXPECT_EQ (readStoredGraphLayout (state, Mode::full), bad);
        EXPECT_EQ (file.loadFileAsString(), fileBefore);

        // An unreadable instance layout falls back to a readable one in the file.
        writeSettings ({ { "graph_layout_full", layoutText (GraphKind::metering) } });
        ASSERT_TRUE (loadInitialGraphLayout (state, Mode::full, layout)) << bad;
        EXPECT_EQ (kindsOf (layout), std::vector<GraphKind> { GraphKind::metering });
    }
}

TEST_F (StoredLayouts, PresetsAreStoredForTheModeTheyAreAppliedTo)
{
    YSRALimiterAudioProcessor processor;
    auto& state = processor.getParameters();

    // A preset may wrap the layout in an outer element or be the layout element itself. Both forms
    // must give the same stored text, and the mobile entry in the first must be dropped.
    for (const auto* preset : { "<GRAPHS_PRESET panel=\"full\"><GraphLayout mode=\"full\"><Graph kind=\"spectrum\" weight=\"0.333333\"/><Graph kind=\"mobile\"/></GraphLayout></GRAPHS_PRESET>",
             "<GraphLayout mode=\"full\"><Graph kind=\"spectrum\" weight=\"0.333333\"/></GraphLayout>" })
    {
        // Clears what the previous round left in the state, so the second preset cannot pass on
        // the first one's result.
        state.state.removeProperty ("graph_layout_split", nullptr);
        auto element = juce::parseXML (preset);
        ASSERT_TRUE (applyGraphLayoutPreset (state, Mode::split, element.get())) << preset;
        // The preset's own mode, full, gives way to split, the mode it is applied to. Attributes
        // it lacks are filled in with defaults, and the weight is written with four decimals, so
        // 0.333333 becomes 0.3333.
        const juce::String expected = "<GraphLayout version=\"1\" mode=\"split\" pinned=\"0\" macro=\"hero-column-bands\">\n"
                                      "  <Graph kind=\"spectrum\" region=\"hero\" userPlaced=\"0\" locked=\"0\" weight=\"0.3333\"/>\n"
                                      "</GraphLayout>\n";
        EXPECT_EQ (readStoredGraphLayout (state, Mode::split), expected);
        EXPECT_EQ (settingsValue ("graph_layout_split"), expected);
        // Applying to split must leave the full layout unset, even though the preset names the
        // full panel.
        EXPECT_EQ (readStoredGraphLayout (state, Mode::full), "");
    }

    const auto before = readStoredGraphLayout (state, Mode::split);
    // One element without a layout and one whose layout name is in lower case: names are matched
    // by exact case, so both are refused and the stored layout stays.
    for (const auto* none : { "<GRAPHS_PRESET/>", "<GRAPHS_PRESET><graphlayout/></GRAPHS_PRESET>" })
    {
        auto element = juce::parseXML (none);
        EXPECT_FALSE (applyGraphLayoutPreset (state, Mode::split, element.get())) << none;
    }
    EXPECT_FALSE (applyGraphLayoutPreset (state, Mode::full, nullptr));
    EXPECT_EQ (readStoredGraphLayout (state, Mode::split), before);

    Mode mode = Mode::split;
    EXPECT_TRUE (parseGraphsPanelMode ("GRAPHS_FULL", mode));
    EXPECT_EQ (mode, Mode::full);
    EXPECT_TRUE (parseGraphsPanelMode ("GRAPHS_SPLIT", mode));
    EXPECT_EQ (mode, Mode::split);
    // Keys must match exactly: wrong case, a trailing space and an empty key are all refused. The
    // check after the loop shows that a refused key leaves the output as it was.
    for (const auto* key : { "graphs_full", "Graphs_Split", "GRAPHS_FULL ", "" })
        EXPECT_FALSE (parseGraphsPanelMode (key, mode)) << key;
    EXPECT_EQ (mode, Mode::split);
}

// Guards against a settings file the framework cannot read safely (here nested too deep) being
// kept while every later store is dropped: it is set aside once, and stores go on.
TEST_F (StoredLayouts, ADamagedSettingsFileIsSetAsideOnce)
{
    const auto file = getGraphLayoutSettingsFile();
    const auto deep = "<PROPERTIES><VALUE name=\"graph_layout_full\">" + DeepText::xml (DeepText::crashingDepth) + "</VALUE></PROPERTIES>";
    // Written as raw text, past the settings class, because the point is a file which that class
    // did not produce.
    ASSERT_TRUE (file.replaceWithText (deep));

    // The first store meets the damaged file and moves it away; the second finds the good file the
    // first one left. Hence exactly one copy is expected below, and both layouts must be readable.
    storeGraphLayoutInSettingsFile (Mode::split, layoutText (GraphKind::waveform));
    storeGraphLayoutInSettingsFile (Mode::full, layoutText (GraphKind::vectorscope));

    const auto copies = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "graph_layout.settings.*.damaged");
    ASSERT_EQ (copies.size(), 1);
    // The copy must hold the old text unchanged, so nothing the user had is lost by setting it
    // aside.
    EXPECT_EQ (copies[0].loadFileAsString(), deep);
    EXPECT_EQ (settingsValue ("graph_layout_split"), layoutText (GraphKind::waveform));
    EXPECT_EQ (settingsValue ("graph_layout_full"), layoutText (GraphKind::vectorscope));
}

// Guards against two instances storing at once, each saving the file it read before the other
// saved, so that one mode's layout is lost.
TEST_F (StoredLayouts, TwoInstancesStoringAtOnceKeepBothLayouts)
{
    // A third key that neither thread writes. It would vanish too if a store saved anything but
    // the latest content of the file.
    writeSettings ({ { "new_instance_layout", "1" } });
    const auto fullText = layoutText (GraphKind::spectrum), splitText = layoutText (GraphKind::loudness, Mode::split);
    constexpr int rounds = 60;

    const auto storeMany = [] (Mode mode, const juce::String& last)
    {
        // Rounds 0 to 58 store just their number, and round 59 stores the real layout. A number
        // left at the end would mean that the other thread had put back an older copy of the file.
        // Being constexpr, rounds needs no capture here.
        for (int i = 0; i < rounds; ++i)
            storeGraphLayoutInSettingsFile (mode, i + 1 == rounds ? last : juce::String (i));
    };
    std::thread a (storeMany, Mode::full, fullText);
    std::thread b (storeMany, Mode::split, splitText);
    a.join();
    b.join();

    EXPECT_EQ (settingsValue ("graph_layout_full"), fullText);
    EXPECT_EQ (settingsValue ("graph_layout_split"), splitText);
    EXPECT_EQ (settingsValue ("new_instance_layout"), "1");
    // The lock file must not outlive the stores that used it.
    EXPECT_FALSE (getGraphLayoutSettingsFile().getSiblingFile ("graph_layout.settings.lock").exists());
}

// Not a test of its own: the second process of the test below, storing split layouts (and
// reading the file without the lock, as a new panel does) in the data folder its parent names.
TEST (StoredLayoutsSecondProcess, StoresSplitLayoutsInTheFolderItsParentNames)
{
    // Without the variable, as in an ordinary run of the whole suite, the test skips itself and
    // touches no data folder.
    const auto* folder = std::getenv ("KORVANE_SECOND_PROCESS_DATA_ROOT");
    if (folder == nullptr)
        GTEST_SKIP() << "runs only as the second process of TwoProcessesStoringAtOnceKeepEveryKey";
    ScopedDataRootOverride root { juce::File (juce::String (folder)) };
    for (int i = 0; i < 80; ++i)
    {
        storeGraphLayoutInSettingsFile (Mode::split, i + 1 == 80 ? juce::String ("split last") : "split " + juce::String (i));
        // The parent wrote "1" before starting this process and neither side changes it, so a
        // false here means the read missed the file's content.
        EXPECT_TRUE (readNewInstanceLayoutSetting()) << "a reader never sees a file half written";
    }
}

// Guards against two processes of the same user each saving the file they read before the
// other saved, or a reader taking a file in the middle of its replacement for a damaged one.
TEST_F (StoredLayouts, TwoProcessesStoringAtOnceKeepEveryKey)
{
    writeSettings ({ { "new_instance_layout", "1" } });
    // The second process is this same test program, started again with a filter that selects only
    // the helper test above.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    TempFolder reportFolder;
    const auto report = reportFolder.folder.getChildFile ("second.json");

    // Set before the start because a child process inherits the environment of that moment, and
    // removed straight after so that later tests in this process do not see it.
    setenv ("KORVANE_SECOND_PROCESS_DATA_ROOT", temp.folder.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess second;
    // The stream flags of 0 ask for no output pipe, so the child cannot stall on output nobody
    // reads. Its results come back through the JSON report, kept in a separate folder away from
    // the settings file.
    const auto started = second.start (juce::StringArray { self.getFullPathName(), "--gtest_filter=StoredLayoutsSecondProcess.*",
                                           "--gtest_output=json:" + report.getFullPathName() },
        0);
    unsetenv ("KORVANE_SECOND_PROCESS_DATA_ROOT");
    ASSERT_TRUE (started);

    // Keeps storing for as long as the child runs, so the two overlap however fast either is. The
    // count only stops the loop from going on without end if the child hangs.
    for (int i = 0; second.isRunning() && i < 100000; ++i)
        storeGraphLayoutInSettingsFile (Mode::full, "full " + juce::String (i));
    ASSERT_TRUE (second.waitForProcessToFinish (120000));
    // Stored once the child has ended, which gives the full key a known last value whatever round
    // the loop stopped at.
    storeGraphLayoutInSettingsFile (Mode::full, "full last");

    const auto secondReport = report.loadFileAsString();
    EXPECT_EQ (second.getExitCode(), 0u) << secondReport;
    // Exit code 0 is not enough: a skipped test, or a filter that matches nothing, also ends with
    // 0. Only a completed result shows that the child really did its stores.
    EXPECT_TRUE (secondReport.contains ("\"result\": \"COMPLETED\"")) << secondReport;
    EXPECT_FALSE (secondReport.contains ("\"failure\":")) << secondReport;
    EXPECT_EQ (settingsValue ("graph_layout_full"), "full last");
    EXPECT_EQ (settingsValue ("graph_layout_split"), "split last");
    EXPECT_EQ (settingsValue ("new_instance_layout"), "1");
    const auto stateFolder = getGraphLayoutSettingsFile().getParentDirectory();
    EXPECT_EQ (stateFolder.findChildFiles (juce::File::findFiles, false, "*damaged*").size(), 0) << "nothing was set aside as damaged";
    EXPECT_FALSE (getGraphLayoutSettingsFile().getSiblingFile ("graph_layout.settings.lock").exists());
}

TEST_F (StoredLayouts, LayoutsTravelWithTheStateAndALoadTellsThePanels)
{
    // The first processor is gone before the second is made, so the layouts read below can only
    // have travelled through this block of bytes.
    juce::MemoryBlock block;
    {
        YSRALimiterAudioProcessor processor;
        storeGraphLayoutInState (processor.getParameters(), Mode::full, layoutText (GraphKind::metering));
        storeGraphLayoutInState (processor.getParameters(), Mode::split, layoutText (GraphKind::vectorscope, Mode::split));
        processor.getStateInformation (block);
    }

    YSRALimiterAudioProcessor restored;
    struct Counter : juce::ChangeListener
    {
        int calls = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    } counter;
    restored.graphLayoutBroadcaster.addChangeListener (&counter);
    // The listener is added before this call, or the notification could be missed. Change messages
    // in JUCE may arrive later through the message loop, so the test pumps messages until one is
    // counted.
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return counter.calls > 0; }))
        << "open panels must reload";

    EXPECT_EQ (readStoredGraphLayout (restored.getParameters(), Mode::full), layoutText (GraphKind::metering));
    EXPECT_EQ (readStoredGraphLayout (restored.getParameters(), Mode::split), layoutText (GraphKind::vectorscope, Mode::split));
    GraphLayout layout;
    ASSERT_TRUE (loadInitialGraphLayout (restored.getParameters(), Mode::split, layout));
    EXPECT_EQ (kindsOf (layout), std::vector<GraphKind> { GraphKind::vectorscope });

    // Reset so that the wait below needs a new notification from the factory reset, not the one
    // already counted for the restored state.
    counter.calls = 0;
    restored.restoreFactoryDefaults();
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return counter.calls > 0; }));
    EXPECT_EQ (readStoredGraphLayout (restored.getParameters(), Mode::full), "");
    // The broadcaster keeps a plain pointer to the listener, and counter is destroyed before
    // restored, so it must be taken off the list first.
    restored.graphLayoutBroadcaster.removeChangeListener (&counter);
}
