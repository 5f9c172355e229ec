#include "../tests/support/ProcessCost.h"
#include "processor/YSRALimiterAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>

// What an idle instance costs a session: prepared, a few blocks of silence, its window closed
// and loudness metering off. Reports the resident memory it added (target: under 10 MB) and
// the wake-ups of the process's other threads per second while it idles (target: under 50).
// An instance made first stays alive meanwhile, so what is shared by every instance of the
// process is not counted; run the benchmark on its own (`--benchmark_filter=idleInstanceCost`),
// as memory freed by others before it would be reused without showing.
static void idleInstanceCost (benchmark::State& state)
{
    double addedMegabytes = 0.0, wakeUps = 0.0;
    const auto first = std::make_unique<YSRALimiterAudioProcessor>();
    for (auto _ : state)
    {
        const auto before = ProcessCost::residentBytes();
        auto p = std::make_unique<YSRALimiterAudioProcessor>();
        p->prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < 100; ++i)
        {
            block.clear();
            p->processBlock (block, midi);
        }
        addedMegabytes = (double) (ProcessCost::residentBytes() - before) / (1024.0 * 1024.0);

        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        // Both instances idle: what they cost together counts against the one measured.
        wakeUps = (double) ProcessCost::wakeUpsDuring (std::chrono::seconds (1));
        p.reset();
    }
    state.counters["addedResidentMB"] = addedMegabytes;
    state.counters["wakeUpsPerSecond"] = wakeUps;
}
BENCHMARK (idleInstanceCost)->Iterations (1)->Unit (benchmark::kMillisecond);
