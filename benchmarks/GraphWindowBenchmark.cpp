#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/windows/GraphWindows.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using P = YSRALimiterAudioProcessor;

YSRAWindowing::GraphWindow* openWindow (P& p, int index)
{
    switch (index)
    {
        case 0:
            return p.openVectorscopeWindow();
        case 1:
            return p.openPolarSampleWindow();
        case 2:
            return p.openPolarLevelWindow();
        case 3:
            return p.openFFTWindow();
        case 4:
            return p.openSpectrogramWindow();
        case 5:
            return p.openWaveformWindow();
        case 6:
            return p.openMeteringWindow();
        default:
            return p.openLoudnessMeterWindow();
    }
}
} // namespace

// One 33 ms feed tick of a timer window with 6336 pairs waiting (33 ms at 192 kHz). The six
// graphs other than the meters are placeholders until their displays land.
static void graphWindowFeedTick (benchmark::State& state)
{
    auto processor = std::make_unique<P>();
    auto* window = openWindow (*processor, (int) state.range (0));
    const auto* row = findGraphHostingRow (window->getKind());
    auto* feed = row != nullptr ? getGraphFeed (processor->getDisplayRings(), row->feed) : nullptr;

    for (auto _ : state)
    {
        state.PauseTiming();
        if (feed != nullptr)
            for (int i = 0; i < 6336; ++i)
                feed->push ((float) i * 1.0e-4f, -(float) i * 1.0e-4f);
        state.ResumeTiming();
        window->tick();
        benchmark::DoNotOptimize (window->getLastPairsTaken());
    }
    state.SetLabel (window->getName().toStdString());
}
BENCHMARK (graphWindowFeedTick)->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);

// One full repaint of a window's content at its final size.
static void graphWindowRepaint (benchmark::State& state)
{
    auto processor = std::make_unique<P>();
    auto* window = openWindow (*processor, (int) state.range (0));
    auto* content = window->getContentComponent();
    juce::Image image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        content->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel (window->getName().toStdString() + " " + juce::String (window->getWidth()).toStdString() + "x"
                    + juce::String (window->getHeight()).toStdString());
}
BENCHMARK (graphWindowRepaint)->DenseRange (0, 7)->Unit (benchmark::kMillisecond);
