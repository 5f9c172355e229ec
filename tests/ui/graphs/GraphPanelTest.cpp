/*
 * Exercises a tiled graph panel against a real processor, first in a bare window and then inside
 * the whole editor. Clicks, drags and direct calls change the panel's tiles, and the outcome is
 * checked twice: in the live tiles and in the layout text kept in the processor's parameter state.
 * Loading runs the other way: text is put into the state, the processor's layout broadcaster
 * signals, and open panels rebuild from it, each from the text of its own mode. Audio reaches the
 * tiles as pairs in the processor's display rings, which are read on the panel's timer or by a
 * direct tickTiles() call. A panel uses the processor and its parameters, so it has to go before
 * them, and a layout meant for the editor's first display has to be stored before the editor
 * opens.
 */
#include "ui/graphs/GraphPanel.h"

#include "ui/editor/EditorTestSupport.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/graphs/GraphPlaceholder.h"
#include "GraphPanelDragSupport.h"
#include "HostedGraphCounts.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/windows/GraphWindows.h"

#include <gtest/gtest.h>

#include <thread>

using namespace EditorTest;

namespace
{
/** A graph panel of the real processor in a window of its own, driven by synthesised pen events. */
struct GraphPanelFixture : WidgetTest::WidgetFixture
{
    // The order of these members matters. The data root is redirected into the temporary folder
    // before the processor is built and restored only after it is destroyed, so what the processor
    // and panels keep on disk stays in that folder.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    juce::Component parent;
    std::unique_ptr<GraphPanel> panel;

    // The language is loaded before a test builds its panel, because several tests compare English
    // captions such as "SPECTRO" and "Auto (Column + Rows)".
    void SetUp() override
    {
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    }

    // The panel goes first, while its parent and processor still exist. The short pump then lets
    // messages it left in the queue run before the base class tears down.
    void TearDown() override
    {
        panel.reset();
        WidgetTest::pump (10);
        WidgetTest::WidgetFixture::TearDown();
    }

    // Builds a full-mode panel that fills the parent from its origin, so panel and parent
    // coordinates agree. The parent is not on the desktop yet: a test that needs clicks or timer
    // feeding puts it in a Window afterwards. An empty activeId means that no parameter switches
    // the panel on or off. The parent keeps only a plain pointer to the panel, which the fixture
    // owns.
    GraphPanel& make (int w, int h, juce::String activeId = {})
    {
        panel = std::make_unique<GraphPanel> (processor->getParameters(), *processor, activeId, GraphLayout::PanelMode::full);
        parent.setSize (w, h);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, w, h);
        return *panel;
    }

    // Reads the property straight from the state, without the layout code under test. A state that
    // has no such property gives an empty string.
    juce::String storedText() { return processor->getParameters().state.getProperty ("graph_layout_full").toString(); }

    // Finds the stored element of one kind, or null if the text does not parse or does not list
    // that kind. The result is a copy, since the parsed document dies on return; it does not
    // follow later edits, so a test calls this again after each click.
    std::unique_ptr<juce::XmlElement> storedGraph (GraphKind kind)
    {
        // Indexed by the enum's integer value, so the names have to stay in the order of
        // GraphKind. Letter case is ignored in the comparison.
        const juce::StringArray names { "vectorscope", "polarSample", "polarLevel", "spectrum", "spectrogram", "waveform", "metering", "loudness" };
        auto xml = juce::XmlDocument::parse (storedText());
        if (xml == nullptr)
            return nullptr;
        for (auto* g : xml->getChildWithTagNameIterator ("Graph"))
            if (g->getStringAttribute ("kind").equalsIgnoreCase (names[(int) kind]))
                return std::make_unique<juce::XmlElement> (*g);
        return nullptr;
    }

    // Gives the middle of a component in the coordinates of an ancestor. The tests pass the parent
    // that the Window holds, which is the space its click() is given points in.
    static juce::Point<float> centreOf (juce::Component& c, juce::Component& in)
    {
        return in.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }
};

using GraphPanelDrags::StoreCounter;
} // namespace

using GraphPanelStructure = GraphPanelFixture;

