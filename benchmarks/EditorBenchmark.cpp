#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/RightSlidePanelHost.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** A processor over a data folder of its own, so that nothing of the user's is read or written. */
struct BenchProcessor
{
    BenchProcessor()
    {
        folder.createDirectory();
    }

    ~BenchProcessor()
    {
        processor.reset();
        folder.deleteRecursively();
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
    ScopedDataRootOverride root { folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
};

std::unique_ptr<MasterEditor> openEditor (YSRALimiterAudioProcessor& processor)
{
    return std::unique_ptr<MasterEditor> (dynamic_cast<MasterEditor*> (processor.createEditor()));
}

void paintInto (juce::Component& c, juce::Image& target)
{
    juce::Graphics g (target);
    c.paintEntireComponent (g, true);
}
} // namespace

// What a host waits for when it opens the plug-in window: the host editor with the full editor
// and every panel built and laid out (closing is not timed).
static void editorOpen (benchmark::State& state)
{
    BenchProcessor bench;

    for (auto _ : state)
    {
        auto editor = openEditor (*bench.processor);
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        state.ResumeTiming();
    }
}
BENCHMARK (editorOpen)->Unit (benchmark::kMillisecond);

// One full repaint of the editor at its default size, 960 x 780: well under a 16 ms frame.
static void editorFullRepaint (benchmark::State& state)
{
    BenchProcessor bench;
    auto editor = openEditor (*bench.processor);
    editor->setSize (960, 780);
    juce::Image target (juce::Image::ARGB, 960, 780, true);

    for (auto _ : state)
    {
        paintInto (*editor, target);
        benchmark::DoNotOptimize (target.getPixelAt (480, 390));
    }
}
BENCHMARK (editorFullRepaint)->Unit (benchmark::kMillisecond);

// The first repaint after a resize by one pixel: the layout pass and every card drawn anew
// (the cards keep their pictures only while their size stays).
static void editorRepaintAfterResize (benchmark::State& state)
{
    BenchProcessor bench;
    auto editor = openEditor (*bench.processor);
    juce::Image target (juce::Image::ARGB, 961, 780, true);
    int width = 960;

    for (auto _ : state)
    {
        width = width == 960 ? 961 : 960;
        editor->setSize (width, 780);
        paintInto (*editor, target);
        benchmark::DoNotOptimize (target.getPixelAt (480, 390));
    }
}
BENCHMARK (editorRepaintAfterResize)->Unit (benchmark::kMillisecond);

// One 8 ms step of a drawer's slide: placing it, capturing and blurring the editor behind it
// and painting it. Under 8 ms.
static void drawerSlideStep (benchmark::State& state)
{
    BenchProcessor bench;
    auto editor = openEditor (*bench.processor);
    editor->setSize (960, 780);
    auto& full = *editor->getFullEditor();
    full.showColorPanelPopup();

    auto* host = full.getColorPanelHost();
    juce::int64 now = 1000000;
    host->clock = [&now]
    { return now; };
    host->hide();
    now += 1000;
    host->timerCallback(); // fully out
    host->show();
    now += 150; // halfway in: every step captures again
    juce::Image target (juce::Image::ARGB, host->panelWidth, 780, true);

    for (auto _ : state)
    {
        host->timerCallback();
        paintInto (*host, target);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
}
BENCHMARK (drawerSlideStep)->Unit (benchmark::kMillisecond);
