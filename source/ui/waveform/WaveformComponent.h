#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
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

/** The scrolling level history of a waveform graph tile and of the detached waveform window:
    it drains the processor's two display rings on its own 4 ms timer, folds every 1024 samples
    into a column (levels clamped to the plot) and draws the last 0.5 to 60 seconds with its
    trace switches, power toggle, y-axis zoom, transport toolbar, peak table and the adaptive
    timeline overlay. Its timers run only while it is active and showing.

    Message thread; setActive and setSampleRate may come from any thread (they are posted).
*/
class WaveformComponent : public juce::Component,
                          private juce::Timer,
                          private juce::HighResolutionTimer,
                          private juce::Button::Listener,
                          private juce::Slider::Listener,
                          public Theme::ThemeRefreshable,
                          public LocaleListener
{
public:
    WaveformComponent();
    ~WaveformComponent() override;

    /** Readers by slot: 0 → waveform 0 and state 2, 2 (a graph tile) → waveform 3 and state 3
        (the editor panel reads waveform reader 2), any other → waveform 1 and state 1. The
        rings' backlog is skipped. */
    void setSources (YSRALimiterAudioProcessor* processor, int readerSlot);
    /** Creates the timeline overlay once the tree and the state ring are known. */
    void ensureOverlayComponents();
    void setParameterTree (juce::AudioProcessorValueTreeState& tree);

    /** False stops the timers; true skips both rings' backlog and starts them again (while
        showing). Any thread. */
    void setActive (bool shouldBeActive);
    /** Any thread; 0 or less counts as 48000 for the columns per second. */
    void setSampleRate (double rate);
    void setYRange (float sliderValue);
    /** Drops what waits in both rings and the half-built column. */
    void skipBacklog() { core.skipBacklog(); }

    /** One 4 ms tick (the timer's; tests drive it by hand). */
    void tick();

    bool isActive() const noexcept { return active.load(); }
    bool areTimersRunning() const noexcept { return juce::Timer::isTimerRunning(); }
    int getReaderSlot() const noexcept { return readerSlot; }
    const WaveformViewCore& getCore() const noexcept { return core; }
    float getFloorDb() const noexcept { return core.getFloorDb(); }
    WaveformTransportToolbar& getToolbar() noexcept { return *controls->transportToolbar; }
    WaveformPeakTableComponent& getPeakTable() noexcept { return *peakTable; }
    WaveformAdaptTimelineOverlay* getOverlay() noexcept { return overlay.get(); }
    HorizontalButton& getInputButton() noexcept { return *controls->inputButton; }
    HorizontalButton& getOutputButton() noexcept { return *controls->outputButton; }
    HorizontalButton& getGainReductionButton() noexcept { return *controls->gainReductionButton; }
    ToggleIconButtonComponent& getPowerToggle() noexcept { return *controls->waveformOnToggle; }
    juce::Slider& getYRangeSlider() noexcept { return *controls->yRangeSlider; }
    WaveformYAxis::InteractionZone& getYAxisZone() noexcept { return *controls->yAxisZone; }
    const WaveformPlotPainter& getPainter() const noexcept { return painter; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

private:
    void timerCallback() override { tick(); }
    void hiResTimerCallback() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void updateTimers();
    void applyActive (bool shouldBeActive);
    void applySampleRate (double rate);
    void clearHistory();
    bool isPowerOn() const;

    WaveformViewCore core { WaveformColumnHistory::Levels::clampedToPlot, false };
    WaveformPlotPainter painter;
    std::atomic<bool> active { true };
    std::atomic<bool> visibleForRepaint { false };
    double sampleRate = 44100.0;
    int readerSlot = 1;
    YSRALimiterAudioProcessor* processor = nullptr;
    WaveformFifo* waveformFifo = nullptr;
    DspStateFifo* dspStateFifo = nullptr;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    ZazEzaLookAndFeel lookAndFeel;

    std::unique_ptr<WaveformAdaptTimelineOverlay> overlay;
    std::unique_ptr<WaveformPeakTableComponent> peakTable;
    std::unique_ptr<WaveformViewControls> controls;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveformComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformComponent)
};
