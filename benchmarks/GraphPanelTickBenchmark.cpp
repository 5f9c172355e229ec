#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/graphs/GraphPanel.h"

#include <benchmark/benchmark.h>

// One 16 ms feed tick of a graph column holding all eight graphs, each fed tile taking its
// full 2048 pairs (128 kHz audio, or a timer that fell behind). Under 2 ms.
static void graphPanelTickEightTiles (benchmark::State& state)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = std::make_unique<YSRALimiterAudioProcessor>();
    processor->prepareToPlay (192000.0, 512);
    auto& rings = processor->getDisplayRings();
    rings.allocate();
    auto panel = std::make_unique<GraphPanel> (processor->getParameters(), *processor, juce::String(), GraphLayout::PanelMode::full);
    panel->setSize (1600, 1000);
    for (int k = 0; k < 8; ++k)
        panel->hostGraphTile ((GraphKind) k);

    StereoPairFifo* feeds[] = { &rings.vectorscopeFifo, &rings.spectrumFifo, &rings.polarSampleFifo, &rings.polarLevelFifo };
    float phase = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (auto* feed : feeds)
            for (int i = 0; i < maxPairsPerTick; ++i)
            {
                phase += 0.031f;
                feed->push (0.5f * std::sin (phase), 0.4f * std::cos (phase * 1.3f));
            }
        state.ResumeTiming();
        panel->tickTiles();
    }
    // Every fed tile took all it was given: nothing is left on any tile reader.
    state.counters["pairsLeft"] = (double) (rings.vectorscopeFifo.getNumReady (DisplayRings::Readers::vectorscopeTile)
                                            + rings.spectrumFifo.getNumReady (DisplayRings::Readers::spectrumTile)
                                            + rings.spectrumFifo.getNumReady (DisplayRings::Readers::spectrogramTile)
                                            + rings.polarSampleFifo.getNumReady (DisplayRings::Readers::polarTile)
                                            + rings.polarLevelFifo.getNumReady (DisplayRings::Readers::polarTile));
    panel.reset();
}
BENCHMARK (graphPanelTickEightTiles)->Unit (benchmark::kMicrosecond);
