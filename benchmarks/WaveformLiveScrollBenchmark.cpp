#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"
#include "ui/navigation/NavigationPanel.h"
#include "ui/waveform/WaveformContainer.h"

#include "support/PacedAudio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct BenchFolder
{
    BenchFolder() { folder.createDirectory(); }
    ~BenchFolder() { folder.deleteRecursively(); }
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-bench-" + juce::Uuid().toString()) };
};

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

// Ten seconds of live scrolling in the real editor's waveform panel (input route, timeline
// expanded) while audio plays at `range(0)` Hz. Each frame is one intake tick of the panel and
// one repaint of its window through the display, at the views' 8 ms pace; the panel's own timers
// run in between as in the program. Reported: frames per second, the slowest frame (intake plus
// paint) and the frames over 16.7 ms. Run it under a display (xvfb-run).
static void waveformPanelLiveScroll (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    BenchFolder bench;
    ScopedDataRootOverride root { bench.folder };
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    double framesPerSecond = 0.0, slowestMs = 0.0, slowestIntakeMs = 0.0, slowestPaintMs = 0.0, over = 0.0;
    std::vector<double> frameMs;

    for (auto _ : state)
    {
        std::unique_ptr<MasterEditor> editor (dynamic_cast<MasterEditor*> (processor->createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        auto* full = editor->getFullEditor();
        full->getNavigationPanel()->getCard (NavigationPanel::Card::adaptiveDrive).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        auto* panel = full->getWaveformContainer();
        auto* peer = editor->getPeer();
        if (panel == nullptr || peer == nullptr || ! panel->isShowing())
        {
            state.SkipWithError ("the waveform panel is not showing");
            break;
        }

        // A swelling tone with bursts.
        PacedAudio audio (*processor, rate, [] (double t)
            {
                const auto burst = std::fmod (t, 0.7) < 0.05 ? 1.6 : 1.0;
                const auto v = (float) (burst * 0.4 * (1.0 + std::sin (t)) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
                return std::pair { v, v }; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2000); // some history first
        int frames = 0;
        slowestMs = slowestIntakeMs = slowestPaintMs = over = 0.0;
        frameMs.clear();
        frameMs.reserve (2000);
        const auto start = nowMs();
        auto nextFrame = start;
        while (nowMs() - start < 10000.0)
        {
            const auto t0 = nowMs();
            panel->tick();
            const auto t1 = nowMs();
            panel->repaint();
            peer->performAnyPendingRepaintsNow();
            const auto t2 = nowMs();
            ++frames;
            slowestIntakeMs = std::max (slowestIntakeMs, t1 - t0);
            slowestPaintMs = std::max (slowestPaintMs, t2 - t1);
            slowestMs = std::max (slowestMs, t2 - t0);
            frameMs.push_back (t2 - t0);
            if (t2 - t0 > 16.7)
                over += 1.0;
            nextFrame += 8.0;
            const auto wait = (int) (nextFrame - nowMs());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (std::max (0, wait));
        }
        framesPerSecond = frames * 1000.0 / (nowMs() - start);
        editor->removeFromDesktop();
    }

    state.counters["framesPerSecond"] = framesPerSecond;
    state.counters["slowestFrameMs"] = slowestMs;
    state.counters["slowestIntakeMs"] = slowestIntakeMs;
    state.counters["slowestPaintMs"] = slowestPaintMs;
    state.counters["framesOver16_7ms"] = over;
    // The typical frame and the slowest but one in a hundred: what a loaded machine adds shows
    // in the slowest frame rather than here.
    std::sort (frameMs.begin(), frameMs.end());
    auto quantile = [&frameMs] (double q) { return frameMs.empty() ? 0.0 : frameMs[(size_t) (q * (double) (frameMs.size() - 1))]; };
    state.counters["medianFrameMs"] = quantile (0.5);
    state.counters["frame99thMs"] = quantile (0.99);
}
BENCHMARK (waveformPanelLiveScroll)->Arg (48000)->Arg (192000)->Iterations (1)->Unit (benchmark::kSecond);
