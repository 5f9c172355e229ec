#include "BareProcessor.h"
#include "ui/waveform/WaveformAdaptTimelineOverlay.h"
#include "ui/waveform/WaveformViewCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** The parameters the timeline reads, on a processor of its own. */
struct TimelineTree
{
    BareProcessor owner;
    juce::AudioProcessorValueTreeState tree { owner, nullptr, "Parameters", makeLayout() };

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "inputLevelingEnabled", 1 }, "leveling", true));
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "adaptGrEngagementEvals", 1 }, "evals", 1, 16, 2));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "adaptMaxDriveDb", 1 }, "max", 0.0f, 24.0f, 12.0f));
        return layout;
    }
};

DspStateRecord recordAt (int i, int total)
{
    DspStateRecord r;
    const auto t = (float) i / (float) total;
    r.adaptiveDriveOffsetDb = 9.0f * t;
    r.stateCode = t < 0.5f ? 0.0f : 1.0f;
    r.sampleIndex = (uint64_t) i;
    r.snapshotFlag4 = 1;
    for (int lane = 0; lane < 6; ++lane)
    {
        r.snapshotValues[lane] = 8.0f * t + (float) lane * 0.3f;
        r.snapshotValues[6 + lane] = std::sin (t * 300.0f + (float) lane);
    }
    r.eventFlags = (i / 20000) % 2;
    return r;
}

/** An expanded overlay with 60 s of history at 48 kHz (2813 points) and a full 60 s window.
    Each frame first takes one more history point (1024 records), as a running view does, so
    the moving plot is drawn anew every time; what stays the same between frames may be kept. */
void paintExpanded (benchmark::State& state, int height, bool advanced)
{
    TimelineTree t;
    WaveformAdaptTimelineOverlay overlay (t.tree, {});
    overlay.setBounds (0, 0, 1000, height);
    constexpr int total = 48000 * 60;
    for (int i = 0; i < total; ++i)
        overlay.pushDspState (true, recordAt (i, total));
    overlay.expandTimeline();
    if (advanced)
        overlay.toggleAdvanced();
    overlay.setTransportView (60.0, false, 0.0);
    juce::Image target (juce::Image::ARGB, 1000, height, true);
    std::vector<DspStateRecord> frames;
    for (int i = 0; i < 64 * 1024; ++i)
        frames.push_back (recordAt (i, total));
    size_t next = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 1024; ++i, next = (next + 1) % frames.size())
            overlay.pushDspState (true, frames[next]);
        juce::Graphics g (target);
        overlay.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (target.getPixelAt (500, height / 2));
    }
}
} // namespace

// One second of 96 kHz records into the timeline (94 history points). Well under 2 ms.
static void timelinePushOneSecondAt96k (benchmark::State& state)
{
    TimelineTree t;
    WaveformAdaptTimelineOverlay overlay (t.tree, {});
    overlay.setBounds (0, 0, 1000, 720);
    std::vector<DspStateRecord> records;
    for (int i = 0; i < 96000; ++i)
        records.push_back (recordAt (i, 96000));
    for (auto _ : state)
        for (const auto& r : records)
            overlay.pushDspState (true, r);
}
BENCHMARK (timelinePushOneSecondAt96k)->Unit (benchmark::kMillisecond);

// The same second in the batches a 4 ms intake tick hands over (384 records).
static void timelinePushOneSecondAt96kBatched (benchmark::State& state)
{
    TimelineTree t;
    WaveformAdaptTimelineOverlay overlay (t.tree, {});
    overlay.setBounds (0, 0, 1000, 720);
    std::vector<DspStateRecord> records;
    for (int i = 0; i < 96000; ++i)
        records.push_back (recordAt (i, 96000));
    for (auto _ : state)
        for (int i = 0; i < (int) records.size();)
            i += overlay.pushDspStates (records.data() + i, std::min (384, (int) records.size() - i));
}
BENCHMARK (timelinePushOneSecondAt96kBatched)->Unit (benchmark::kMillisecond);

namespace
{
/** One second of 96 kHz records read from the two rings by a view's intake, in ticks of 384
    records, into its column history and (with `withTimeline`) its timeline overlay. The rings
    are filled with the timer stopped: that is the audio thread's work. */
void intakeOneSecondAt96k (benchmark::State& state, bool withTimeline)
{
    TimelineTree t;
    WaveformAdaptTimelineOverlay overlay (t.tree, {});
    overlay.setBounds (0, 0, 1000, 720);
    auto waveform = std::make_unique<WaveformFifo>();
    auto states = std::make_unique<DspStateFifo>();
    WaveformViewCore core (WaveformColumnHistory::Levels::clampedToPlot, false);
    core.setSources (waveform.get(), 0, states.get(), 0, [] { return 0.0; });
    core.attach (nullptr, nullptr, withTimeline ? &overlay : nullptr);
    core.setSampleRate (96000.0);

    std::vector<DspStateRecord> records;
    for (int i = 0; i < 96000; ++i)
        records.push_back (recordAt (i, 96000));
    uint64_t next = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 96000; ++i, ++next)
        {
            const auto level = 0.5f * std::sin ((float) next * 0.01f);
            waveform->push (WaveformRecord { level, -level, 0.8f * level, -0.8f * level, 0.9f, 0.95f, next });
            auto r = records[(size_t) i];
            r.sampleIndex = next;
            states->push (r);
        }
        state.ResumeTiming();
        for (int taken = 0; taken < 96000;)
        {
            const auto n = core.drain ({ 384, 1.0e9 });
            if (n == 0)
                break;
            taken += n;
        }
    }
    if (core.getIntake()->getLapCount() + core.getIntake()->getResyncCount() != 0)
        state.SkipWithError ("the intake lost step");
}
} // namespace

// The real path. What the timeline adds over the same intake without it should stay well under 2 ms.
static void timelineIntakeOneSecondAt96k (benchmark::State& state)
{
    intakeOneSecondAt96k (state, true);
}
BENCHMARK (timelineIntakeOneSecondAt96k)->Unit (benchmark::kMillisecond);

static void timelineIntakeOneSecondAt96kWithoutTimeline (benchmark::State& state)
{
    intakeOneSecondAt96k (state, false);
}
BENCHMARK (timelineIntakeOneSecondAt96kWithoutTimeline)->Unit (benchmark::kMillisecond);

// Plot 921 x 273 (basic) and 921 x 153 (advanced) at 1000 x 720. Each well under 2 ms.
static void timelinePaintBasic (benchmark::State& state)
{
    paintExpanded (state, 720, false);
}
BENCHMARK (timelinePaintBasic)->Unit (benchmark::kMillisecond);

static void timelinePaintAdvanced (benchmark::State& state)
{
    paintExpanded (state, 720, true);
}
BENCHMARK (timelinePaintAdvanced)->Unit (benchmark::kMillisecond);

// At 1000 x 320 the advanced strip leaves no graph: only the strip is painted.
static void timelinePaintAdvancedNoGraph (benchmark::State& state)
{
    paintExpanded (state, 320, true);
}
BENCHMARK (timelinePaintAdvancedNoGraph)->Unit (benchmark::kMillisecond);
