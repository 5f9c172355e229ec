#include "ui/waveform/TimelineEvidenceComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** What a 60 s analysis at 192 kHz leaves in a snapshot (11250 points), or a whole history. */
EvidenceSnapshot evidenceOf (int points)
{
    EvidenceSnapshot s;
    for (int i = 0; i < points; ++i)
        for (int c = 0; c < EvidenceSnapshot::columnCount; ++c)
            s.columns[c].push_back (c >= 8 ? std::sin ((float) i * 0.01f + (float) c) : 1.0f + 6.0f * (float) i / (float) points);
    return s;
}

/** A shown evidence view repainted as the overlay under it is on every host tick, its
    snapshot unchanged. */
void repaintShownEvidence (benchmark::State& state)
{
    TimelineEvidenceComponent view;
    view.setBounds (0, 0, 921, 500);
    view.setSnapshot (evidenceOf ((int) state.range (0)));
    juce::Image target (juce::Image::ARGB, 921, 500, true);
    {
        juce::Graphics g (target);
        view.paintEntireComponent (g, true);
    }
    for (auto _ : state)
    {
        juce::Graphics g (target);
        view.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (repaintShownEvidence)->Arg (11250)->Arg (240000)->Unit (benchmark::kMillisecond);