// Pins the panel's geometry in pixels. The margin is 8 on each side and the gap under the bar is
// 12, so 200 px of height leave 184, and an open bar of 118 leaves 54 for the tiles.
TEST_F (GraphPanelStructure, SelectorBarAndHintGeometry)
{
    auto& p = make (300, 200);
    EXPECT_TRUE (p.getTiles().empty());
    EXPECT_TRUE (p.isActive()) << "no active parameter: always active";
    // A bar 284 wide: 268 px fit four columns, 236 after the toggle only three: three rows.
    EXPECT_EQ (p.getSelectorBar().getBounds(), juce::Rectangle<int> (8, 8, 284, 12 + 3 * 30 + 2 * 8));
    EXPECT_EQ (p.getTileArea(), juce::Rectangle<int> (8, 8 + 118 + 12, 284, 184 - 118 - 12));

    // Collapsed, the bar is one row: 12 + 30 = 42. The tile area then starts at 8 + 42 + 12 = 62
    // and is 184 - 42 - 12 = 130 high. The hint lies 12 px inside it on each side, which gives x
    // 20, y 74, width 260 and height 106.
    p.getSelectorBar().setCollapsed (true);
    p.resized();
    EXPECT_EQ (p.getSelectorBar().getHeight(), 42);
    EXPECT_EQ (p.getHintArea(), juce::Rectangle<int> (20, 74, 260, 106));

    auto* spectrogram = p.graphButtonFor (GraphKind::spectrogram);
    ASSERT_NE (spectrogram, nullptr);
    p.getSelectorBar().setCollapsed (false);
    p.resized();
    EXPECT_EQ (spectrogram->getButtonText(), "SPECTRO");
    EXPECT_EQ (p.graphButtonFor (GraphKind::mobile), nullptr);
    EXPECT_EQ (p.graphButtons().size(), 8u);

    // The hint is drawn only while no tile is hosted.
    const auto empty = WidgetTest::snapshot (p);
    ASSERT_TRUE (p.hostGraphTile (GraphKind::metering));
    // The tile stays hosted but is hidden, so its own drawing cannot be what makes the two
    // pictures differ in the hint's area.
    p.getTiles().front()->setVisible (false);
    const auto withTile = WidgetTest::snapshot (p);
    const auto hint = p.getHintArea();
    EXPECT_FALSE (WidgetTest::sameImage (empty.getClippedImage (hint), withTile.getClippedImage (hint)));
}

// The return value tells whether the kind is hosted, not whether a tile was made: a second request
// for the spectrum succeeds too and leaves the single tile in place.
TEST_F (GraphPanelStructure, HostingIsOncePerKindAndMobileIsRefused)
{
    auto& p = make (900, 600);
    EXPECT_TRUE (p.hostGraphTile (GraphKind::spectrum));
    EXPECT_TRUE (p.hostGraphTile (GraphKind::spectrum));
    EXPECT_EQ (p.getTiles().size(), 1u);
    EXPECT_FALSE (p.hostGraphTile (GraphKind::mobile));
    EXPECT_EQ (p.getTiles().size(), 1u);
    EXPECT_NE (dynamic_cast<HostedSpectrum*> (p.getTiles().front()->getContent()), nullptr);
}

TEST_F (GraphPanelStructure, ActiveParameterFromAnotherThreadSwitchesThePanelOnTheMessageThread)
{
    auto* nav = processor->getParameters().getParameter ("nav1_button");
    ASSERT_NE (nav, nullptr);
    // The parameter is raised before the panel is built, so the panel has to pick up the current
    // value in its constructor and not wait for a change.
    nav->setValueNotifyingHost (1.0f);
    auto& p = make (900, 600, "nav1_button");
    EXPECT_TRUE (p.isActive());

    // The write uses 0.3 and not 0, so a value below the middle of the range has to count as off.
    // Joining the thread does not run the message loop, so the panel must still be active right
    // after it; only the pumping that follows lets it switch.
    std::thread host ([nav]
        { nav->setValueNotifyingHost (0.3f); });
    host.join();
    EXPECT_TRUE (p.isActive()) << "the audio-thread write only raises a flag";
    EXPECT_TRUE (WidgetTest::pumpUntil ([&p]
        { return ! p.isActive(); }));

    // An unrelated parameter changes nothing.
    processor->getParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (0.0f);
    // Nothing is expected to happen here, so there is no condition to wait for; the fixed time
    // gives a wrong reaction the chance to show itself.
    WidgetTest::pump (60);
    EXPECT_FALSE (p.isActive());
}

