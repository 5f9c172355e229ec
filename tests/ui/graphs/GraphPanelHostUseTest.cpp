#include "ui/graphs/GraphPanel.h"

#include "core/DataFolders.h"
#include "support/DeepText.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/graphs/HostedStereoGraph.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"
#include "ui/windows/GraphWindows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

/*  The graph panels driven as hosts and users drive them: states with damaged or enormous
    layouts loaded from a host thread into an open editor, a column stalled at 192 kHz, and
    windows automated from the audio thread while the editor comes and goes. */

using namespace EditorTest;

namespace
{
using Mode = GraphLayout::PanelMode;

class GraphPanelHostUse : public EditorFixture
{
protected:
    std::vector<GraphKind> kindsOf (const GraphPanel& panel) const
    {
        std::vector<GraphKind> kinds;
        for (auto& tile : panel.getTiles())
            kinds.push_back (tile->getKind());
        std::sort (kinds.begin(), kinds.end());
        return kinds;
    }

    /** A state block of this processor holding the text as both stored layouts. */
    juce::MemoryBlock stateWithLayout (const juce::String& text)
    {
        const auto full = readStoredGraphLayout (parameters(), Mode::full);
        const auto split = readStoredGraphLayout (parameters(), Mode::split);
        storeGraphLayoutInState (parameters(), Mode::full, text);
        storeGraphLayoutInState (parameters(), Mode::split, text);
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        storeGraphLayoutInState (parameters(), Mode::full, full);
        storeGraphLayoutInState (parameters(), Mode::split, split);
        return block;
    }

    /** Loads the block on a thread of its own, as a host restoring a project does, and waits
        for the message thread to install it. */
    void loadFromHostThread (const juce::MemoryBlock& block)
    {
        struct Counter : juce::ChangeListener
        {
            std::atomic<int> calls { 0 };
            void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        } counter;
        processor->graphLayoutBroadcaster.addChangeListener (&counter);
        std::thread host ([this, &block]
            { processor->setStateInformation (block.getData(), (int) block.getSize()); });
        host.join();
        EXPECT_TRUE (pumpUntil ([&counter]
            { return counter.calls.load() > 0; },
            20000));
        pump (20);
        processor->graphLayoutBroadcaster.removeChangeListener (&counter);
    }

    static void expectTilesApartInside (const GraphPanel& panel)
    {
        const auto& tiles = panel.getTiles();
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            if (! tiles[i]->isVisible())
                continue;
            EXPECT_TRUE (panel.getLocalBounds().contains (tiles[i]->getBounds())) << (int) tiles[i]->getKind();
            for (size_t j = i + 1; j < tiles.size(); ++j)
                if (tiles[j]->isVisible())
                    EXPECT_FALSE (tiles[i]->getBounds().intersects (tiles[j]->getBounds()));
        }
    }
};

std::string hugeLayout()
{
    // Every kind many times over, in any case, with the largest numbers a text can carry; the
    // state block of both modes stays under the 16 MB a block may hold.
    const char* const kinds[] = { "vectorscope", "POLAR_SAMPLE", "polar_level", "Spectrum", "spectrogram", "waveform", "metering", "loudness", "mobile" };
    const char* const regions[] = { "hero", "column", "bands", "stack", "nowhere" };
    std::string s = "<GraphLayout version=\"1\" mode=\"full\" pinned=\"1\" macro=\"hero-column-bands\">";
    for (int i = 0; i < 2000; ++i)
        s += std::string ("<Graph kind=\"") + kinds[i % 9] + "\" region=\"" + regions[i % 5] + "\" locked=\"" + (i % 2 == 0 ? "1" : "0")
             + "\" lockedPx=\"" + (i % 3 == 0 ? "2147483647" : "99999999999999999999") + "\" weight=\"" + (i % 4 == 0 ? "3e38" : "-1e-45")
             + "\"/><Divider macro=\"hero-column-bands\" id=\"columnWidth\" px=\"" + std::to_string (i * 7919) + "\"/>";
    return s + "</GraphLayout>";
}
} // namespace

