#include "ui/windows/GraphWindows.h"

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/EventDrivenTooltip.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/graphs/GraphHosting.h"
#include "ui/windows/StandaloneGraphWindowHost.h"

namespace YSRAWindowing
{
namespace
{
    juce::String titleOf (const WindowSizing& sizing)
    {
        // Some windows are titled in the user's language, read once.
        return sizing.titleKey != nullptr ? LocaleManager::getInstance().getText (sizing.titleKey) : juce::String (sizing.title);
    }

    std::unique_ptr<juce::ComponentBoundsConstrainer> makeConstrainer (const WindowSizing& sizing)
    {
        auto c = std::make_unique<juce::ComponentBoundsConstrainer>();
        if (sizing.fixedAspect > 0.0)
            c->setFixedAspectRatio (sizing.fixedAspect);
        c->setMinimumSize (sizing.minWidth, sizing.minHeight);
        if (sizing.maxWidth > 0 && sizing.maxHeight > 0)
            c->setMaximumSize (juce::jmax (sizing.maxWidth, sizing.minWidth), juce::jmax (sizing.maxHeight, sizing.minHeight));
        return c;
    }
} // namespace

GraphWindow::GraphWindow (YSRALimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& s,
    const WindowSizing& windowSizing, GraphKind graphKind, const char* buttonId)
    : YSRAMeterWindow (titleOf (windowSizing), windowSizing.baseWidth, windowSizing.baseHeight)
    , processor (p)
    , state (s)
    , sizing (windowSizing)
    , kind (graphKind)
    , buttonParameterId (buttonId)
{
    createContent();
    prepareContent();
    applyWindowSize();

    if (kind == GraphKind::loudness)
    {
        tooltip = makeEventDrivenTooltip();
        tooltip->showDelayMs = 900;
        tooltip->attachTo (this);
    }

    constructed = true;
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        { showingChanged (showing); });
    refreshTheme();
}

GraphWindow::~GraphWindow()
{
    constructed = false;
    stopTimer();
    showingWatcher.reset();
    if (tooltip != nullptr)
        tooltip->detachFrom (this);
    clearContentComponent(); // deletes the metering window's own panel
    meteringContent = nullptr;
    onCloseRequested = nullptr;
    setWindowButtonParameter = nullptr;
    tooltip.reset();
    setConstrainer (nullptr);
    constrainer.reset();
    host.reset(); // lets go of the graph without deleting it
    graph.reset();
    displayConsumer.reset();
}

bool GraphWindow::hasFeed() const noexcept
{
    const auto* row = findGraphHostingRow (kind);
    return row != nullptr && row->feed != GraphFeed::none;
}

void GraphWindow::createContent()
{
    graph = makeHostedGraph (kind, processor, state);
    jassert (graph != nullptr);

    if (kind == GraphKind::metering)
    {
        // The panel is the window's own content, sized by the window.
        meteringContent = graph.release();
        setContentOwned (meteringContent, true);
        return;
    }

    host = std::make_unique<StandaloneGraphWindowHost> (state, graph.get());
    setContentNonOwned (host.get(), kind == GraphKind::loudness);
}

void GraphWindow::applyWindowSize()
{
    const auto w = sizing.finalWidth, h = sizing.finalHeight;
    switch (kind)
    {
        case GraphKind::polarSample:
        case GraphKind::vectorscope:
        case GraphKind::polarLevel:
            setResizable (true, true);
            setSize (w, h);
            centreWithSize (w, h);
            constrainer = makeConstrainer (sizing);
            setConstrainer (constrainer.get());
            break;
        case GraphKind::loudness:
            constrainer = makeConstrainer (sizing);
            setConstrainer (constrainer.get());
            setResizable (true, true);
            setSize (w, h);
            centreWithSize (getWidth(), getHeight());
            break;
        case GraphKind::metering:
            // Whatever size the panel asked for, the window ends at its table size.
            centreWithSize (w, h);
            setResizable (true, true);
            break;
        case GraphKind::spectrogram:
        case GraphKind::waveform:
        case GraphKind::spectrum:
        case GraphKind::mobile:
        default:
            setSize (w, h);
            constrainer = makeConstrainer (sizing);
            setConstrainer (constrainer.get());
            setResizable (true, true);
            centreWithSize (getWidth(), getHeight());
            break;
    }
}

juce::Colour GraphWindow::getWindowBackgroundColour()
{
    // Only the metering window follows the colour table; the others keep their first colour.
    return kind == GraphKind::metering ? windowBackgroundSlot().get() : YSRAMeterWindow::getWindowBackgroundColour();
}

void GraphWindow::resized()
{
    YSRAMeterWindow::resized();
}

void GraphWindow::closeButtonPressed()
{
    // The owner deletes the window, so the request must not run inside this window's own
    // event handler: post it, and drop it if the window is gone by then.
    juce::WeakReference<GraphWindow> weakThis (this);
    juce::MessageManager::callAsync ([weakThis]
        {
        if (auto* window = weakThis.get())
            if (auto request = window->onCloseRequested) // a copy: the call deletes the window
                request(); });
}

