#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/graphs/layout/StoredGraphLayouts.h"

#include <benchmark/benchmark.h>

#include <string>

// Loading a project whose stored graph layout is a long run of characters the state's XML must
// escape ('<' is written as "&lt;"), as a damaged or hostile project may hold. Argument: the
// number of such characters in each of the two stored layouts.
static void stateLoadWithEscapedLayout (benchmark::State& state)
{
    juce::MemoryBlock block;
    {
        YSRALimiterAudioProcessor source;
        const juce::String text (std::string ((size_t) state.range (0), '<'));
        storeGraphLayoutInState (source.getParameters(), GraphLayout::PanelMode::full, text);
        storeGraphLayoutInState (source.getParameters(), GraphLayout::PanelMode::split, text);
        source.getStateInformation (block);
    }
    YSRALimiterAudioProcessor processor;
    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());
    state.counters["blockBytes"] = (double) block.getSize();
}
BENCHMARK (stateLoadWithEscapedLayout)->Arg (1024)->Arg (16 * 1024)->Arg (64 * 1024)->Arg (256 * 1024)->Iterations (1)->Unit (benchmark::kMillisecond);