// Guards against a project whose stored layouts are damaged or enormous: loaded on the host's
// thread into an open editor, each panel shows at once what a panel built afterwards shows, its
// tiles stay apart and inside it, and the load itself writes neither store.
TEST_F (GraphPanelHostUse, DamagedAndEnormousLayoutsLoadedFromAHostThreadIntoAnOpenEditor)
{
    state().setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    storeGraphLayoutInState (parameters(), Mode::full,
        "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"metering\" region=\"column\"/><Graph kind=\"spectrum\" region=\"hero\"/></GraphLayout>");
    open();
    auto* column = full().getGraphPanel();
    ASSERT_NE (column, nullptr);
    auto& inspector = full().getGraphInspectorPanel()->getGraphPanel();
    ASSERT_EQ (column->getTiles().size(), 2u);

    const std::string truncated = "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"waveform\" region=\"column\"/><Graph kind=\"loud";
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "64 KB of one character", DeepText::repeated ("<", 64 * 1024) },
        { "elements nested 20,000 deep around a graph",
            "<GraphLayout>" + DeepText::repeated ("<a>", 20000) + "<Graph kind=\"spectrum\"/>" + DeepText::repeated ("</a>", 20000) + "</GraphLayout>" },
        { "2,000 graphs and dividers with the largest numbers", juce::String (hugeLayout()) },
        { "truncated inside a tag", juce::String (truncated) },
        { "a readable layout after them", "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"vectorscope\" region=\"hero\"/></GraphLayout>" },
    };

    const auto settingsFile = getGraphLayoutSettingsFile();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto block = stateWithLayout (c.text);
        const auto fileBefore = settingsFile.loadFileAsString();
        loadFromHostThread (block);

        // Compared, not printed: the texts run to megabytes.
        EXPECT_TRUE (readStoredGraphLayout (parameters(), Mode::full) == c.text) << "the load keeps the project's text as it came";
        EXPECT_TRUE (readStoredGraphLayout (parameters(), Mode::split) == c.text);
        EXPECT_TRUE (settingsFile.loadFileAsString() == fileBefore) << "a load is no edit";

        GraphPanel reopenedColumn (parameters(), *processor, {}, Mode::full);
        GraphPanel reopenedInspector (parameters(), *processor, {}, Mode::split);
        EXPECT_EQ (kindsOf (*column), kindsOf (reopenedColumn));
        EXPECT_EQ (kindsOf (inspector), kindsOf (reopenedInspector));
        const auto kinds = kindsOf (*column);
        EXPECT_EQ (std::set<GraphKind> (kinds.begin(), kinds.end()).size(), kinds.size()) << "one tile per kind";
        EXPECT_EQ (std::count (kinds.begin(), kinds.end(), GraphKind::mobile), 0);
        expectTilesApartInside (*column);
        for (const auto& s : column->getSolved().splits)
            EXPECT_TRUE (s.minPx <= s.sizePx && s.sizePx <= s.maxPx);
    }
    EXPECT_EQ (kindsOf (*column), std::vector<GraphKind> { GraphKind::vectorscope });

    // The next edit stores a readable layout again.
    column->addGraph (GraphKind::loudness);
    GraphLayout stored;
    ASSERT_TRUE (graphLayoutFromXml (readStoredGraphLayout (parameters(), Mode::full), stored));
    EXPECT_EQ (stored.graphs.size(), 2u);
}

// Guards against a column tile whose timer stalled at 192 kHz reading wrapped data: it jumps to
// the newest pairs and reads on from there; a window of the same kind gets every pair meanwhile.
TEST_F (GraphPanelHostUse, AColumnStalledAt192kHzJumpsToTheNewestPairs)
{
    state().setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    storeGraphLayoutInState (parameters(), Mode::full,
        "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"vectorscope\" region=\"hero\"/></GraphLayout>");
    processor->prepareToPlay (192000.0, 512);
    open();
    auto* column = full().getGraphPanel();
    ASSERT_NE (column, nullptr);
    auto* tile = column->findTile (GraphKind::vectorscope);
    ASSERT_NE (tile, nullptr);
    auto* scope = dynamic_cast<HostedStereoGraph*> (tile->getContent());
    ASSERT_NE (scope, nullptr);
    column->setActive (false);
    column->setActive (true); // the tile starts from now

    auto& fifo = processor->getDisplayRings().vectorscopeFifo;
    const auto reader = DisplayRings::Readers::vectorscopeTile;
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (19);
    const auto play = [&] (int frames)
    {
        for (int done = 0; done < frames; done += 512)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    block.setSample (ch, i, random.nextFloat() * 0.4f - 0.2f);
            processor->processBlock (block, midi);
        }
    };

    // 100 ms without a tick: 19,200 pairs, more than the ring holds.
    play (19200);
    const auto before = scope->getPairsReceived();
    column->tickTiles();
    EXPECT_EQ (std::as_const (*scope).getFeedCursor().getLapCount(), 1);
    EXPECT_EQ (scope->getPairsReceived() - before, maxPairsPerTick);
    EXPECT_EQ (fifo.getNumReady (reader), 0) << "the newest pairs";

    // A 16 ms tick at 192 kHz: 3072 pairs played, 2048 taken, no lap.
    play (3072);
    column->tickTiles();
    EXPECT_EQ (std::as_const (*scope).getFeedCursor().getLapCount(), 1);
    EXPECT_EQ (fifo.getNumReady (reader), 3072 - maxPairsPerTick);
}

// Guards against window automation from the audio thread racing the editor's life: while audio
// at 192 kHz toggles every window button, the editor opens and closes; once it has closed, each
// window is shown exactly while its button is on, and no closing window is left behind.
TEST_F (GraphPanelHostUse, WindowButtonsAutomatedFromTheAudioThreadWhileTheEditorComesAndGoes)
{
    using P = YSRALimiterAudioProcessor;
    processor->prepareToPlay (192000.0, 64);
    const std::pair<const char*, P::GraphWindowKind> rows[] = {
        { "lissajousButton", P::vectorscopeWindow },
        { "polarSampleButton", P::polarSampleWindow },
        { "polarLevelButton", P::polarLevelWindow },
        { "spectrumButton", P::fftWindow },
        { "spectrogramButton", P::spectrogramWindow },
        { "waveformGraphButton", P::waveformWindow },
        { "meteringWindowButton", P::meteringWindow },
        { "loudnessWindowButton", P::loudnessWindow },
    };
    std::vector<juce::RangedAudioParameter*> buttons;
    for (const auto& row : rows)
    {
        buttons.push_back (parameters().getParameter (row.first));
        ASSERT_NE (buttons.back(), nullptr) << row.first;
    }
    const auto outOfStep = [&]
    {
        juce::String wrong;
        for (size_t i = 0; i < 8; ++i)
        {
            auto* w = processor->getGraphWindow (rows[i].second);
            const bool shown = w != nullptr && w->isVisible();
            if (shown != (buttons[i]->getValue() > 0.5f))
                wrong << rows[i].first << (shown ? " shown" : " not shown") << "; ";
        }
        return wrong;
    };

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
        {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        juce::Random random (5);
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            const int n = blocks.fetch_add (1);
            // Automation arrives with the audio, on its thread: a button every 24th block, at
            // about the rate a host's automation lane might switch them.
            if (n % 24 == 0)
                buttons[(size_t) ((n / 24) % 8)]->setValueNotifyingHost ((n / 192) % 2 == 0 ? 1.0f : 0.0f);
            processor->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        } });

    for (int round = 0; round < 4; ++round)
    {
        open();
        const int target = blocks.load() + 120;
        pumpUntil ([&]
            { return blocks.load() >= target; },
            10000);
        if (round < 3)
        {
            editor.reset();
            pump (5);
        }
    }
    running = false;
    audio.join();

    // A button automated while no editor existed reached no window, so only the editor's close
    // brings every button in line with its window.
    editor.reset();
    pump (20);
    EXPECT_EQ (outOfStep(), "") << "closing the editor keeps them in step";
    ASSERT_TRUE (pumpUntil ([this]
        { return processor->getNumClosingGraphWindows() == 0; }));
}
