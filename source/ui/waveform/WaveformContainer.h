#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/theme/ThemeRefreshable.h"
#include "ui/waveform/WaveformAdaptTimelineOverlay.h"
#include "ui/waveform/WaveformPeakTableComponent.h"
#include "ui/waveform/WaveformPlotPainter.h"
#include "ui/waveform/WaveformTransportToolbar.h"
#include "ui/waveform/WaveformViewControls.h"
#include "ui/waveform/WaveformViewCore.h"
#include "ui/waveform/WaveformYAxis.h"

#include <atomic>
#include <memory>

/** The waveform panel of the editor's input route: the input, output and gain-reduction
    history over a dB grid with its trace switches, power toggle, y-axis zoom, transport
    toolbar, peak table, peak markers and the adaptive timeline overlay. It reads waveform
    reader 2 and state reader 0 of the processor's rings on a 4 ms timer while showing, keeps
    levels as measured (silence at -100 dB) and draws its backdrop and plot frame from a cached
    image. Message thread.
*/
class WaveformContainer : public RoundedPanelBase,
                          private juce::Timer,
                          private juce::HighResolutionTimer,
                          private juce::Button::Listener,
                          private juce::Slider::Listener,
                          public Theme::ThemeRefreshable,
                          public LocaleListener
{
public:
    static constexpr int waveformReader = 2, stateReader = 0;

    WaveformContainer (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~WaveformContainer() override;

    /** The input route opens: power on and the timeline expanded. */
    void switchWaveformOn();
    /** The input route closes: only the timeline collapses; the transport stays. */
    void resetTransport();

    void setYRange (float sliderValue);
    /** One 4 ms tick (the timer's; tests drive it by hand). */
    void tick();
    /** Columns per second of the processor's current rate (48000 when unknown). */
    double getColumnsPerSecond() const;

    bool areTimersRunning() const noexcept { return juce::Timer::isTimerRunning(); }
    const WaveformViewCore& getCore() const noexcept { return core; }
    WaveformAdaptTimelineOverlay& getOverlay() noexcept { return *overlay; }
    WaveformTransportToolbar& getToolbar() noexcept { return *controls->transportToolbar; }
    WaveformPeakTableComponent& getPeakTable() noexcept { return *peakTable; }
    HorizontalButton& getInputButton() noexcept { return *controls->inputButton; }
    HorizontalButton& getOutputButton() noexcept { return *controls->outputButton; }
    HorizontalButton& getGainReductionButton() noexcept { return *controls->gainReductionButton; }
    ToggleIconButtonComponent& getPowerToggle() noexcept { return *controls->waveformOnToggle; }
    WaveformYAxis::InteractionZone& getYAxisZone() noexcept { return *controls->yAxisZone; }
    const WaveformPlotPainter& getPainter() const noexcept { return painter; }
    /** How often the cached backdrop was drawn (tests). */
    int getBackdropBuilds() const noexcept { return backdropBuilds; }

    void resized() override;
    /** The card lies in the cached backdrop, so a frame starts with one blit instead of two. */
    void paint (juce::Graphics&) override;
    void paintContent (juce::Graphics&) override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    void timerCallback() override { tick(); }
    void hiResTimerCallback() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void showingChanged (bool showing);
    void clearHistory();
    bool isPowerOn() const;
    int currentBackgroundStyle() const;
    void rebuildBackdrop (int pixelWidth, int pixelHeight, float scale, int style);
    void paintBackdrop (juce::Graphics&, int style);
    void paintPlotFrame (juce::Graphics&);

    WaveformViewCore core { WaveformColumnHistory::Levels::unclamped, true };
    WaveformPlotPainter painter;
    juce::AudioProcessorValueTreeState& parameterTree;
    YSRALimiterAudioProcessor& processor;

    std::unique_ptr<WaveformViewControls> controls;
    std::unique_ptr<WaveformAdaptTimelineOverlay> overlay;
    std::unique_ptr<WaveformPeakTableComponent> peakTable;
    double overlayRate = 0.0;

    juce::Image backgroundImage;
    bool backgroundStale = true;
    float cachedFloorDb = std::numeric_limits<float>::quiet_NaN();
    int cachedBackgroundStyle = -1;
    float cachedScale = 1.0f;
    int backdropBuilds = 0;
    bool drawingBackdrop = false;

    std::atomic<bool> visibleForRepaint { false };
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformContainer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformContainer)
};
