#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace YSRAWindowing
{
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

    The window reports back through two callbacks the processor installs: one sets the window's
    button parameter, the other asks the processor to close (and delete) the window. The loudness
    and metering windows show their meter panels; the other kinds' displays come with their
    graph panels, until then those windows are empty.
    Message thread only. */
class YSRAMeterWindow : public juce::DocumentWindow
{
public:
    YSRAMeterWindow (YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
        const WindowSizing& sizing);
    ~YSRAMeterWindow() override;

    /** Sets a button parameter (id, on); empty until the processor sets it. */
    std::function<void (const juce::String&, bool)> setWindowButtonParameter;
    /** Asks the owner to close the window; empty until the processor sets it. */
    std::function<void()> onCloseRequested;

    void closeButtonPressed() override;

    const WindowSizing& getSizing() const noexcept { return sizing; }

protected:
    YSRALimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;

private:
    void applyWindowSize();

    const WindowSizing sizing;
    juce::ComponentBoundsConstrainer constrainer;
    // A detached graph keeps the display rings fed while the editor is closed.
    YSRALimiterAudioProcessor::DisplayConsumer displayConsumer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (YSRAMeterWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YSRAMeterWindow)
};

#define KORVANE_DECLARE_GRAPH_WINDOW(ClassName)                                                      \
    class ClassName : public YSRAMeterWindow                                                         \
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
std::unique_ptr<MeteringWindow> makeMeteringWindow (YSRALimiterAudioProcessor& processor);
} // namespace YSRAWindowing