void GraphWindow::visibilityChanged()
{
    YSRAMeterWindow::visibilityChanged();
    if (! constructed)
        return;

    const auto visible = isVisible();
    showingChanged (isShowing());
    if (graph != nullptr || meteringContent != nullptr)
    {
        auto& g = graph != nullptr ? *graph : *meteringContent;
        g.setGraphActive (visible);
        // What waited while the window was hidden or closed is old audio.
        if (visible)
            restartHostedGraphFeed (g, processor.getDisplayRings(), GraphReaderRole::window);
    }

    if (! visible)
        if (auto setter = setWindowButtonParameter) // a copy: the popup may close this window
            setter (buttonParameterId, false);
}

void GraphWindow::showingChanged (bool showing)
{
    // A hidden window costs the audio thread nothing: the rings are written only for showing
    // windows (and the editor).
    if (showing && ! displayConsumer.has_value())
        displayConsumer.emplace (processor);
    else if (! showing)
        displayConsumer.reset();

    // Nor does it tick: the feed timer runs only while the window is on screen.
    if (showing && (hasFeed() || kind == GraphKind::waveform))
    {
        if (! isTimerRunning())
            startTimer (feedIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void GraphWindow::tick()
{
    if (isVisible())
        drainFeed();
}

void GraphWindow::drainFeed()
{
    auto* g = graph != nullptr ? graph.get() : meteringContent;
    if (g == nullptr)
        return;

    if (hasFeed())
        g->setGraphActive (true);
    // The rate the processor was prepared at; the host's own note of it as a fallback.
    const auto prepared = processor.getPreparedSampleRate();
    lastPairsTaken = feedHostedGraph (*g, processor.getDisplayRings(), prepared > 0.0 ? prepared : processor.getSampleRate(),
        GraphReaderRole::window, maxPairsPerWindowTick);
}

// The fixed aspect 1.33 is the single-precision value widened, as the layout expects.
constexpr double polarAspect = (double) 1.33f;

const WindowSizing SpectrogramWindow::sizing { "Spectrogram", 800, 500, 900, 560, 520, 340, 1800, 1200, 900.0 / 560.0, "spectrogram_title" };
const WindowSizing PolarSampleWindow::sizing { "Polar Sample", 532, 400, 800, 600, 0, 80, 0, 0, polarAspect };
const WindowSizing VectorscopeWindow::sizing { "Vectorscope", 800, 600, 800, 600, 0, 80, 0, 0, 0.0 };
const WindowSizing PolarLevelWindow::sizing { "Polar Level", 532, 400, 800, 600, 0, 80, 0, 0, polarAspect };
const WindowSizing LoudnessMeterWindow::sizing { "Loudness Meter", 555, 300, 580, 300, 580, 300, 750, 400, 0.0 };
const WindowSizing WaveformWindow::sizing { "Waveform", 600, 400, 800, 400, 400, 300, 1200, 800, 800.0 / 400.0 };
const WindowSizing FFTWindow::sizing { "FFTWindow", 390, 280, 532, 400, 320, 280, 1600, 1200, 532.0 / 400.0 };
const WindowSizing MeteringWindow::sizing { "Metering", 400, 350, 335, 370, 0, 0, 0, 0, 0.0 };

#define KORVANE_DEFINE_GRAPH_WINDOW(ClassName, Kind, Button)                                   \
    ClassName::ClassName (YSRALimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& s) \
        : GraphWindow (p, s, sizing, Kind, Button)                                             \
    {                                                                                          \
    }

KORVANE_DEFINE_GRAPH_WINDOW (SpectrogramWindow, GraphKind::spectrogram, "spectrogramButton")
KORVANE_DEFINE_GRAPH_WINDOW (PolarSampleWindow, GraphKind::polarSample, "polarSampleButton")
KORVANE_DEFINE_GRAPH_WINDOW (VectorscopeWindow, GraphKind::vectorscope, "lissajousButton")
KORVANE_DEFINE_GRAPH_WINDOW (PolarLevelWindow, GraphKind::polarLevel, "polarLevelButton")
KORVANE_DEFINE_GRAPH_WINDOW (LoudnessMeterWindow, GraphKind::loudness, "loudnessWindowButton")
KORVANE_DEFINE_GRAPH_WINDOW (WaveformWindow, GraphKind::waveform, "waveformGraphButton")
KORVANE_DEFINE_GRAPH_WINDOW (FFTWindow, GraphKind::spectrum, "spectrumButton")
KORVANE_DEFINE_GRAPH_WINDOW (MeteringWindow, GraphKind::metering, "meteringWindowButton")

#undef KORVANE_DEFINE_GRAPH_WINDOW

std::unique_ptr<MeteringWindow> makeMeteringWindow (juce::AudioProcessorValueTreeState& state, YSRALimiterAudioProcessor& processor)
{
    return std::make_unique<MeteringWindow> (processor, state);
}
} // namespace YSRAWindowing
