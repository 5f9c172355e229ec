// Listing the shared preset tree: 2,000 presets (a tenth of them full-state files of every
// parameter, the rest group files), first by a fresh scanner that parses every file, then by
// one that already read them and finds nothing changed. Targets: under 300 ms and under 50 ms.
#include "platform/CommonDataRoot.h"
#include "presets/PresetScanner.h"
#include "presets/PresetWriters.h"
#include "processor/YSRALimiterAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int presetCount = 2000;

struct PresetTree
{
    PresetTree()
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        YSRALimiterAudioProcessor processor;
        auto& parameters = processor.getParameters();

        const char* groups[] = { "SIMPLE_L1", "SIMPLE_L2", "STANDARD_L1", "ENHANCED_L2", "GLOBAL_COLUMN", "SOFT_MVP2", "DRIVE_REDUCTION", "ADAPT_IN", "SAFETY_COLUMN" };
        for (int i = 0; i < presetCount; ++i)
        {
            const auto name = "Preset " + juce::String (i);
            if (i % 10 == 0)
                PresetWriters::writeFullStatePresetFile (name, {}, parameters);
            else
                PresetWriters::writeParameterGroupPresetFile (name, groups[i % (int) std::size (groups)], {}, parameters);
        }
    }

    ~PresetTree() { folder.deleteRecursively(); }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
    ScopedDataRootOverride root { folder };
};

PresetTree& tree()
{
    static PresetTree shared;
    return shared;
}

void scanPresetsCold (benchmark::State& state)
{
    auto& t = tree();
    size_t listed = 0;
    for (auto _ : state)
    {
        PresetScanner scanner;
        listed = scanner.reloadPresets().size();
        benchmark::DoNotOptimize (listed);
    }
    state.counters["presets"] = (double) listed;
    juce::ignoreUnused (t);
}
BENCHMARK (scanPresetsCold)->Unit (benchmark::kMillisecond)->Iterations (5);

void scanPresetsUnchanged (benchmark::State& state)
{
    auto& t = tree();
    PresetScanner scanner;
    scanner.reloadPresets();
    for (auto _ : state)
        benchmark::DoNotOptimize (scanner.reloadPresets().size());
    juce::ignoreUnused (t);
}
BENCHMARK (scanPresetsUnchanged)->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace
