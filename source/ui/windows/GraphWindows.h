#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/graphs/layout/GraphLayout.h"
#include "ui/windows/YSRAMeterWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class EventDrivenTooltip;
class HostedGraph;
class ShowingWatcher;

namespace YSRAWindowing
{
class StandaloneGraphWindowHost;

/** Title, sizes and limits of one detached graph window. */
struct WindowSizing
{
    const char* title;
    int baseWidth, baseHeight;
    int finalWidth, finalHeight;
    int minWidth = 0, minHeight = 80;
    int maxWidth = 0, maxHeight = 0; // 0: no maximum
    double fixedAspect = 0.0; // 0: free
    const char* titleKey = nullptr; // locale key of the title, when it is translated
};

/** A graph shown in a window of its own, owned by the processor.

    The content is the kind's graph from the graph panel's hosting table, in a host that dresses
    it like an editor tile (the metering window shows its panel bare). Windows with a live feed
    drain it every 33 ms while visible, through their own reader slot, so a tile of the same
    kind loses nothing; a newly shown window drops the stale backlog. The window counts as a
    display consumer (the rings are written) only while it is showing.

    It reports back through two callbacks the processor installs: one sets the window's button
    parameter, the other asks the processor to close (and delete) the window. Both are called
    through copies, since either may end with the window closed. Message thread only. */
class GraphWindow : public YSRAMeterWindow,
                    private juce::Timer
{
public:
    ~GraphWindow() override;

    /** Sets a button parameter (id, on); empty until the processor sets it. */
    std::function<void (const juce::String&, bool)> setWindowButtonParameter;
    /** Asks the owner to close the window; empty until the processor sets it. */
    std::function<void()> onCloseRequested;

    /** Posts the close request; it runs on a later turn, and not at all once the window is gone. */
    void closeButtonPressed() override;
    void visibilityChanged() override;
    void resized() override;

    const WindowSizing& getSizing() const noexcept { return sizing; }
    GraphKind getKind() const noexcept { return kind; }
    const char* getButtonParameterId() const noexcept { return buttonParameterId; }

    /** The hosted graph (the window's display container), never null after construction. */
    HostedGraph* getGraph() const noexcept { return graph != nullptr ? graph.get() : meteringContent; }
    /** The host, or null for the metering window, whose panel is its bare content. */
    StandaloneGraphWindowHost* getHost() const noexcept { return host.get(); }
    bool hasFeedTimer() const noexcept { return isTimerRunning(); }
    bool holdsDisplayConsumer() const noexcept { return displayConsumer.has_value(); }
    /** Pairs the last feed tick took. */
    int getLastPairsTaken() const noexcept { return lastPairsTaken; }

    /** One feed tick as the timer runs it: drains only while the window is visible. */
    void tick();
    void drainFeed() override;

    static constexpr int feedIntervalMs = 33;

protected:
    GraphWindow (YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
        const WindowSizing& sizing, GraphKind kind, const char* buttonParameterId);

    void createContent() override;
    void prepareContent() override {}
    void applyWindowSize() override;
    juce::Colour getWindowBackgroundColour() override;

    YSRALimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;

private:
    void timerCallback() override { tick(); }
    void showingChanged (bool showing);
    bool hasFeed() const noexcept;

    const WindowSizing sizing;
    const GraphKind kind;
    const char* const buttonParameterId;
    std::unique_ptr<HostedGraph> graph; // owned here, except the metering window's (its content)
    HostedGraph* meteringContent = nullptr;
    std::unique_ptr<StandaloneGraphWindowHost> host;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<EventDrivenTooltip> tooltip;
    std::optional<YSRALimiterAudioProcessor::DisplayConsumer> displayConsumer;
    std::unique_ptr<ShowingWatcher> showingWatcher;
    int lastPairsTaken = 0;
    bool constructed = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GraphWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphWindow)
};

#define KORVANE_DECLARE_GRAPH_WINDOW(ClassName)                                                      \
    class ClassName : public GraphWindow                                                             \
    {                                                                                                \
    public:                                                                                          \
        ClassName (YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& state); \
        static const WindowSizing sizing;                                                            \
    };

KORVANE_DECLARE_GRAPH_WINDOW (SpectrogramWindow)
KORVANE_DECLARE_GRAPH_WINDOW (PolarSampleWindow)
KORVANE_DECLARE_GRAPH_WINDOW (VectorscopeWindow)
KORVANE_DECLARE_GRAPH_WINDOW (PolarLevelWindow)
KORVANE_DECLARE_GRAPH_WINDOW (LoudnessMeterWindow)
KORVANE_DECLARE_GRAPH_WINDOW (WaveformWindow)
KORVANE_DECLARE_GRAPH_WINDOW (FFTWindow)
KORVANE_DECLARE_GRAPH_WINDOW (MeteringWindow)

#undef KORVANE_DECLARE_GRAPH_WINDOW

/** Creates the metering window, titled "Metering". */
std::unique_ptr<MeteringWindow> makeMeteringWindow (juce::AudioProcessorValueTreeState& state, YSRALimiterAudioProcessor& processor);
} // namespace YSRAWindowing
