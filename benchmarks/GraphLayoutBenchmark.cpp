#include "ui/graphs/layout/TileSolver.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
GraphLayout eightGraphs()
{
    GraphLayout layout;
    for (int k = 0; k < 8; ++k)
        layout.graphs.push_back ({ (GraphKind) k, GraphRegion::hero, false, false, 1.0f + (float) k / 4.0f, 0 });
    return layout;
}
} // namespace

// The layout pass of a panel with all eight graphs at a large editor size. Well under 1 ms.
static void tileSolverEightGraphs (benchmark::State& state)
{
    const auto layout = eightGraphs();
    for (auto _ : state)
        benchmark::DoNotOptimize (chooseTileLayout (layout, { 0, 0, 2560, 1440 }, TileLayoutFlags::panelLayout));
}
BENCHMARK (tileSolverEightGraphs);

// One step of a divider drag: store the position and lay the panel out again. Well under 1 ms.
static void tileSolverDividerDragStep (benchmark::State& state)
{
    auto layout = eightGraphs();
    int px = 200;
    for (auto _ : state)
    {
        layout.setDividerPx (MacroLayoutId::heroColumnBands, DividerId::columnWidth, px);
        px = px >= 900 ? 200 : px + 7;
        benchmark::DoNotOptimize (solveTileLayout (layout, MacroLayoutId::heroColumnBands, { 0, 0, 2560, 1440 }, TileLayoutFlags::panelLayout));
    }
}
BENCHMARK (tileSolverDividerDragStep);

// Hostile stored texts: 1 MB in one tag, and 250,000 tags. Each read under 50 ms.
static void graphLayoutReadHostile (benchmark::State& state)
{
    std::string text = "<GraphLayout>";
    if (state.range (0) == 0)
    {
        text += "<Graph kind=\"spectrum\" ";
        while (text.size() < 1024 * 1024)
            text += "x=\"y\" ";
        text += "/>";
    }
    else
    {
        for (int i = 0; i < 250000; ++i)
            text += "<Divider macro=\"stack\" id=\"bandHeight\" px=\"" + std::to_string (i) + "\"/>";
    }
    text += "</GraphLayout>";
    const juce::String asString (text);

    for (auto _ : state)
    {
        GraphLayout layout;
        benchmark::DoNotOptimize (graphLayoutFromXml (asString, layout));
    }
}
BENCHMARK (graphLayoutReadHostile)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
