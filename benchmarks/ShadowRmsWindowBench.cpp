// Cost per frame of the shadows' RMS level window alone, as the processor runs three of them
// (300 ms at 48 kHz each) in 512-frame blocks. "s_per_frame" is seconds per frame and window.
// form: 0 the plain vectors, 1 AVX2, 2 AVX-512 (each falls back where the processor lacks it).
#include "engine/adaptive/ShadowRmsWindow.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{
void shadowRmsWindows (benchmark::State& state)
{
    constexpr int blockFrames = 512;
    const auto form = (int) state.range (0);
    ShadowRmsWindow::useWideVectors (form > 0);
    ShadowRmsWindow::useAvx512 (form > 1);

    std::array<ShadowRmsWindow, 3> windows;
    for (auto& w : windows)
        w.prepare (48000.0);
    std::vector<float> channels[4];
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    for (auto& c : channels)
        for (int i = 0; i < blockFrames; ++i)
            c.push_back (d (rng));

    for (auto _ : state)
    {
        for (auto& w : windows)
            w.pushBlock (channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data(), blockFrames);
        benchmark::DoNotOptimize (windows[2].sumOfSquares (3));
    }
    state.counters["s_per_frame"] = benchmark::Counter ((double) blockFrames * (double) windows.size(),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ShadowRmsWindow::useWideVectors (true);
    ShadowRmsWindow::useAvx512 (true);
}
} // namespace

BENCHMARK (shadowRmsWindows)->ArgName ("form")->Arg (0)->Arg (1)->Arg (2);
