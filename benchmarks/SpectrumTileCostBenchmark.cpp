#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphTile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>

// What an animating spectrum tile adds to the process: a graph column on the desktop with its
// own 16 ms timer, fed by an audio thread paced at real time (48 kHz, 512-frame blocks), for
// two seconds of wall time; against the same column with no tile. Reports the process's CPU
// time per wall second in percent of one core (the target: under 20 % more with the tile).
// Argument: 1 with the spectrum tile, 0 without.
namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1.0e-6 + (double) usage.ru_stime.tv_sec
           + (double) usage.ru_stime.tv_usec * 1.0e-6;
}
} // namespace

static void spectrumTileProcessCpu (benchmark::State& state)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    YSRALimiterAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    YSRALimiterAudioProcessor::DisplayConsumer consumer (processor);
    GraphPanel column (processor.getParameters(), processor, {}, GraphLayout::PanelMode::full);
    column.setSize (560, 420);
    if (state.range (0) != 0)
        column.hostGraphTile (GraphKind::spectrum);
    column.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    column.setVisible (true);

    std::atomic<bool> running { true };
    std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            juce::Random random (3);
            auto next = std::chrono::steady_clock::now();
            while (running.load())
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.4f - 0.2f);
                processor.processBlock (buffer, midi);
                next += std::chrono::microseconds (10667); // 512 frames at 48 kHz
                std::this_thread::sleep_until (next);
            } });

    double percent = 0.0;
    for (auto _ : state)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300); // settle
        const auto cpu0 = processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2000);
        const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wall0).count();
        percent = (processCpuSeconds() - cpu0) / wall * 100.0;
    }
    running = false;
    audio.join();
    column.removeFromDesktop();
    state.counters["processCpuPercent"] = percent;
    if (auto* tile = column.findTile (GraphKind::spectrum))
        if (auto* spectrum = dynamic_cast<HostedSpectrum*> (tile->getContent()))
            state.counters["pairsAnalysed"] = (double) spectrum->getPairsReceived();
}
BENCHMARK (spectrumTileProcessCpu)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kMillisecond);
