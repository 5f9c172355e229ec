/*
 * Writes paired waveform and state records into a processor's display rings and checks how hosted
 * waveform graphs read them. Each graph gets a reader of its own according to the role its host
 * gives it, so draining one must leave the others' backlogs untouched. Allocating the rings comes
 * first, then activating a graph and restarting its feed with a role, and after that ticks of the
 * view turn waiting records into history columns. The first test ticks the views by hand, while
 * the second lets the window's own timers do it.
 */
#include "support/MessagePump.h"
#include "support/ProcessorTestHelpers.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/waveform/HostedWaveformGraph.h"
#include "ui/windows/GraphWindows.h"

#include "../widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace TestHelpers;

namespace
{
struct HostedFixture : ::testing::Test
{
    std::unique_ptr<YSRALimiterAudioProcessor> p = makeProcessor();
    // Runs on across calls to write(), so the sample indices in both rings stay consecutive
    // however a test splits its feeding.
    uint64_t nextIndex = 77;

    HostedFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        p->getDisplayRings().allocate();
    }

    void write (int count)
    {
        auto& rings = p->getDisplayRings();
        for (int i = 0; i < count; ++i)
        {
            // The level holds for 1024 indices and then steps through seven values, so
            // neighbouring columns differ: indices below 1024 give 0.1, and 1024 to 2047 give 0.1
            // + 0.8 / 7, about 0.214.
            const auto level = 0.1f + 0.8f * (float) ((nextIndex / 1024) % 7) / 7.0f;
            rings.waveformFifo.push (WaveformRecord { level, level, level * 0.7f, level * 0.7f, 0.8f, 0.9f, nextIndex });
            rings.dspStateFifo.push (DspStateRecord {}, 3.0f, nextIndex);
            ++nextIndex;
        }
    }

    static std::vector<float> outputs (WaveformComponent& w)
    {
        std::vector<float> v;
        w.getCore().getHistory().copyLast (WaveformColumnHistory::Trace::output, 1000, 0, v);
        return v;
    }
};
} // namespace

// Guards against the graph tile and the editor panel sharing waveform reader 2, each getting
// only part of the records.
TEST_F (HostedFixture, ATileTheWindowAndTheEditorsReadersEachGetEveryRecord)
{
    juce::Component parent;
    parent.setBounds (0, 0, 900, 400);
    auto tile = makeHostedGraph (GraphKind::waveform, *p, p->getParameters());
    auto window = makeHostedGraph (GraphKind::waveform, *p, p->getParameters());
    for (auto* g : { tile.get(), window.get() })
    {
        parent.addAndMakeVisible (*g);
        g->setBounds (parent.getLocalBounds());
    }
    auto& tileGraph = dynamic_cast<HostedWaveformGraph&> (*tile);
    auto& windowGraph = dynamic_cast<HostedWaveformGraph&> (*window);
    EXPECT_EQ (tileGraph.getReaderSlot(), SharedWaveformContainer::noReaders) << "nothing is read before the host says whose it is";

    write (3000); // before the views: old audio
    tile->setGraphActive (true);
    restartHostedGraphFeed (*tile, p->getDisplayRings(), GraphReaderRole::columnTile);
    window->setGraphActive (true);
    restartHostedGraphFeed (*window, p->getDisplayRings(), GraphReaderRole::window);
    EXPECT_EQ (tileGraph.getReaderSlot(), 2);
    EXPECT_EQ (windowGraph.getReaderSlot(), 1);
    // The rate given here sets the column rate checked below: 96000 / 1024 = 93.75 columns a
    // second.
    feedHostedGraph (*tile, p->getDisplayRings(), 96000.0);

    auto& rings = p->getDisplayRings();
    rings.waveformFifo.skipReady (2); // the editor panel's reader, drained elsewhere
    write (1024 * 20);
    auto& tileView = tileGraph.getWaveformContainer().getWaveform();
    auto& windowView = windowGraph.getWaveformContainer().getWaveform();
    // Slot 2 of the tile drains ring reader 3 and slot 1 of the window drains reader 1. The loop
    // stops once both are empty, and the limit of 40 rounds turns a stuck reader into a failed
    // check instead of a hang.
    for (int i = 0; i < 40 && (rings.waveformFifo.getNumReady (3) > 0 || rings.waveformFifo.getNumReady (1) > 0); ++i)
    {
        tileView.tick();
        windowView.tick();
    }

    EXPECT_EQ (rings.waveformFifo.getNumReady (3), 0);
    EXPECT_EQ (rings.dspStateFifo.getNumReady (3), 0);
    EXPECT_EQ (rings.waveformFifo.getNumReady (1), 0);
    EXPECT_EQ (rings.waveformFifo.getNumReady (2), 1024 * 20) << "the editor panel's reader is left alone";
    EXPECT_EQ (outputs (tileView).size(), 20u);
    EXPECT_EQ (outputs (windowView).size(), 20u);
    EXPECT_EQ (outputs (tileView), outputs (windowView)) << "both show the same columns at once";
    EXPECT_EQ (tileView.getCore().getColumnsPerSecond(), 93.75);

    // Switched off and on: the backlog is skipped.
    tile->setGraphActive (false);
    // These pile up while the tile is off. Switching it on has to drop them at once, as no tick
    // runs before the count is read.
    write (5000);
    tile->setGraphActive (true);
    EXPECT_EQ (rings.waveformFifo.getNumReady (3), 0);
}

TEST_F (HostedFixture, TheDetachedWindowHostsADisplayOfSlotOneWhileShowing)
{
    auto* window = p->openWaveformWindow();
    ASSERT_NE (window, nullptr);
    auto* hosted = dynamic_cast<HostedWaveformGraph*> (window->getGraph());
    ASSERT_NE (hosted, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->isShowing(); }));
    EXPECT_EQ (hosted->getReaderSlot(), 1);
    auto& view = hosted->getWaveformContainer().getWaveform();
    EXPECT_TRUE (view.isActive());
    EXPECT_TRUE (view.areTimersRunning());
    EXPECT_FALSE (hosted->getWaveformContainer().hasBackground());

    write (1024 * 30);
    // Nothing ticks the view by hand here: pumping messages lets its timers read the 30 * 1024
    // records into 30 columns.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.getCore().getHistory().getCount() >= 30; }));
    WidgetTest::savePng (WidgetTest::snapshot (*window), "detached-window", "waveform");

    window->setVisible (false);
    EXPECT_FALSE (view.isActive());
    EXPECT_FALSE (view.areTimersRunning());
    p->closeWaveformWindow();
}