// Guards against a panel whose timer kept ticking while it was not on screen (never shown, an
// ancestor hidden, a minimised window): its tiles drained their readers and the instance never
// went idle.
TEST_F (GraphPanelStructure, TilesAreFedOnlyWhileThePanelIsShowingAndSkipWhatWaitedMeanwhile)
{
    auto& rings = processor->getDisplayRings();
    // prepareToPlay() is not called in this test, so the rings are allocated by hand before pairs
    // are pushed into them.
    rings.allocate();
    auto& fifo = rings.vectorscopeFifo;
    const auto reader = DisplayRings::Readers::vectorscopeTile;
    auto& p = make (900, 600);
    ASSERT_TRUE (p.isActive());
    ASSERT_TRUE (p.hostGraphTile (GraphKind::vectorscope));
    auto* scope = dynamic_cast<HostedStereoGraph*> (p.findTile (GraphKind::vectorscope)->getContent());
    ASSERT_NE (scope, nullptr);
    const auto pushPairs = [&fifo] (int count)
    {
        for (int i = 0; i < count; ++i)
            fifo.push (0.1f, -0.1f);
    };

    pushPairs (100);
    // Twelve timer intervals would be plenty for a running timer to drain the reader. All 100
    // pairs still waiting shows that no tick read them.
    WidgetTest::pump (12 * GraphPanel::timerIntervalMs);
    EXPECT_EQ (scope->getPairsReceived(), 0) << "never shown";
    EXPECT_EQ (fifo.getNumReady (reader), 100);

    {
        // Putting the parent on the desktop is what starts the feeding. The 100 waiting pairs have
        // to be skipped as the window opens, before the next 50 are pushed: a count of 150 would
        // mean that the backlog was read, and 0 that the skip came too late and took the new pairs
        // with it.
        WidgetTest::Window window (parent);
        ASSERT_TRUE (p.isShowing());
        pushPairs (50);
        EXPECT_TRUE (WidgetTest::pumpUntil ([&]
            { return fifo.getNumReady (reader) == 0; }));
        // Two more intervals show that the count has settled and does not creep past 50 on a later
        // tick.
        WidgetTest::pump (2 * GraphPanel::timerIntervalMs);
        EXPECT_EQ (scope->getPairsReceived(), 50) << "the pairs that waited while hidden are old audio";

        parent.setVisible (false);
        ASSERT_FALSE (p.isShowing());
        pushPairs (30);
        WidgetTest::pump (12 * GraphPanel::timerIntervalMs);
        EXPECT_EQ (fifo.getNumReady (reader), 30) << "an ancestor hidden";
        EXPECT_EQ (scope->getPairsReceived(), 50);

        // The same skip applies when a hidden ancestor returns. The 30 pairs pushed meanwhile are
        // dropped and the 20 pushed now are read, so the count goes from 50 to 70; with the 30 it
        // would reach 100.
        parent.setVisible (true);
        pushPairs (20);
        EXPECT_TRUE (WidgetTest::pumpUntil ([&]
            { return scope->getPairsReceived() >= 70; }));
        WidgetTest::pump (2 * GraphPanel::timerIntervalMs);
        EXPECT_EQ (scope->getPairsReceived(), 70);
    }
}

using GraphPanelEditing = GraphPanelFixture;

// One click on a selector button adds its graph and the next removes it, with exactly one store
// for each. The bar folds up while there is a tile and unfolds when the last one goes.
TEST_F (GraphPanelEditing, ButtonClicksAddAndRemoveGraphsAndStoreEachTime)
{
    auto& p = make (900, 600);
    WidgetTest::Window window (parent);
    // Created after the panel, so that it counts only the writes the clicks cause and none from
    // building the panel.
    StoreCounter stores (processor->getParameters());

    window.click (centreOf (*p.graphButtonFor (GraphKind::metering), parent));
    ASSERT_NE (p.findTile (GraphKind::metering), nullptr);
    EXPECT_TRUE (p.graphButtonFor (GraphKind::metering)->getToggleState());
    EXPECT_TRUE (p.getSelectorBar().isCollapsed());
    EXPECT_NE (storedGraph (GraphKind::metering), nullptr);
    EXPECT_EQ (stores.count, 1);
    EXPECT_TRUE (p.findTile (GraphKind::metering)->isVisible());
    EXPECT_TRUE (p.getTileArea().contains (p.findTile (GraphKind::metering)->getBounds()));

    // The button's position is worked out anew for this click, because the bar has collapsed since
    // the first one.
    window.click (centreOf (*p.graphButtonFor (GraphKind::metering), parent));
    EXPECT_EQ (p.findTile (GraphKind::metering), nullptr);
    EXPECT_FALSE (p.graphButtonFor (GraphKind::metering)->getToggleState());
    EXPECT_FALSE (p.getSelectorBar().isCollapsed());
    EXPECT_EQ (storedGraph (GraphKind::metering), nullptr);
    EXPECT_EQ (stores.count, 2);

    // The tile's own remove button.
    window.click (centreOf (*p.graphButtonFor (GraphKind::spectrum), parent));
    auto* tile = p.findTile (GraphKind::spectrum);
    ASSERT_NE (tile, nullptr);
    window.click (centreOf (tile->getRemoveButton(), parent));
    // The button pressed here belongs to the tile that is to go, so the test pumps until the tile
    // is gone and does not expect it as soon as the click returns. The tile pointer must not be
    // used after this.
    EXPECT_TRUE (WidgetTest::pumpUntil ([&p]
        { return p.findTile (GraphKind::spectrum) == nullptr; }));
    EXPECT_EQ (storedGraph (GraphKind::spectrum), nullptr);
}

// Pairs each hostable kind with its window and the parameter that shows it. A press has to do
// both: make the window visible and turn its parameter on, so that the host sees the same state.
TEST_F (GraphPanelEditing, ATilesOpenButtonOpensItsKindsWindow)
{
    auto& p = make (900, 600);
    WidgetTest::Window window (parent);
    struct Case
    {
        GraphKind kind;
        YSRALimiterAudioProcessor::GraphWindowKind window;
        const char* parameter;
    };
    using P = YSRALimiterAudioProcessor;
    const Case cases[] = {
        { GraphKind::vectorscope, P::vectorscopeWindow, "lissajousButton" },
        { GraphKind::polarSample, P::polarSampleWindow, "polarSampleButton" },
        { GraphKind::polarLevel, P::polarLevelWindow, "polarLevelButton" },
        { GraphKind::spectrum, P::fftWindow, "spectrumButton" },
        { GraphKind::spectrogram, P::spectrogramWindow, "spectrogramButton" },
        { GraphKind::waveform, P::waveformWindow, "waveformGraphButton" },
        { GraphKind::metering, P::meteringWindow, "meteringWindowButton" },
        { GraphKind::loudness, P::loudnessWindow, "loudnessWindowButton" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.kind);
        p.addGraph (c.kind);
        auto* tile = p.findTile (c.kind);
        ASSERT_NE (tile, nullptr);
        ASSERT_TRUE (tile->getOpenButton().isShowing());
        window.click (centreOf (tile->getOpenButton(), parent));
        auto* w = processor->getGraphWindow (c.window);
        ASSERT_NE (w, nullptr);
        EXPECT_TRUE (w->isVisible());
        EXPECT_GT (processor->getParameters().getParameter (c.parameter)->getValue(), 0.99f);
        // The button opens and does not toggle: the same window object must remain after a second
        // press.
        window.click (centreOf (tile->getOpenButton(), parent));
        EXPECT_EQ (processor->getGraphWindow (c.window), w) << "a second press shows the same window";
        // Removing the graph leaves the next case with a single tile again, laid out under the
        // same conditions.
        p.removeGraph (c.kind);
    }
}

// A lock turns the height shown into a fixed pixel size and also writes it as the weight. If the
// tile is 300 px high, the lock stores lockedPx 300 and weight 300, and the unlock sets lockedPx
// back to 0 but leaves weight 300, so the tile keeps its share relative to its neighbours.
TEST_F (GraphPanelEditing, LockStoresTheTileHeightAndUnlockKeepsTheWeight)
{
    auto& p = make (900, 700);
    p.addGraph (GraphKind::metering);
    p.addGraph (GraphKind::spectrum);
    WidgetTest::Window window (parent);
    auto* tile = p.findTile (GraphKind::spectrum);
    ASSERT_NE (tile, nullptr);
    // Measured before the click, so that it can serve both as the expected stored value and as
    // proof that locking does not resize the tile.
    const int height = tile->getHeight();
    ASSERT_GT (height, 0);

    window.click (centreOf (tile->getLockButton(), parent));
    auto stored = storedGraph (GraphKind::spectrum);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("locked"), "1");
    EXPECT_EQ (stored->getIntAttribute ("lockedPx"), height);
    EXPECT_DOUBLE_EQ (stored->getDoubleAttribute ("weight"), (double) height);
    EXPECT_TRUE (tile->isLocked());
    EXPECT_EQ (tile->getHeight(), height) << "locking keeps the size";

    window.click (centreOf (tile->getLockButton(), parent));
    stored = storedGraph (GraphKind::spectrum);
    ASSERT_NE (stored, nullptr);
    EXPECT_NE (stored->getStringAttribute ("locked"), "1");
    EXPECT_EQ (stored->getIntAttribute ("lockedPx"), 0);
    EXPECT_DOUBLE_EQ (stored->getDoubleAttribute ("weight"), (double) height);
    EXPECT_FALSE (tile->isLocked());
}

