#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/ThemeSeedStore.h"

#include <benchmark/benchmark.h>

// A seed change rebuilds the palette and every slot of the colour table; it must stay far
// below one 60 Hz frame (16 ms). Alternating a dark and a bright theme forces a full rebuild
// (dark pass, bright pass and ramps) on every other iteration.
static void themeTableRebuild (benchmark::State& state)
{
    auto& manager = Theme::ThemeManager::getInstance();
    const Theme::ThemeSeeds themes[] = { Theme::makeFactoryThemeSeeds (6), Theme::makeFactoryThemeSeeds (9) };
    size_t next = 0;

    for (auto _ : state)
    {
        manager.setSeeds (themes[next]);
        next ^= 1;
        benchmark::DoNotOptimize (Theme::Colours::textPrimary.getARGB());
    }

    manager.setSeeds (Theme::ThemeSeeds {});
    state.counters["rebuilds_per_16ms"] = benchmark::Counter (0.016 * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (themeTableRebuild)->Unit (benchmark::kMicrosecond);

// The whole apply path without any registered editor: two snapshots, the rebuild and the remap.
static void themeApplyWithoutComponents (benchmark::State& state)
{
    const Theme::ThemeSeeds themes[] = { Theme::makeFactoryThemeSeeds (2), Theme::makeFactoryThemeSeeds (7) };
    size_t next = 0;

    for (auto _ : state)
    {
        Theme::applyThemeSeeds ({}, themes[next], nullptr);
        next ^= 1;
    }

    Theme::applyThemeSeeds ({}, Theme::ThemeSeeds {}, nullptr);
}
BENCHMARK (themeApplyWithoutComponents)->Unit (benchmark::kMicrosecond);
