// The top bar's preset line is refreshed at the end of every parameter gesture. With 500
// full-state presets in the selected category, a refresh after the first scan lists the category
// from what it already read (the folders unchanged). Target: under 1 ms.
#include "platform/CommonDataRoot.h"
#include "presets/PresetFolders.h"
#include "presets/PresetWriters.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/bars/TopBarPanel.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int presetCount = 500;

struct PresetCategoryFixture
{
    PresetCategoryFixture()
    {
        folder.createDirectory();
        PresetFolders::createMissingFolders();
        auto& parameters = processor->getParameters();

        const auto first = PresetWriters::writeFullStatePresetFile ("Preset 000", {}, parameters).file;
        const auto userFolder = first.getParentDirectory();
        for (int i = 1; i < presetCount; ++i)
            first.copyFileTo (userFolder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 3) + ".xml"));

        // Older than the lister's distrust of fresh time stamps, as a folder the user left alone.
        const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (60);
        userFolder.setLastModificationTime (past);
        PresetFolders::getInstance().resolvePresetGroup ("FULL_STATE", true).setLastModificationTime (past);

        parameters.state.setProperty ("currentPresetCategory", "FULL_STATE", nullptr);
        parameters.state.setProperty ("currentPresetName", "Preset 250", nullptr);
        bar = std::make_unique<TopBarPanel> (&parameters, processor.get());
        bar->setSize (960, 40);
        bar->refreshPresetDisplay(); // the first scan
    }

    ~PresetCategoryFixture()
    {
        bar.reset();
        processor.reset();
        folder.deleteRecursively();
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
    ScopedDataRootOverride root { folder };
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    std::unique_ptr<TopBarPanel> bar;
};
} // namespace

static void topBarRefreshPresetDisplay (benchmark::State& state)
{
    PresetCategoryFixture fixture;
    const auto readsBefore = fixture.bar->getPresetLister().getFolderReadCount();
    const auto parsesBefore = fixture.bar->getPresetLister().getFileParseCount();

    for (auto _ : state)
        fixture.bar->refreshPresetDisplay();

    // What the timed refreshes read from disk beyond the folders' identities: nothing.
    state.counters["folderReads"] = (double) (fixture.bar->getPresetLister().getFolderReadCount() - readsBefore);
    state.counters["fileParses"] = (double) (fixture.bar->getPresetLister().getFileParseCount() - parsesBefore);
    state.counters["presets"] = (double) fixture.bar->listPresetsInCategory ("FULL_STATE").size();
}
BENCHMARK (topBarRefreshPresetDisplay)->Unit (benchmark::kMicrosecond);
