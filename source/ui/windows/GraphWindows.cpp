#include "ui/windows/GraphWindows.h"

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/meters/LoudnessMeterContainer.h"
#include "ui/meters/MeterContainerWithSliders.h"

namespace YSRAWindowing
{
YSRAMeterWindow::YSRAMeterWindow (YSRALimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& s,
    const WindowSizing& windowSizing)
    : juce::DocumentWindow (windowSizing.title, juce::Colours::black, juce::DocumentWindow::closeButton)
    , processor (p)
    , state (s)
    , sizing (windowSizing)
    , displayConsumer (p)
{
    // Some windows are titled in the user's language, read once.
    if (sizing.titleKey != nullptr)
        setName (LocaleManager::getInstance().getText (sizing.titleKey));

    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setSize (sizing.baseWidth, sizing.baseHeight);
    applyWindowSize();
}

YSRAMeterWindow::~YSRAMeterWindow() = default;

void YSRAMeterWindow::applyWindowSize()
{
    constrainer.setMinimumSize (sizing.minWidth, sizing.minHeight);
    if (sizing.maxWidth > 0 && sizing.maxHeight > 0)
        constrainer.setMaximumSize (juce::jmax (sizing.maxWidth, sizing.minWidth), juce::jmax (sizing.maxHeight, sizing.minHeight));
    if (sizing.fixedAspect > 0.0)
        constrainer.setFixedAspectRatio (sizing.fixedAspect);
    setConstrainer (&constrainer);

    centreWithSize (sizing.finalWidth, sizing.finalHeight);
}

void YSRAMeterWindow::closeButtonPressed()
{
    // The owner deletes the window, so the request must not run inside this window's own
    // event handler: post it, and drop it if the window is gone by then.
    juce::WeakReference<YSRAMeterWindow> weakThis (this);
    juce::MessageManager::callAsync ([weakThis]
        {
        if (auto* window = weakThis.get())
            if (window->onCloseRequested)
                window->onCloseRequested(); });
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

#define KORVANE_DEFINE_GRAPH_WINDOW(ClassName)                                                 \
    ClassName::ClassName (YSRALimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& s) \
        : YSRAMeterWindow (p, s, sizing)                                                       \
    {                                                                                          \
    }

KORVANE_DEFINE_GRAPH_WINDOW (SpectrogramWindow)
KORVANE_DEFINE_GRAPH_WINDOW (PolarSampleWindow)
KORVANE_DEFINE_GRAPH_WINDOW (VectorscopeWindow)
KORVANE_DEFINE_GRAPH_WINDOW (PolarLevelWindow)
KORVANE_DEFINE_GRAPH_WINDOW (WaveformWindow)
KORVANE_DEFINE_GRAPH_WINDOW (FFTWindow)

#undef KORVANE_DEFINE_GRAPH_WINDOW

LoudnessMeterWindow::LoudnessMeterWindow (YSRALimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& s)
    : YSRAMeterWindow (p, s, sizing)
{
    setContentOwned (new LoudnessMeterContainer ("Loudness", p, s, nullptr, LoudnessMeterContainer::Source::window, false), false);
}

MeteringWindow::MeteringWindow (YSRALimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& s)
    : YSRAMeterWindow (p, s, sizing)
{
    setContentOwned (new MeterContainerWithSliders ("METERS", p, s, nullptr, MeterContainerWithSliders::Source::window), false);
}

std::unique_ptr<MeteringWindow> makeMeteringWindow (YSRALimiterAudioProcessor& processor)
{
    return std::make_unique<MeteringWindow> (processor, processor.getParameters());
}
} // namespace YSRAWindowing
