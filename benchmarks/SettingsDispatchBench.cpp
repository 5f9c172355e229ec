// Cost of the settings paths that run on the audio thread: one parameter change through the
// dispatch (a core id, and a curve-handler id that also checks for a curve refit) and one
// field-by-field copy of the record.
#include "engine/ParameterUpdateManager.h"

#include <benchmark/benchmark.h>

namespace
{
void dispatchCoreId (benchmark::State& state)
{
    ParameterUpdateManager m;
    const juce::String id ("threshold");
    float v = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (m.handleParameterChange (id, v));
        v = v < -10.0f ? 0.0f : v - 0.5f;
    }
}
BENCHMARK (dispatchCoreId);

void dispatchCurveHandlerId (benchmark::State& state)
{
    ParameterUpdateManager m;
    const juce::String id ("driveReductionScale");
    float v = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (m.handleParameterChange (id, v));
        v = v > 1.0f ? 0.0f : v + 0.25f;
    }
}
BENCHMARK (dispatchCurveHandlerId);

void copySettings (benchmark::State& state)
{
    EngineSettings live, local;
    for (auto _ : state)
    {
        live.copyTo (local);
        benchmark::DoNotOptimize (local.threshold.load());
    }
}
BENCHMARK (copySettings);
} // namespace
