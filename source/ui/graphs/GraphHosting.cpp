/*
 * Connects a graph kind to what hosting it needs: the component that shows it, its window, its
 * locale texts and the source of its samples. To feed a graph, feedHostedGraph looks up the kind's
 * row in a static table, turns the row's feed into a FIFO inside DisplayRings and lets the graph
 * pull pairs through the reader slot for its role. restartHostedGraphFeed takes the same route to
 * restart the reading. A kind that a lookup does not cover gives null, an empty string or no
 * action, so callers have to allow for that.
 */
#include "ui/graphs/GraphHosting.h"

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/displays/spectrogram/HostedSpectrogram.h"
#include "ui/displays/spectrum/HostedSpectrum.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPlaceholder.h"
#include "ui/graphs/HostedStereoGraph.h"
#include "ui/meters/LoudnessMeterContainer.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/waveform/HostedWaveformGraph.h"

namespace
{
using R = DisplayRings::Readers;
// The last three columns are reader slots, from which readerFor picks one by role. Spectrum and
// spectrogram read the same FIFO, so they are given different slots; the two polar kinds can use
// the same slots because their FIFOs differ. A kind with no row here, such as mobile, is never
// fed.
const GraphHostingRow rows[] = {
    { GraphKind::vectorscope, GraphFeed::vectorscope, R::vectorscopeTile, R::vectorscopeInspector, R::window },
    { GraphKind::polarSample, GraphFeed::polarSample, R::polarTile, R::polarInspector, R::window },
    { GraphKind::polarLevel, GraphFeed::polarLevel, R::polarTile, R::polarInspector, R::window },
    { GraphKind::spectrum, GraphFeed::spectrum, R::spectrumTile, R::spectrumInspector, R::window },
    { GraphKind::spectrogram, GraphFeed::spectrum, R::spectrogramTile, R::spectrogramInspector, R::spectrogramWindow },
    { GraphKind::waveform, GraphFeed::none, 2, 0, 1 }, // reader slots of the waveform display
    { GraphKind::metering, GraphFeed::none, 0, 0, 0 },
    { GraphKind::loudness, GraphFeed::none, 0, 0, 0 },
};

/** A landed panel that runs its own timer while showing: nothing to switch or feed. */
class HostedPanel : public HostedGraph
{
public:
    HostedPanel (GraphKind kind, std::unique_ptr<juce::Component> panel)
        : HostedGraph (kind)
    {
        setContainer (std::move (panel));
    }
};

// Null means that the kind has no locale key; graphKindTitle answers for mobile before it asks
// here.
const char* titleKey (GraphKind kind)
{
    switch (kind)
    {
        case GraphKind::vectorscope:
            return "graphpanel_title_vectorscope";
        case GraphKind::polarSample:
            return "graphpanel_title_polar_sample";
        case GraphKind::polarLevel:
            return "graphpanel_title_polar_level";
        case GraphKind::spectrum:
            return "graphpanel_title_spectrum";
        case GraphKind::spectrogram:
            return "graphpanel_title_spectrogram";
        case GraphKind::waveform:
            return "graphpanel_title_waveform";
        case GraphKind::metering:
            return "graphpanel_title_metering";
        case GraphKind::loudness:
            return "graphpanel_title_loudness";
        case GraphKind::mobile:
        default:
            return nullptr;
    }
}
// Mobile has no key here either, and graphWindowTooltip turns the null into an empty string.
const char* tooltipKey (GraphKind kind)
{
    switch (kind)
    {
        case GraphKind::vectorscope:
            return "tooltip_window_vectorscope";
        case GraphKind::polarSample:
            return "tooltip_window_polar_sample";
        case GraphKind::polarLevel:
            return "tooltip_window_polar_level";
        case GraphKind::spectrum:
            return "tooltip_window_spectrum";
        case GraphKind::spectrogram:
            return "tooltip_window_spectrogram";
        case GraphKind::waveform:
            return "tooltip_window_waveform";
        case GraphKind::metering:
            return "tooltip_window_metering";
        case GraphKind::loudness:
            return "tooltip_window_loudness";
        case GraphKind::mobile:
        default:
            return nullptr;
    }
}
} // namespace

