#pragma once

#include "ui/displays/stereo/PolarSampleComponent.h"
#include "ui/displays/stereo/PolarityLineDisplay.h"
#include "ui/displays/stereo/StereoBalanceDisplay.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ShowingWatcher;

/** The "Polar Sample" graph as tiles and windows show it: a title, the display, a correlation strip
    to its right and a balance strip below it, laid out as one centred block. pushSample is the
    one entry of the host's pair feed for all three; the 16 ms timer ticks the meters and
    repaints exactly while the container is showing (a hidden column or a minimised window
    costs nothing). Message thread. */
class SharedPolarSampleContainer : public juce::Component,
               private juce::Timer,
               public Theme::ThemeRefreshable
{
public:
    static constexpr int timerIntervalMs = 16;

    SharedPolarSampleContainer (juce::AudioProcessorValueTreeState& state, bool withBackground);
    ~SharedPolarSampleContainer() override;

    /** One drained pair for the display and both meters. */
    void pushSample (float left, float right) noexcept;

    /** The host switches the display on while it shows it. */
    void setDisplayActive (bool shouldBeActive);

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;

    PolarSampleComponent& getDisplay() noexcept { return display; }
    SharedMetering::PolarityLineDisplay& getPolarityDisplay() noexcept { return polarity; }
    SharedMetering::StereoBalanceDisplay& getBalanceDisplay() noexcept { return balance; }
    juce::Label& getTitleLabel() noexcept { return title; }
    bool isTickTimerRunning() const noexcept { return isTimerRunning(); }

    /** One tick of the timer, as it runs. */
    void timerCallback() override;

private:
    void showingChanged (bool showing);
    void repaintMoving();

    juce::AudioProcessorValueTreeState& state;
    const bool withBackground;
    PolarSampleComponent display;
    SharedMetering::PolarityLineDisplay polarity;
    SharedMetering::StereoBalanceDisplay balance;
    juce::Label title;
    std::unique_ptr<ShowingWatcher> showingWatcher;
    juce::int64 lastRepaintMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPolarSampleContainer)
};
