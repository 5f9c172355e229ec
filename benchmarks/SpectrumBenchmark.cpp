#include "analysis/SpectrumAnalysis.h"
#include "ui/displays/spectrum/FFTComponent.h"
#include "ui/foundation/LocaleManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> noiseBlock (int frames)
{
    std::vector<float> v ((size_t) frames);
    juce::Random random (7);
    for (auto& s : v)
        s = random.nextFloat() * 0.5f - 0.25f;
    return v;
}
} // namespace

// The analysis of 16 ms of stereo audio (one tile tick) at each size: must stay under 1 ms at
// 48 kHz and under 4 ms at 192 kHz. Arguments: order, rate.
static void spectrumAnalysisPer16ms (benchmark::State& state)
{
    const auto order = (int) state.range (0);
    const auto rate = (double) state.range (1);
    SpectrumAnalysis analysis;
    analysis.setFftOrder (order, 2);
    analysis.setSampleRate (rate);
    const auto frames = (int) std::lround (rate * 0.016);
    const auto left = noiseBlock (frames), right = noiseBlock (frames + 3);

    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
            analysis.pushSample (left[(size_t) i], right[(size_t) i + 3]);
        benchmark::DoNotOptimize (analysis.getLevels (3)[100]);
    }
    state.counters["fftw"] = RealFft::usesFftw() ? 1.0 : 0.0;
}
BENCHMARK (spectrumAnalysisPer16ms)
    ->ArgsProduct ({ { 10, 11, 12, 13, 14 }, { 48000, 192000 } })
    ->Unit (benchmark::kMicrosecond);

// One repaint of the analyser with mid and sides on (its default) and a full spectrum, at a
// tile's, the window's first and a large window's size: under 4 ms. Arguments: width, height.
static void spectrumRepaint (benchmark::State& state)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    FFTComponent fft;
    fft.setSize ((int) state.range (0), (int) state.range (1));
    const auto samples = noiseBlock (48000);
    for (int i = 0; i < 47000; ++i)
        fft.pushSample (samples[(size_t) i], samples[(size_t) i + 1000]);
    juce::Image target (juce::Image::ARGB, fft.getWidth(), fft.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        fft.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (100, 100));
    }
}
BENCHMARK (spectrumRepaint)->Args ({ 340, 250 })->Args ({ 532, 400 })->Args ({ 900, 560 })->Unit (benchmark::kMicrosecond);
