#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RotaryKnobContainer.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MessageThreadPoll;

/** The test column: TEST runs the processor's off-line test tone (a sine with one full-scale
    pulse) through the engine, then the panel shows each channel's output peak in dBFS and the
    processed waveforms around the pulse, zoomed and scrolled by two sliders. The stereo mode
    shows both channels or one; "reserveTestButton" and "reserveStereoMode" let a host press
    TEST and choose the mode.

    Message thread only, except parameterChanged and localeChanged, which hand their work to the
    message thread (from the audio thread without posting: a flag the panel's poll takes).
*/
class ReservePanel : public RoundedPanelBase,
                     public juce::Timer,
                     public juce::Slider::Listener,
                     public LocaleListener,
                     public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** One channel of a test result: the processed trace on a -1..+1 grid, a running RMS, a
        time grid from the window's left edge and, in the left view, peak and pulse markers.
        Shows the result's suggested range until a span or position is set, then a manual
        window of that span whose position is a fraction of the scrollable part (0 = the
        range's start, 1 = its end). Draws on a transparent background. Message thread. */
    class TestWaveformView : public juce::Component
    {
    public:
        TestWaveformView();

        void setResult (const TestToneResult& result);
        /** 0..1 of the scrollable part; turns the automatic view off. */
        void setViewPosition (float position);
        /** 0.01..1 of the range; turns the automatic view off. */
        void setSpan (float span);
        void setTexts (const juce::String& left, const juce::String& right, const juce::String& peak, const juce::String& pulse);
        void setShowsLeftChannel (bool showsLeft);

        bool showsLeftChannel() const noexcept { return showsLeft; }
        bool isAutoView() const noexcept { return autoView; }
        float getViewPosition() const noexcept { return position; }
        float getSpan() const noexcept { return span; }
        const std::vector<float>& getShownCapture() const noexcept { return showsLeft ? left : right; }

        /** The samples shown: first and last index (inclusive) and their count. */
        struct Window
        {
            int start = 0, end = -1, count = 1;
        };
        Window computeWindow() const;

        /** Where the plot lies; empty when the view is too small to draw. */
        juce::Rectangle<int> getPlotArea() const;
        /** The x of a marker at a sample index, clamped into the window. */
        int markerX (int index) const;
        /** The time grid's step in seconds for a window of that duration. */
        static double timeStepFor (double seconds);

        void paint (juce::Graphics&) override;

    private:
        void paintTrace (juce::Graphics&, const std::vector<float>&, Window, juce::Rectangle<int> plot, int middle, float scale) const;
        void paintRms (juce::Graphics&, const std::vector<float>&, Window, juce::Rectangle<int> plot, int middle, float scale) const;
        void paintMarker (juce::Graphics&, int index, juce::Colour, juce::uint8 lineAlpha, const juce::String& label, int labelWidth,
            juce::Rectangle<int> plot) const;

        std::vector<float> left, right;
        double sampleRate = 0.0;
        float leftPeak = 0.0f, rightPeak = 0.0f;
        int leftPeakIndex = -1, rightPeakIndex = -1;
        int viewStart = 0, viewEnd = -1, pulseIndex = -1;
        bool autoView = true;
        bool showsLeft = true;
        float position = 0.0f, span = 1.0f;
        juce::String leftCaption { "LEFT" }, rightCaption { "RIGHT" }, peakLabel { "PEAK" }, pulseLabel { "PULSE" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestWaveformView)
    };

    /** The thin sliders under and over the views: a 3 px track, an accent fill and a ringed
        thumb, dimmed while disabled. */
    class MiniSliderLnF : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
            float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    };

    ReservePanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~ReservePanel() override;

    /** Run by the close icon (the editor turns "nav6_button" off and closes the column). */
    std::function<void()> onCloseRequested;

    /** 0 both channels, 1 left only, 2 right only. */
    int getStereoMode() const noexcept { return stereoMode; }

    juce::Label& getLeftReadout() noexcept { return leftReadout; }
    juce::Label& getRightReadout() noexcept { return rightReadout; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return closeButton; }
    RotaryKnobContainer& getCarrierKnob() noexcept { return *carrierKnob; }
    HorizontalButton& getTestButton() noexcept { return *testButton; }
    HorizontalButton& getModeButton() noexcept { return *modeButton; }
    RoundedPanelBase& getLeftCard() noexcept { return *leftCard; }
    RoundedPanelBase& getRightCard() noexcept { return *rightCard; }
    TestWaveformView& getLeftView() noexcept { return *leftView; }
    TestWaveformView& getRightView() noexcept { return *rightView; }
    juce::Slider& getPositionSlider() noexcept { return *positionSlider; }
    juce::Slider& getSpanSlider() noexcept { return *spanSlider; }

    /** A channel's readout: the prefix, ": ", the peak in dB with one decimal (never below
        -100) and the unit. */
    static juce::String formatReadout (const juce::String& prefix, float peak, const juce::String& unit);

    void resized() override;
    void parentHierarchyChanged() override;
    /** Every 33 ms while a test runs: takes the result, or re-enables TEST after a run that
        ended without one. */
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void localeChanged() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

private:
    void startTest();
    void applyResult (const TestToneResult& result);
    void advanceStereoMode();
    void followStereoModeParameter();
    void onTestParameter (bool on);
    void takePendingParameterChanges();
    void post (std::function<void (ReservePanel&)> call);
    void refreshReadouts();
    void applyModeVisibility();

    juce::Label leftReadout, rightReadout;
    ToggleIconButtonComponent closeButton;
    std::unique_ptr<RotaryKnobContainer> carrierKnob;
    std::unique_ptr<HorizontalButton> testButton;
    std::unique_ptr<HorizontalButton> modeButton;
    std::unique_ptr<RoundedPanelBase> leftCard, rightCard;
    std::unique_ptr<TestWaveformView> leftView, rightView;
    std::unique_ptr<juce::Slider> positionSlider, spanSlider;
    float currentSpan = 1.0f;
    MiniSliderLnF miniSliderLookAndFeel;
    int stereoMode = 0;
    std::optional<std::pair<float, float>> shownPeaks; // the last result's, re-worded on a language change
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    ZazEzaLookAndFeel lookAndFeel;

    // Bit 0 "reserveTestButton" went on, bit 1 "reserveStereoMode" changed, from another thread.
    std::atomic<juce::uint32> pendingParameterChanges { 0 };
    std::unique_ptr<MessageThreadPoll> parameterChangePoll;
    juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReservePanel)
};
