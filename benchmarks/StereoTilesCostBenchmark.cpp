#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"

#include "support/PacedAudio.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
double cpuSecondsOfProcess()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return (double) t.tv_sec + 1.0e-6 * (double) t.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

struct TempDataFolder
{
    TempDataFolder() { folder.createDirectory(); }
    ~TempDataFolder() { folder.deleteRecursively(); }
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
};

/** The editor on the graphs page with the given column layout, audio playing: process CPU as a
    share of one core over `seconds`. */
double editorCoreShare (YSRALimiterAudioProcessor& processor, const juce::String& layout, double seconds)
{
    processor.getParameters().state.setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    storeGraphLayoutInState (processor.getParameters(), GraphLayout::PanelMode::full, layout);
    std::unique_ptr<MasterEditor> editor (dynamic_cast<MasterEditor*> (processor.createEditor()));
    editor->setSize (1380, 860);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // the first full paints

    // A voice in the middle and a side tone, so every stereo view has something to show.
    PacedAudio audio (processor, 48000.0, [] (double t)
        {
            const auto voice = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t);
            const auto side = 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t);
            return std::pair { voice + side, voice - 0.5f * side }; });
    const auto start = cpuSecondsOfProcess();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    const auto share = (cpuSecondsOfProcess() - start) / wall;
    editor->removeFromDesktop();
    return share;
}
} // namespace

// What the three stereo tiles (vectorscope, polar sample, polar level) add to the open editor
// while a stereo mix plays at 48 kHz, against an empty graphs column: process CPU (all threads)
// over `range(0)` seconds each, as a share of one core. Target: extraPercentOfCore under 20.
// The machine's load drifts over a run, so empty and tiled runs alternate, three of each, and
// the medians are compared: a single baseline taken once swings by several percent of a core.
// Run it alone under a display (xvfb-run).
static void stereoTilesCost (benchmark::State& state)
{
    const auto seconds = (double) state.range (0);
    TempDataFolder data;
    ScopedDataRootOverride root { data.folder };
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    const juce::String emptyLayout = "<GraphLayout version=\"1\" mode=\"full\"></GraphLayout>";
    const juce::String stereoLayout = "<GraphLayout version=\"1\" mode=\"full\"><Graph kind=\"vectorscope\" region=\"column\"/>"
                                      "<Graph kind=\"polar_sample\" region=\"column\"/><Graph kind=\"polar_level\" region=\"column\"/></GraphLayout>";
    constexpr int rounds = 3;
    std::array<double, rounds> empty {}, stereo {}, extra {};
    for (auto _ : state)
        for (int i = 0; i < rounds; ++i)
        {
            // Which goes first alternates too, so a warming or cooling machine favours neither.
            if (i % 2 == 0)
            {
                empty[(size_t) i] = editorCoreShare (*processor, emptyLayout, seconds);
                stereo[(size_t) i] = editorCoreShare (*processor, stereoLayout, seconds);
            }
            else
            {
                stereo[(size_t) i] = editorCoreShare (*processor, stereoLayout, seconds);
                empty[(size_t) i] = editorCoreShare (*processor, emptyLayout, seconds);
            }
            extra[(size_t) i] = stereo[(size_t) i] - empty[(size_t) i];
        }
    const auto median = [] (std::array<double, rounds> v)
    {
        std::sort (v.begin(), v.end());
        return v[rounds / 2];
    };
    state.counters["emptyPercentOfCore"] = 100.0 * median (empty);
    state.counters["stereoPercentOfCore"] = 100.0 * median (stereo);
    // The median of the paired differences: each pair ran back to back under one load.
    state.counters["extraPercentOfCore"] = 100.0 * median (extra);
    state.counters["extraSpreadPercent"] = 100.0 * (*std::max_element (extra.begin(), extra.end()) - *std::min_element (extra.begin(), extra.end()));
}
BENCHMARK (stereoTilesCost)->Arg (6)->Iterations (1)->Unit (benchmark::kSecond);
