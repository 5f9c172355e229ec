#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/windows/GraphWindows.h"
#include "ui/windows/StandaloneGraphWindowHost.h"

#include <benchmark/benchmark.h>

#include <memory>

// A window's work without the desktop window (a bare virtual display has no window manager):
// its feed tick is feedHostedGraph with the window's reader, its repaint that of its content.
namespace
{
const GraphKind kinds[] = { GraphKind::vectorscope, GraphKind::polarSample, GraphKind::polarLevel, GraphKind::spectrum,
    GraphKind::spectrogram, GraphKind::waveform, GraphKind::metering, GraphKind::loudness };

const YSRAWindowing::WindowSizing& sizingOf (GraphKind kind)
{
    using namespace YSRAWindowing;
    switch (kind)
    {
        case GraphKind::vectorscope:
            return VectorscopeWindow::sizing;
        case GraphKind::polarSample:
            return PolarSampleWindow::sizing;
        case GraphKind::polarLevel:
            return PolarLevelWindow::sizing;
        case GraphKind::spectrum:
            return FFTWindow::sizing;
        case GraphKind::spectrogram:
            return SpectrogramWindow::sizing;
        case GraphKind::waveform:
            return WaveformWindow::sizing;
        case GraphKind::metering:
            return MeteringWindow::sizing;
        case GraphKind::loudness:
        case GraphKind::mobile:
        default:
            return LoudnessMeterWindow::sizing;
    }
}
} // namespace

// One 33 ms feed tick of a timer window with 6336 pairs waiting (33 ms at 192 kHz). The six
// graphs other than the meters are placeholders until their displays land.
static void graphWindowFeedTick (benchmark::State& state)
{
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    auto& rings = processor->getDisplayRings();
    rings.allocate();
    const auto kind = kinds[(size_t) state.range (0)];
    auto graph = makeHostedGraph (kind, *processor, processor->getParameters());
    restartHostedGraphFeed (*graph, rings, GraphReaderRole::window);
    auto* feed = getGraphFeed (rings, findGraphHostingRow (kind)->feed);

    for (auto _ : state)
    {
        state.PauseTiming();
        if (feed != nullptr)
            for (int i = 0; i < 6336; ++i)
                feed->push ((float) i * 1.0e-4f, -(float) i * 1.0e-4f);
        state.ResumeTiming();
        graph->setGraphActive (true);
        benchmark::DoNotOptimize (feedHostedGraph (*graph, rings, 192000.0, GraphReaderRole::window, maxPairsPerWindowTick));
    }
    state.SetLabel (sizingOf (kind).title);
}
BENCHMARK (graphWindowFeedTick)->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);

// One full repaint of a window's content (host, card and graph; the metering panel bare) at
// the window's final size.
static void graphWindowRepaint (benchmark::State& state)
{
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    const auto kind = kinds[(size_t) state.range (0)];
    const auto& sizing = sizingOf (kind);
    auto graph = makeHostedGraph (kind, *processor, processor->getParameters());
    std::unique_ptr<YSRAWindowing::StandaloneGraphWindowHost> host;
    juce::Component* content = graph.get();
    if (kind != GraphKind::metering)
    {
        host = std::make_unique<YSRAWindowing::StandaloneGraphWindowHost> (processor->getParameters(), graph.get());
        content = host.get();
    }
    content->setBounds (0, 0, sizing.finalWidth, sizing.finalHeight);
    juce::Image image (juce::Image::ARGB, sizing.finalWidth, sizing.finalHeight, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        content->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    host.reset();
    state.SetLabel (std::string (sizing.title) + " " + std::to_string (sizing.finalWidth) + "x" + std::to_string (sizing.finalHeight));
}
BENCHMARK (graphWindowRepaint)->DenseRange (0, 7)->Unit (benchmark::kMillisecond);
