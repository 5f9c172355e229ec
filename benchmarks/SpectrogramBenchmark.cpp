#include "ui/displays/spectrogram/SpectrogramComponent.h"
#include "ui/foundation/LocaleManager.h"

#include <benchmark/benchmark.h>

#include <cmath>

// One repaint of the spectrogram with a full history and 360 slices, at a tile's, the window's
// first and a large window's size, in True 3D (argument 1) and Classic (0): under 8 ms.
// Arguments: width, height, projection.
static void spectrogramRepaint (benchmark::State& state)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    SpectrogramComponent s;
    s.setSize ((int) state.range (0), (int) state.range (1));
    s.setProjection3D (state.range (2) != 0);
    s.setSlices (360);
    juce::Random random (3);
    for (int i = 0; i < 768 * 400; ++i)
    {
        const auto t = (double) i / 48000.0;
        const auto v = 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (200.0 + 20.0 * t * 60.0) * t)
                       + 0.05f * (random.nextFloat() - 0.5f);
        s.pushSample (v, v * 0.7f);
    }
    juce::Image target (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        s.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (100, 100));
    }
}
BENCHMARK (spectrogramRepaint)
    ->Args ({ 340, 250, 1 })
    ->Args ({ 532, 400, 1 })
    ->Args ({ 900, 560, 1 })
    ->Args ({ 340, 250, 0 })
    ->Args ({ 532, 400, 0 })
    ->Args ({ 900, 560, 0 })
    ->Unit (benchmark::kMicrosecond);
