#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct MeterBench
{
    MeterBench()
    {
        folder.createDirectory();
        processor->prepareToPlay (48000.0, 512);
        // Levels that move every frame, as while audio plays.
        processor->getDisplayState()->blocks[0].publish ({ -6.0f, -7.0f, -9.0f, -10.0f, -3.0f, -3.5f, -6.0f, -6.5f, 4.0f, 3.5f, 2.0f, 1.5f }, 1);
    }

    ~MeterBench()
    {
        processor->releaseResources();
        processor.reset();
        folder.deleteRecursively();
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
    ScopedDataRootOverride root { folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
};

template <typename Panel>
void paintFrames (benchmark::State& state, Panel& panel, const std::function<void()>& tick)
{
    juce::Image target (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    for (auto _ : state)
    {
        tick();
        juce::Graphics g (target);
        panel.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (10, 10));
    }
}
} // namespace

// One frame of the editor's column meters at 60 fps: the level copy, then the card, three
// sections and their meters painted (the card and labels come from their cached images).
static void meterContainerFrame (benchmark::State& state)
{
    MeterBench bench;
    MeterContainerWithSliders panel ({}, *bench.processor, bench.processor->getParameters(), nullptr, MeterPanelSource::editor);
    panel.setSize (315, 420);
    paintFrames (state, panel, [&]
        {
            panel.refreshMeterValues();
            panel.repaintMeterSections(); });
}
BENCHMARK (meterContainerFrame)->Unit (benchmark::kMicrosecond);

// The same frame of the row form, 912 px wide.
static void meterRowFrame (benchmark::State& state)
{
    MeterBench bench;
    MeterRowWithSliders panel ({}, *bench.processor, bench.processor->getParameters(), nullptr, MeterPanelSource::editor);
    panel.setSize (912, 80);
    paintFrames (state, panel, [&]
        { panel.refreshSections(); });
}
BENCHMARK (meterRowFrame)->Unit (benchmark::kMicrosecond);
