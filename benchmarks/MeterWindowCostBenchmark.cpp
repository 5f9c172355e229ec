#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include "support/PacedAudio.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
/** A tone whose level swells, so that the meters move every frame. */
std::pair<float, float> swellingTone (double t)
{
    const auto v = (float) (0.5 * (1.0 + std::sin (t)) * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t));
    return { v, v };
}

/** CPU seconds this process has used so far, on all its threads. */
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return (double) t.tv_sec + 1.0e-6 * (double) t.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

struct BenchFolder
{
    BenchFolder() { folder.createDirectory(); }
    ~BenchFolder() { folder.deleteRecursively(); }
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
};

/** Process CPU over `seconds` of audio, the message loop running, as a share of one core. */
double coreShareOver (double seconds)
{
    const auto start = processCpuSeconds();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    return (processCpuSeconds() - start) / wall;
}
} // namespace

// What the editor's window costs with METERS on while audio plays, against the same audio with
// the window closed: process CPU (all threads) over `range(0)` seconds each, as a share of one
// core, on the display's software renderer at 960 x 780. The figure to watch is
// extraPercentOfCore; run it alone on a quiet machine, under a display (xvfb-run).
static void meterWindowCost (benchmark::State& state)
{
    const auto seconds = (double) state.range (0);
    BenchFolder bench;
    ScopedDataRootOverride root { bench.folder };
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    double closed = 0.0, open = 0.0;

    for (auto _ : state)
    {
        {
            PacedAudio audio (*processor, 48000.0, swellingTone);
            closed = coreShareOver (seconds);
        }
        {
            std::unique_ptr<MasterEditor> editor (dynamic_cast<MasterEditor*> (processor->createEditor()));
            editor->setSize (960, 780);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            if (auto* full = editor->getFullEditor())
                full->setMeterPanelVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // the first full paints

            PacedAudio audio (*processor, 48000.0, swellingTone);
            open = coreShareOver (seconds);
            editor->removeFromDesktop();
        }
    }

    state.counters["closedPercentOfCore"] = 100.0 * closed;
    state.counters["openPercentOfCore"] = 100.0 * open;
    state.counters["extraPercentOfCore"] = 100.0 * (open - closed);
}
BENCHMARK (meterWindowCost)->Arg (10)->Iterations (1)->Unit (benchmark::kSecond);
