#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/WaveformContainer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
/** The editor's waveform panel on a processor at `rate`, its rings written as the feed does. */
struct PanelBench
{
    std::unique_ptr<YSRALimiterAudioProcessor> processor = std::make_unique<YSRALimiterAudioProcessor>();
    juce::Component parent;
    std::unique_ptr<WaveformContainer> panel;
    uint64_t next = 1;

    explicit PanelBench (double rate)
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        processor->getDisplayRings().allocate();
        processor->setRateAndBufferSizeDetails (rate, 512);
        panel = std::make_unique<WaveformContainer> (processor->getParameters(), *processor);
        parent.setBounds (0, 0, 1000, 320);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (parent.getLocalBounds());
    }

    void write (int count)
    {
        auto& rings = processor->getDisplayRings();
        for (int i = 0; i < count; ++i, ++next)
        {
            const auto x = 0.3f + 0.25f * std::sin ((float) next * 0.0003f) + ((next / 5000) % 11 == 0 ? 0.4f : 0.0f);
            rings.waveformFifo.push (WaveformRecord { x, -x, x * 0.7f, -x * 0.7f, x > 0.5f ? 0.7f : 1.0f, 1.0f, next });
            DspStateRecord s;
            s.adaptiveDriveOffsetDb = 3.0f * x;
            rings.dspStateFifo.push (s, 1.0f, next);
        }
    }
};
} // namespace

/** One 4 ms intake tick at 96 kHz: 384 records of each ring into columns, the peak table and
    the timeline. */
static void waveformPanelIntakeTick96k (benchmark::State& state)
{
    PanelBench b (96000.0);
    for (int i = 0; i < 200; ++i) // some history first
    {
        b.write (8192);
        b.panel->tick();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        b.write (384);
        state.ResumeTiming();
        b.panel->tick();
    }
}
BENCHMARK (waveformPanelIntakeTick96k)->Unit (benchmark::kMicrosecond);

/** One repaint of the panel at 1000 x 320 with a 60 s window at 48 kHz, the timeline expanded
    (argument 1) or not (0); every frame first takes one more column, as a running view does. */
static void waveformPanelRepaint60sWindow (benchmark::State& state)
{
    PanelBench b (48000.0);
    if (state.range (0) != 0)
        b.panel->switchWaveformOn();
    for (int i = 0; i < 20; ++i)
        b.panel->getToolbar().onZoomOut(); // to the 60 s limit
    for (int i = 0; i < 3200; ++i) // over 60 s of columns
    {
        b.write (1024);
        if (i % 8 == 0)
            b.panel->tick();
    }
    b.panel->tick();
    juce::Image frame (juce::Image::ARGB, 1000, 320, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        b.write (1024);
        b.panel->tick();
        state.ResumeTiming();
        juce::Graphics g (frame);
        b.panel->paintEntireComponent (g, false);
    }
}
BENCHMARK (waveformPanelRepaint60sWindow)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond); // timeline expanded, and not
