#include "ui/theme/backgrounds/AtmosphericBackground.h"
#include "ui/theme/backgrounds/BackgroundStyleBase.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

#include <benchmark/benchmark.h>

// One animation frame of each background style at the editor's default size, as its 100 ms
// tick draws it: the phase moves on by one tick per frame (so the grain's cached images are
// rebuilt as often as they are when running, and the picture styles blit their cached scene).
static void backgroundFrame (benchmark::State& state)
{
    const auto index = (int) state.range (0);
    auto style = DynamicBackgroundContainer::makeBackgroundStyle (index, true);
    style->setBounds (0, 0, 960, 780);
    juce::Image target (juce::Image::ARGB, 960, 780, true);

    auto minutes = 0.37f;
    const auto setPhase = [&style] (float m)
    {
        if (auto* base = dynamic_cast<BackgroundStyleBase*> (style.get()))
            base->setStoredAnimationTime (m);
        else if (auto* orbs = dynamic_cast<AtmosphericBackground*> (style.get()))
            orbs->setStoredAnimationTime (m);
    };

    {
        // The picture styles render their scene once per size: not part of a frame.
        juce::Graphics g (target);
        style->paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        minutes += 0.1f / 60.0f;
        setPhase (minutes);
        juce::Graphics g (target);
        style->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel (style->getName().isNotEmpty() ? style->getName().toStdString() : typeid (*style).name());
}
BENCHMARK (backgroundFrame)->DenseRange (0, DynamicBackgroundContainer::numStyles - 1)->Unit (benchmark::kMillisecond);
