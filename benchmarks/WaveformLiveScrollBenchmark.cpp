#include "platform/CommonDataRoot.h"
#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"
#include "ui/navigation/NavigationPanel.h"
#include "ui/waveform/WaveformContainer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
/** A device's audio thread at `rate`: a swelling tone with bursts through the processor in
    512-frame blocks, each block when its time has come. */
class PacedAudio
{
public:
    PacedAudio (YSRALimiterAudioProcessor& p, double sampleRate)
        : processor (p)
        , rate (sampleRate)
    {
        processor.prepareToPlay (rate, 512);
        thread = std::thread ([this]
            { run(); });
    }

    ~PacedAudio()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((juce::int64) (512.0 * 1.0e9 / rate));
        auto next = std::chrono::steady_clock::now();
        juce::int64 frame = 0;
        while (running)
        {
            for (int i = 0; i < 512; ++i, ++frame)
            {
                const auto t = (double) frame / rate;
                const auto burst = std::fmod (t, 0.7) < 0.05 ? 1.6 : 1.0;
                const auto v = (float) (burst * 0.4 * (1.0 + std::sin (t)) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            processor.processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    YSRALimiterAudioProcessor& processor;
    const double rate;
    std::atomic<bool> running { true };
    std::thread thread;
};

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

        PacedAudio audio (*processor, rate);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2000); // some history first
        int frames = 0;
        slowestMs = slowestIntakeMs = slowestPaintMs = over = 0.0;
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
}
BENCHMARK (waveformPanelLiveScroll)->Arg (48000)->Arg (192000)->Iterations (1)->Unit (benchmark::kSecond);