TEST_F (GraphPanelEditing, ReloadShowsAStoredLayoutAtOnceAndDropsUnhostableKinds)
{
    auto& p = make (900, 600);
    p.addGraph (GraphKind::metering);
    // Lists three graphs, one of them of a kind the panel refuses to host, so two tiles are
    // expected. The comparison with the stored text further down also shows that the refused entry
    // stays in the text.
    const juce::String text = "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" macro=\"hero-column-bands\">\n"
                              "  <Graph kind=\"loudness\" region=\"column\"/>\n"
                              "  <Graph kind=\"mobile\" region=\"hero\"/>\n"
                              "  <Graph kind=\"spectrum\" region=\"hero\"/>\n"
                              "</GraphLayout>\n";
    storeGraphLayoutInState (processor->getParameters(), GraphLayout::PanelMode::full, text);
    // Sent synchronously, so the panel has rebuilt its tiles when the call returns and the checks
    // need no pumping.
    processor->graphLayoutBroadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (p.findTile (GraphKind::metering), nullptr);
    EXPECT_NE (p.findTile (GraphKind::loudness), nullptr);
    EXPECT_NE (p.findTile (GraphKind::spectrum), nullptr);
    EXPECT_EQ (p.getTiles().size(), 2u);
    EXPECT_TRUE (p.getSelectorBar().isCollapsed());
    EXPECT_EQ (storedText(), text) << "a reload writes nothing back";

    // A panel built later restores the same.
    GraphPanel second (processor->getParameters(), *processor, {}, GraphLayout::PanelMode::full);
    EXPECT_EQ (second.getTiles().size(), 2u);
    // The inspector's mode stores apart.
    GraphPanel inspector (processor->getParameters(), *processor, {}, GraphLayout::PanelMode::split);
    EXPECT_TRUE (inspector.getTiles().empty());
}

// Guards against an open panel and one built after it disagreeing on a loaded state that holds no
// layout (a project saved before layouts were stored): the open panel emptied itself while a
// reopened editor showed the user's last layout.
TEST_F (GraphPanelEditing, AStateWithoutALayoutShowsInTheOpenPanelWhatAReopenedPanelShows)
{
    // Taken from a processor for which no panel was built, and before the edit below, so that the
    // block carries no layout. The inner scope ends that processor before the test goes on.
    juce::MemoryBlock bare;
    {
        YSRALimiterAudioProcessor fresh;
        fresh.getStateInformation (bare);
    }
    auto& p = make (900, 600);
    // This edit has to outlive the load. The state's layout text is empty afterwards, yet the
    // reopened panel still finds the metering graph, so the user's last layout is also kept
    // outside the state.
    p.addGraph (GraphKind::metering);
    ASSERT_NE (p.findTile (GraphKind::metering), nullptr);

    // Tells when the load has been announced. A plain int is enough, because a ChangeBroadcaster
    // calls its listeners on the message thread, where this test also runs.
    struct Counter : juce::ChangeListener
    {
        int calls = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    } counter;
    processor->graphLayoutBroadcaster.addChangeListener (&counter);
    processor->setStateInformation (bare.getData(), (int) bare.getSize());
    EXPECT_TRUE (WidgetTest::pumpUntil ([&counter]
        { return counter.calls > 0; }));
    // The counter is a local object, so it has to leave the broadcaster before it goes out of
    // scope.
    processor->graphLayoutBroadcaster.removeChangeListener (&counter);
    ASSERT_TRUE (storedText().isEmpty()) << "the loaded state holds no layout";

    GraphPanel reopened (processor->getParameters(), *processor, {}, GraphLayout::PanelMode::full);
    ASSERT_NE (reopened.findTile (GraphKind::metering), nullptr) << "new-instance rules: the user's last layout";
    EXPECT_NE (p.findTile (GraphKind::metering), nullptr);
    EXPECT_EQ (p.getTiles().size(), reopened.getTiles().size());
}

using GraphPanelDrag = GraphPanelFixture;

// Four graphs in a tall panel are meant to give some region at least three tiles; the shared
// gesture asserts that before it drags.
TEST_F (GraphPanelDrag, DraggingATitleReordersTheRegionAndStoresOnceAtRelease)
{
    auto& p = make (900, 1000);
    for (auto kind : { GraphKind::metering, GraphKind::polarSample, GraphKind::polarLevel, GraphKind::vectorscope })
        p.addGraph (kind);
    WidgetTest::Window window (parent);
    GraphPanelDrags::reorderTopTileToTheBottom ({ window, p, processor->getParameters() });
}

TEST_F (GraphPanelDrag, SpectrogramOverTheBandsZoneShowsTheRedIndicatorAndDropsNothing)
{
    auto& p = make (900, 700);
    p.addGraph (GraphKind::spectrogram);
    p.addGraph (GraphKind::metering);
    WidgetTest::Window window (parent);
    // The image name differs from the one the editor's run of this gesture uses, so neither
    // picture overwrites the other.
    GraphPanelDrags::spectrogramOverTheBandsZoneIsRefused ({ window, p, processor->getParameters() }, "panel_invalid_drop");
}

TEST_F (GraphPanelDrag, DividerDragClampsAtItsBoundsAndStoresOnceAtRelease)
{
    // The gesture pushes the divider by 2000 px, more than either side of this panel, so it has to
    // end at its bound whichever way it moves.
    auto& p = make (1000, 800);
    for (auto kind : { GraphKind::spectrum, GraphKind::metering, GraphKind::loudness })
        p.addGraph (kind);
    WidgetTest::Window window (parent);
    GraphPanelDrags::dividerDragClampsAndStoresOnceAtRelease ({ window, p, processor->getParameters() });
}

