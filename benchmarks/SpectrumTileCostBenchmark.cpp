#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphTile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>

// What animating spectrum and spectrogram tiles add to the process: a graph column on the
// desktop with its own 16 ms timer, fed by an audio thread paced at real time (48 kHz, 512-frame
// blocks), for two seconds of wall time; against the same column with no tile. Reports the
// process's CPU time per wall second in percent of one core (the targets: under 20 % more with
// both tiles, under 40 % with both windows open too).
// Argument: 0 an empty column, 1 a spectrum and a spectrogram tile, 2 those and both windows.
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
    column.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    column.setVisible (true);
    // Added as a user adds them, so that the layout gives them room and they show.
    if (state.range (0) >= 1)
    {
        column.addGraph (GraphKind::spectrum);
        column.addGraph (GraphKind::spectrogram);
    }
    if (state.range (0) >= 2)
    {
        processor.openFFTWindow();
        processor.openSpectrogramWindow();
    }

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
    state.counters["processCpuPercent"] = percent;
    if (auto* tile = column.findTile (GraphKind::spectrum))
        if (auto* spectrum = dynamic_cast<HostedSpectrum*> (tile->getContent()))
        {
            state.counters["pairsAnalysed"] = (double) spectrum->getPairsReceived();
            state.counters["spectrumTileArea"] = spectrum->isShowing() ? (double) (spectrum->getWidth() * spectrum->getHeight()) : 0.0;
        }
    if (auto* tile = column.findTile (GraphKind::spectrogram))
        if (auto* spectrogram = dynamic_cast<HostedSpectrogram*> (tile->getContent()))
        {
            state.counters["spectrogramPairs"] = (double) spectrogram->getPairsReceived();
            state.counters["spectrogramTileArea"] = spectrogram->isShowing() ? (double) (spectrogram->getWidth() * spectrogram->getHeight()) : 0.0;
        }
    processor.closeFFTWindow();
    processor.closeSpectrogramWindow();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    column.removeFromDesktop();
}
BENCHMARK (spectrumTileProcessCpu)->Arg (0)->Arg (1)->Arg (2)->Iterations (1)->Unit (benchmark::kMillisecond);