// The result points into the static table, so it stays valid for the whole run and is not the
// caller's to free. It is null for a kind without a row.
const GraphHostingRow* findGraphHostingRow (GraphKind kind)
{
    for (const auto& row : rows)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// The result points at a member of rings and is valid only as long as rings is. Null is a normal
// answer: waveform, metering and loudness have no feed to pull from.
StereoPairFifo* getGraphFeed (DisplayRings& rings, GraphFeed feed)
{
    switch (feed)
    {
        case GraphFeed::vectorscope:
            return &rings.vectorscopeFifo;
        case GraphFeed::spectrum:
            return &rings.spectrumFifo;
        case GraphFeed::polarSample:
            return &rings.polarSampleFifo;
        case GraphFeed::polarLevel:
            return &rings.polarLevelFifo;
        case GraphFeed::none:
        default:
            return nullptr;
    }
}

// The caller owns the result and must check it, since mobile gives an empty pointer. Metering and
// loudness are ordinary panels, so HostedPanel wraps them to give them the HostedGraph interface.
std::unique_ptr<HostedGraph> makeHostedGraph (GraphKind kind, YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters)
{
    switch (kind)
    {
        case GraphKind::waveform:
            return std::make_unique<HostedWaveformGraph> (processor, parameters);
        case GraphKind::metering:
            return std::make_unique<HostedPanel> (kind, std::make_unique<MeterContainerWithSliders> ("METERS", processor, parameters, nullptr, MeterPanelSource::window));
        case GraphKind::loudness:
            return std::make_unique<HostedPanel> (kind, std::make_unique<LoudnessMeterContainer> ("Loudness", processor, parameters, nullptr, LoudnessMeterContainer::Source::window, false));
        case GraphKind::spectrum:
            return std::make_unique<HostedSpectrum> (parameters);
        case GraphKind::spectrogram:
            return std::make_unique<HostedSpectrogram> (parameters);
        case GraphKind::vectorscope:
        case GraphKind::polarSample:
        case GraphKind::polarLevel:
            return HostedStereoGraph::create (kind, parameters);
        case GraphKind::mobile:
        default:
            return {};
    }
}

void openGraphWindowFor (GraphKind kind, YSRALimiterAudioProcessor& processor)
{
    switch (kind)
    {
        case GraphKind::vectorscope:
            processor.openVectorscopeWindow();
            break;
        case GraphKind::polarSample:
            processor.openPolarSampleWindow();
            break;
        case GraphKind::polarLevel:
            processor.openPolarLevelWindow();
            break;
        case GraphKind::spectrum:
            processor.openFFTWindow();
            break;
        case GraphKind::spectrogram:
            processor.openSpectrogramWindow();
            break;
        case GraphKind::waveform:
            processor.openWaveformWindow();
            break;
        case GraphKind::metering:
            processor.openMeteringWindow();
            break;
        case GraphKind::loudness:
            processor.openLoudnessMeterWindow();
            break;
        case GraphKind::mobile:
        default:
            break;
    }
}

juce::String graphKindTitle (GraphKind kind)
{
    // A fixed word in all languages, as titleKey has no key for this kind.
    if (kind == GraphKind::mobile)
        return "MOBILE";
    const auto* key = titleKey (kind);
    return key != nullptr ? LocaleManager::getInstance().getText (key) : juce::String();
}

juce::String graphWindowTooltip (GraphKind kind)
{
    const auto* key = tooltipKey (kind);
    return key != nullptr ? LocaleManager::getInstance().getText (key) : juce::String();
}

int feedHostedGraph (HostedGraph& graph, DisplayRings& rings, double sampleRate, GraphReaderRole role, int maxPairs)
{
    // A rate of zero or less leaves the graph's earlier rate in place. A valid one is set before
    // the pull, so the graph knows it when the new pairs arrive.
    if (sampleRate > 0.0)
        graph.setSampleRate (sampleRate);

    const auto* row = findGraphHostingRow (graph.getKind());
    auto* feed = row != nullptr ? getGraphFeed (rings, row->feed) : nullptr;
    // Returns what pullPairs reports, or 0 when the kind has no row or no feed; a 0 is therefore
    // not an error.
    return feed != nullptr ? graph.pullPairs (*feed, row->readerFor (role), maxPairs) : 0;
}

void restartHostedGraphFeed (HostedGraph& graph, DisplayRings& rings, GraphReaderRole role)
{
    const auto* row = findGraphHostingRow (graph.getKind());
    // There are three outcomes. A kind with a feed restarts its reader on that FIFO; a kind with a
    // row but GraphFeed::none, such as waveform, gets its slot number through restartOwnReaders; a
    // kind without a row is left alone. The second test is needed because feed is null in both of
    // the last two cases.
    if (auto* feed = row != nullptr ? getGraphFeed (rings, row->feed) : nullptr)
        graph.restartFeed (*feed, row->readerFor (role));
    else if (row != nullptr)
        graph.restartOwnReaders (row->readerFor (role));
}
