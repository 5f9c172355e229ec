#include "core/DataFolders.h"
#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "settings/SoftColumnFolderIndex.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** A data folder holding 200 user presets in the old SOFT_COLUMN group and 200 already in the
    new groups (none of them a newer copy of an old one, so no run deletes anything and every
    iteration sees the same folders). Target: construction and a state load under 100 ms each. */
struct SoftColumnData
{
    static constexpr int defaultPresetsPerSide = 200;

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString());
    std::unique_ptr<ScopedDataRootOverride> override;

    explicit SoftColumnData (int presetsPerSide = defaultPresetsPerSide)
    {
        override = std::make_unique<ScopedDataRootOverride> (root);
        const auto user = getSharedPresetRoot().getChildFile ("USER");
        for (int i = 0; i < presetsPerSide; ++i)
        {
            write (user.getChildFile ("SOFT_COLUMN"), "Old " + juce::String (i), "old-" + juce::String (i), 1);
            write (user.getChildFile (i % 2 == 0 ? "SOFT_LEGACY" : "SOFT_MVP2"), "New " + juce::String (i), "new-" + juce::String (i), 2);
        }
    }

    ~SoftColumnData()
    {
        override.reset();
        root.deleteRecursively();
    }

    static void write (const juce::File& folder, const juce::String& name, const juce::String& uuid, int version)
    {
        folder.createDirectory();
        juce::XmlElement preset ("PARAMETERS");
        preset.setAttribute ("preset_uuid", uuid);
        preset.setAttribute ("presetName", name);
        preset.setAttribute ("version", version);
        preset.setAttribute ("category", folder.getFileName());
        for (int p = 0; p < 60; ++p)
        {
            auto* param = preset.createNewChildElement ("PARAM");
            param->setAttribute ("id", "param" + juce::String (p));
            param->setAttribute ("value", p * 0.25);
        }
        preset.writeTo (folder.getChildFile (name + ".xml"));
    }
};

void softColumnConstruction (benchmark::State& state)
{
    SoftColumnData data ((int) state.range (0));
    const bool forgetEachTime = state.range (1) != 0;
    for (auto _ : state)
    {
        if (forgetEachTime)
            Migration::SoftColumnPresets::forgetFolderIndex();
        auto p = std::make_unique<YSRALimiterAudioProcessor>();
        benchmark::DoNotOptimize (p->getMigrations().visiblePendingCount());
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}

void softColumnStateLoad (benchmark::State& state)
{
    SoftColumnData data;
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    juce::MemoryBlock block;
    p->getStateInformation (block);

    for (auto _ : state)
    {
        p->setStateInformation (block.getData(), (int) block.getSize());
        // The load posts this pass to the message thread; it is part of what a load costs there.
        p->getMigrations().runAutomaticMigrations();
        benchmark::DoNotOptimize (p->getMigrations().visiblePendingCount());
    }
}
} // namespace

// Arguments: presets on each side (0 for the cost of a construction without any), and 1 to read
// the folders afresh each time, as the first instance of a process does.
BENCHMARK (softColumnConstruction)->Args ({ 0, 0 })->Args ({ 200, 0 })->Args ({ 200, 1 })->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (softColumnStateLoad)->Unit (benchmark::kMillisecond)->MinTime (2.0);
