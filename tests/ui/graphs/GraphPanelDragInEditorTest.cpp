#include "ui/graphs/GraphPanel.h"

#include "GraphPanelDragSupport.h"
#include "HostedGraphCounts.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

/*  The graph column's drags in the editor a host opens, on the desktop, while an audio thread
    plays through the processor: the same gestures and stored layouts as the panel on its own. */

using namespace EditorTest;

namespace
{
class GraphColumnDragInEditor : public EditorFixture
{
protected:
    void TearDown() override
    {
        stopPlaying();
        window.reset();
        EditorFixture::TearDown();
    }

    /** The editor on the graphs route with an empty column, on the desktop, audio playing. */
    GraphPanel* openPlaying (std::initializer_list<GraphKind> kinds)
    {
        state().setProperty ("ui_editor_last_main_route", "graphs", nullptr);
        storeGraphLayoutInState (parameters(), GraphLayout::PanelMode::full, "<GraphLayout version=\"1\" mode=\"full\"/>");
        processor->prepareToPlay (48000.0, 512);
        open();
        window = std::make_unique<WidgetTest::Window> (*editor);
        auto* column = full().getGraphPanel();
        if (column == nullptr)
            return nullptr;
        for (auto kind : kinds)
            column->addGraph (kind);
        startPlaying();

        // Playing and fed: every counting tile has had pairs from the audio thread.
        const auto fed = [column]
        {
            for (auto& tile : column->getTiles())
                if (HostedGraphCounts::pairs (tile->getContent()) == 0)
                    return false;
            return true;
        };
        EXPECT_TRUE (column->isShowing());
        EXPECT_TRUE (column->isActive());
        EXPECT_TRUE (pumpUntil (fed, 20000)) << "the column's tiles are fed while the processor plays";
        return column;
    }

    void startPlaying()
    {
        running = true;
        audio = std::thread ([this]
            {
                // Host blocks of odd sizes, the last of them one frame and one empty.
                const int sizes[] = { 512, 37, 480, 1, 0, 256 };
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                juce::Random random (11);
                for (int b = 0; running.load(); ++b)
                {
                    const int n = sizes[(size_t) b % std::size (sizes)];
                    buffer.setSize (2, n, false, false, true);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
                    processor->processBlock (buffer, midi);
                    ++blocks;
                    // About a host's pace.
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                } });
    }

    void stopPlaying()
    {
        running = false;
        if (audio.joinable())
            audio.join();
    }

    /** The audio thread went on playing through the gesture. */
    void expectStillPlaying()
    {
        const int target = blocks.load() + 6;
        EXPECT_TRUE (pumpUntil ([this, target]
            { return blocks.load() >= target; },
            20000));
    }

    GraphPanelDrags::Target target (GraphPanel& column) { return { *window, column, parameters() }; }

    std::unique_ptr<WidgetTest::Window> window;
    std::atomic<bool> running { false };
    std::atomic<int> blocks { 0 };
    std::thread audio;
};
} // namespace

TEST_F (GraphColumnDragInEditor, DraggingATitleReordersTheColumnAndStoresOnceAtRelease)
{
    auto* column = openPlaying ({ GraphKind::metering, GraphKind::polarSample, GraphKind::polarLevel, GraphKind::vectorscope });
    ASSERT_NE (column, nullptr);
    GraphPanelDrags::reorderTopTileToTheBottom (target (*column));
    expectStillPlaying();
}

TEST_F (GraphColumnDragInEditor, SpectrogramOverTheBandsZoneShowsTheRedIndicatorAndDropsNothing)
{
    auto* column = openPlaying ({ GraphKind::spectrogram, GraphKind::metering });
    ASSERT_NE (column, nullptr);
    GraphPanelDrags::spectrogramOverTheBandsZoneIsRefused (target (*column), "editor_column_invalid_drop");
    expectStillPlaying();
}

TEST_F (GraphColumnDragInEditor, DividerDragClampsAtItsBoundsAndStoresOnceAtRelease)
{
    auto* column = openPlaying ({ GraphKind::spectrum, GraphKind::metering, GraphKind::loudness });
    ASSERT_NE (column, nullptr);
    GraphPanelDrags::dividerDragClampsAndStoresOnceAtRelease (target (*column));
    expectStillPlaying();
}
