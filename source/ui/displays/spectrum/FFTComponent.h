#pragma once

#include "analysis/SpectrumAnalysis.h"
#include "ui/displays/common/CachedPixelLayer.h"
#include "ui/displays/spectrum/ArrowOnlyComboBoxLookAndFeel.h"
#include "ui/displays/spectrum/FftLayoutMetrics.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/HorizontalButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class MessageThreadPoll;
class ShowingWatcher;

/** The live spectrum analyser: stereo pairs in, the switched-on channels (stereo, L, R, mid,
    sides) drawn as filled curves on a 20 Hz to 20 kHz log axis over a dB range chosen in its
    range box.

    Hosts switch it on while they show it (setActive) and hand it every drained pair
    (pushSample) together with the processor's rate (setSampleRate). Its repaint timer runs
    exactly while it is active and showing. Message thread, except parameterChanged, which any
    thread may call: there it only stores atomics that the message thread applies.
*/
class FFTComponent : public juce::Component,
                     private juce::Timer,
                     private juce::Button::Listener,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public LocaleListener
{
public:
    FFTComponent();
    ~FFTComponent() override;

    /** Binds the channel buttons and range box to their parameters and applies the stored
        averaging, attack and release, following later changes of those three. Once. */
    void attachToParameters (juce::AudioProcessorValueTreeState& parameters);

    /** A changed value clears the levels; the repaint timer runs while active and showing, at
        16 ms after every call with true. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** One pair; dropped while inactive. */
    void pushSample (float left, float right) noexcept;

    /** The pairs that follow do not join the frame gathered so far (the feed jumped). */
    void restartFrame() noexcept { analysis.restartFrame(); }

    /** The rate of the pairs; the frequency axis follows it. */
    void setSampleRate (double sampleRate);

    /** A new size (orders 10 to 14) and window; the same order changes nothing. A larger size
        repaints at 41 ms (4096) or 83 ms (8192, 16384) until the next setActive (true). */
    void setFftOrder (int order, int windowType);
    void setWindowType (int windowType);

    /** Option indexes of "fft_averaging", "fft_attack", "fft_release"; others change nothing. */
    void setAveragingChoice (int index);
    void setAttackChoice (int index);
    void setReleaseChoice (int index);

    static float averagingSeconds (int index) noexcept; // below 0 outside the list
    static float attackSeconds (int index) noexcept;
    static float releaseSeconds (int index) noexcept;

    const SpectrumAnalysis& getAnalysis() const noexcept { return analysis; }
    float getDbFloor() const noexcept { return dbFloor; }
    /** The repaint timer's interval, 0 while it is stopped. */
    int getRepaintIntervalMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }
    FftLayoutMetrics getLayoutMetrics() const { return FftLayoutMetrics::forSize (getWidth(), getHeight()); }

    HorizontalButton& getChannelButton (int channel) noexcept { return *buttons[(size_t) channel]; }
    juce::ComboBox& getRangeBox() noexcept { return rangeBox; }
    juce::Label& getTitleLabel() noexcept { return title; }
    /** How many times the cached grid and frame were drawn: for tests and benchmarks. */
    int getLayerBuildCount() const noexcept { return background.getBuildCount(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Any thread: "fft_averaging", "fft_attack" and "fft_release" (value = option index). */
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void localeChanged() override;

    /** The repaint tick: repaints when what it shows changed since the last paint. */
    void timerCallback() override;

private:
    void buttonClicked (juce::Button*) override;

    void updateTimer();
    void showingChanged (bool showing);
    void applyPendingSettings();
    void setupChannelButton (int channel);
    void applyRangeSelection();
    juce::uint32 layerKey() const;
    void paintBackgroundLayer (juce::Graphics&, const FftLayoutMetrics&, int width, int height) const;
    void paintOverlayLayer (juce::Graphics&, const FftLayoutMetrics&, int width, int height) const;
    void paintChannel (juce::Graphics&, int channel, juce::Rectangle<float> plot, float weight) const;

    SpectrumAnalysis analysis;
    bool active = true;
    long long paintedFrames = -1; // the analysed frame count a paint last showed
    int intervalMs = 16;
    float dbFloor = -100.0f;

    std::array<std::unique_ptr<HorizontalButton>, SpectrumAnalysis::numChannels> buttons;
    ArrowOnlyComboBoxLookAndFeel rangeLookAndFeel;
    juce::ComboBox rangeBox;
    juce::Label title;
    CachedPixelLayer background, overlay;

    juce::AudioProcessorValueTreeState* parameters = nullptr;
    std::array<std::unique_ptr<ParameterBinding>, 6> attachments;

    // Settings changed on another thread (host automation): stored here, applied on the
    // message thread.
    const juce::Thread::ThreadID messageThreadId;
    std::array<std::atomic<int>, 3> pendingChoice {};
    std::atomic<unsigned> pendingMask { 0 };
    std::unique_ptr<MessageThreadPoll> settingsPoll;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTComponent)
};