namespace
{
class GraphPanelInEditor : public EditorFixture
{
};
} // namespace

TEST_F (GraphPanelInEditor, GraphsColumnAndInspectorAreTheTiledPanels)
{
    // The route and the layout are both in the state before open(), since the editor builds its
    // panels and picks the page to show from there.
    state().setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    const juce::String text = "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" macro=\"hero-column-bands\">\n"
                              "  <Graph kind=\"spectrum\" region=\"hero\"/>\n"
                              "  <Graph kind=\"metering\" region=\"column\"/>\n"
                              "  <Graph kind=\"loudness\" region=\"column\"/>\n"
                              "</GraphLayout>\n";
    storeGraphLayoutInState (parameters(), GraphLayout::PanelMode::full, text);
    open();
    auto& e = full();
    auto* column = e.getGraphPanel();
    ASSERT_NE (column, nullptr);
    EXPECT_EQ (column->getPanelMode(), GraphLayout::PanelMode::full);
    // Unlike the panels the fixture makes by default, the editor's column follows a parameter, the
    // one of its navigation button.
    EXPECT_EQ (column->getActiveParameterId(), "nav1_button");
    ASSERT_TRUE (column->isVisible());
    EXPECT_EQ (column->getTiles().size(), 3u);
    for (auto& tile : column->getTiles())
    {
        EXPECT_TRUE (tile->isVisible());
        EXPECT_FALSE (tile->getBounds().isEmpty());
        EXPECT_TRUE (column->getLocalBounds().contains (tile->getBounds()));
    }
    WidgetTest::pump (100);
    WidgetTest::savePng (WidgetTest::snapshot (*column), "editor_graphs_column", "graphs");

    auto& inspector = e.getGraphInspectorPanel()->getGraphPanel();
    EXPECT_EQ (inspector.getPanelMode(), GraphLayout::PanelMode::split);
    EXPECT_TRUE (inspector.getTiles().empty());

    // A layout stored for the inspector and signalled shows there at once, not in the column.
    storeGraphLayoutInState (parameters(), GraphLayout::PanelMode::split,
        "<GraphLayout version=\"1\" mode=\"split\"><Graph kind=\"vectorscope\" region=\"stack\"/></GraphLayout>");
    // One broadcaster serves both panels. The column reloads from its own unchanged text and keeps
    // its three tiles, while the inspector reads the split text just written.
    processor->graphLayoutBroadcaster.sendSynchronousChangeMessage();
    EXPECT_NE (inspector.findTile (GraphKind::vectorscope), nullptr);
    EXPECT_EQ (column->getTiles().size(), 3u);
    e.getGraphInspectorPanel()->setBounds (0, 0, 360, 500);
    WidgetTest::savePng (WidgetTest::snapshot (*e.getGraphInspectorPanel()), "editor_inspector", "graphs");
}

// Guards against the column and the inspector sharing tile readers (each got part of the pairs),
// and against a tile that becomes active draining the stale backlog before it.
TEST_F (GraphPanelInEditor, ColumnAndInspectorTilesOfOneKindEachGetEveryPairFromTheirStart)
{
    state().setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    storeGraphLayoutInState (parameters(), GraphLayout::PanelMode::full,
        "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"vectorscope\" region=\"hero\"/><Graph kind=\"spectrogram\" region=\"column\"/></GraphLayout>");
    storeGraphLayoutInState (parameters(), GraphLayout::PanelMode::split,
        "<GraphLayout version=\"1\" mode=\"split\"><Graph kind=\"vectorscope\" region=\"stack\"/><Graph kind=\"spectrogram\" region=\"stack\"/></GraphLayout>");
    // The largest block is set to 5000 frames, so that the audio below can pass in a single
    // processBlock() call.
    processor->prepareToPlay (48000.0, 5000);
    open();

    auto* column = full().getGraphPanel();
    auto& inspector = full().getGraphInspectorPanel()->getGraphPanel();
    // Returns whatever content the tile hosts, or null if the panel has no tile of that kind; it
    // does not look for a particular class.
    const auto placeholder = [] (GraphPanel& panel, GraphKind kind) -> juce::Component*
    {
        auto* tile = panel.findTile (kind);
        return tile != nullptr ? tile->getContent() : nullptr;
    };
    auto* columnScope = placeholder (*column, GraphKind::vectorscope);
    auto* inspectorScope = placeholder (inspector, GraphKind::vectorscope);
    const auto spectrogram = [] (GraphPanel& panel) -> HostedSpectrogram*
    {
        auto* tile = panel.findTile (GraphKind::spectrogram);
        return tile != nullptr ? dynamic_cast<HostedSpectrogram*> (tile->getContent()) : nullptr;
    };
    auto* columnGram = spectrogram (*column);
    auto* inspectorGram = spectrogram (inspector);
    ASSERT_TRUE (columnScope != nullptr && inspectorScope != nullptr && columnGram != nullptr && inspectorGram != nullptr);

    // Audio that played before the tiles became active is not theirs.
    auto& rings = processor->getDisplayRings();
    // These 300 pairs form the backlog that must not be delivered. If a tile read them as well,
    // its total would end at 5300 instead of 5000.
    for (int i = 0; i < 300; ++i)
        rings.vectorscopeFifo.push (9.0f, 9.0f), rings.spectrumFifo.push (9.0f, 9.0f);
    // Switching a panel off and on moves its tiles' start to the present. Both panels need it,
    // since each has readers of its own.
    inspector.setActive (false);
    inspector.setActive (true);
    column->setActive (false);
    column->setActive (true);

    // One host block of 5000 frames, playing through the processor.
    juce::AudioBuffer<float> block (2, 5000);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);

    std::vector<std::int64_t> columnAfterTicks, inspectorAfterTicks;
    // The ticks are made by hand and no messages are pumped in between, so the timer cannot add
    // reads of its own and the count after each tick is exact.
    for (int tick = 0; tick < 4; ++tick)
    {
        column->tickTiles();
        inspector.tickTiles();
        columnAfterTicks.push_back (HostedGraphCounts::pairs (columnScope));
        inspectorAfterTicks.push_back (HostedGraphCounts::pairs (inspectorScope));
    }
    // A tick takes at most 2048 pairs: 2048, then 4096, then the last 904 to make 5000, then
    // nothing. With a shared reader the column would take 2048, the inspector 2048 and the column
    // the last 904, leaving neither with the full 5000.
    const std::vector<std::int64_t> expected { 2048, 4096, 5000, 5000 };
    EXPECT_EQ (columnAfterTicks, expected);
    EXPECT_EQ (inspectorAfterTicks, expected);
    EXPECT_EQ (HostedGraphCounts::pairs (columnGram), 5000);
    EXPECT_EQ (HostedGraphCounts::pairs (inspectorGram), 5000);
    EXPECT_EQ (HostedGraphCounts::sampleRate (columnScope), 48000.0);
}

using GraphPanelPicker = GraphPanelFixture;

// The picker exists only in full mode. Choosing a macro pins it in the stored layout, and going
// back to the automatic entry only clears the pin: the last macro's name stays in the text.
TEST_F (GraphPanelPicker, FullModeOffersAutoAndTheMacrosAndPinsTheChoice)
{
    GraphPanel inspector (processor->getParameters(), *processor, {}, GraphLayout::PanelMode::split);
    EXPECT_EQ (inspector.getMacroPicker(), nullptr);

    auto& p = make (900, 600);
    auto* picker = p.getMacroPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_FALSE (picker->isVisible()) << "no tile, no picker";

    p.addGraph (GraphKind::metering);
    ASSERT_TRUE (picker->isVisible());
    EXPECT_EQ (picker->getItemText (0), "Auto (Column + Rows)");
    EXPECT_EQ (picker->getItemText (1), "Column + Rows");
    EXPECT_EQ (picker->getItemText (2), "Full Column");
    EXPECT_EQ (picker->getSelectedIndex(), 0);
    const auto area = p.getTileArea();
    // The picker sits 10 px from the left edge of the tile area and, being 24 high, 34 - 24 = 10
    // px above its bottom. The same margin on the far sides gives the smallest area that shows it:
    // 168 + 20 = 188 wide and 24 + 20 = 44 high.
    EXPECT_EQ (picker->getBounds(), juce::Rectangle<int> (area.getX() + 10, area.getBottom() - 34, 168, 24));

    // The synchronous notification runs the panel's handler before the call returns, so the stored
    // text can be read straight away.
    picker->getComboBox().setSelectedItemIndex (2, juce::sendNotificationSync);
    auto stored = juce::XmlDocument::parse (storedText());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("pinned"), "1");
    EXPECT_EQ (stored->getStringAttribute ("macro"), "hero-over-bands-full-column");
    EXPECT_EQ (p.getSolved().macro, MacroLayoutId::heroOverBandsFullColumn);

    picker->getComboBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    stored = juce::XmlDocument::parse (storedText());
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("pinned"), "0");
    EXPECT_EQ (stored->getStringAttribute ("macro"), "hero-over-bands-full-column");

    // Too small a tile area hides it: it needs at least 188 x 44.
    p.setSize (180, 600);
    EXPECT_FALSE (picker->isVisible());
    struct Size
    {
        int w, h;
        bool shown;
    };
    // One size exactly at the limit, one a pixel too narrow, one a pixel too low, and one that is
    // wide at the lowest height allowed.
    for (const auto s : { Size { 188, 44, true }, Size { 187, 44, false }, Size { 188, 43, false }, Size { 300, 44, true } })
    {
        SCOPED_TRACE (juce::String (s.w) + " x " + juce::String (s.h));
        bool found = false;
        // The width follows from the two 8 px margins, but the height left for tiles depends on
        // the bar, so the panel height is searched for. With a collapsed bar of 42 px, an area 44
        // high needs 16 + 42 + 12 + 44 = 114.
        for (int h = 20; h < 400 && ! found; ++h)
        {
            p.setSize (s.w + 16, h);
            found = p.getTileArea().getHeight() == s.h;
        }
        ASSERT_TRUE (found);
        ASSERT_EQ (p.getTileArea().getWidth(), s.w);
        EXPECT_EQ (picker->isVisible(), s.shown);
    }
}

namespace
{
/** The texts a tile shows (its visible labels with text), in the panel's coordinates. */
std::vector<std::pair<juce::String, juce::Rectangle<int>>> visibleLabels (GraphPanel& panel)
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> found;
    // A std::function, because the lambda has to call itself by name.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        // Returning here skips the whole subtree, so a label that is visible itself but lies in a
        // hidden component is not reported.
        if (! c.isVisible())
            return;
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().isNotEmpty())
            found.emplace_back (label->getText(), panel.getLocalArea (&c, c.getLocalBounds()));
        for (auto* child : c.getChildren())
            walk (*child);
    };
    for (auto& tile : panel.getTiles())
        walk (*tile);
    return found;
}
} // namespace

// Guards against the macro picker lying over the tile below it: over a loudness tile it hid the
// "True Peak" caption. Every layout and size keeps the picker clear of every tile.
TEST_F (GraphPanelPicker, PickerCoversNoTileNorItsTexts)
{
    using K = GraphKind;
    struct Case
    {
        std::vector<K> kinds;
        int w, h;
    };
    const Case cases[] = {
        { { K::loudness }, 900, 600 },
        { { K::loudness, K::metering }, 900, 600 },
        { { K::spectrum, K::metering, K::loudness }, 900, 600 },
        { { K::loudness, K::spectrum, K::vectorscope, K::metering }, 1200, 800 },
        { { K::loudness }, 420, 300 },
        { { K::metering, K::loudness }, 188, 120 },
    };
    auto& p = make (900, 600);
    auto* picker = p.getMacroPicker();
    ASSERT_NE (picker, nullptr);
    bool saved = false;
    for (const auto& c : cases)
    {
        // The panel is reused from case to case, so the graphs of the last one are removed first.
        // Its pinned macro is still in force, but the loop below starts by choosing the automatic
        // entry.
        for (auto kind : { K::vectorscope, K::polarSample, K::polarLevel, K::spectrum, K::spectrogram, K::waveform, K::metering, K::loudness })
            if (p.findTile (kind) != nullptr)
                p.removeGraph (kind);
        parent.setSize (c.w, c.h);
        p.setBounds (0, 0, c.w, c.h);
        for (auto kind : c.kinds)
            p.addGraph (kind);
        for (const auto* pinned : { "auto", "column-rows", "full-column" })
        {
            SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + ", " + pinned + ", " + juce::String ((int) c.kinds.size()) + " graphs");
            // Maps the three names to the picker's entries 0, 1 and 2. The names themselves serve
            // only this choice and the trace.
            picker->getComboBox().setSelectedItemIndex (juce::String (pinned) == "auto" ? 0 : (juce::String (pinned) == "column-rows" ? 1 : 2),
                juce::sendNotificationSync);
            WidgetTest::pump (20);
            // A hidden picker can cover nothing. A panel 188 wide has a tile area of only 188 - 16
            // = 172, under the 188 the picker needs, so that case passes through here.
            if (! picker->isVisible())
                continue;
            EXPECT_TRUE (p.getLocalBounds().contains (picker->getBounds()));
            // The picker lies inside the tile area, so this holds only if the layout keeps the
            // tiles out of its strip.
            for (auto& tile : p.getTiles())
                if (tile->isVisible())
                    EXPECT_FALSE (tile->getBounds().intersects (picker->getBounds())) << (int) tile->getKind();
            for (const auto& [text, bounds] : visibleLabels (p))
                EXPECT_FALSE (bounds.intersects (picker->getBounds())) << text;
            // Saves one picture, at the first visible picker over a single graph.
            if (! saved && c.kinds.size() == 1)
            {
                WidgetTest::savePng (WidgetTest::snapshot (parent), "picker-over-loudness", "graphs");
                saved = true;
            }
        }
    }
}
