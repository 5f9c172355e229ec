#pragma once

#include "ui/displays/stereo/PolarityLineDisplay.h"
#include "ui/displays/stereo/StereoBalanceDisplay.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ShowingWatcher;

/** What the stereo graphs share as tiles and windows show them: a title, the display, a
    correlation strip to its right and a balance strip below it, laid out as one centred block.
    pushSample is the one entry of the host's pair feed for all three; the timer ticks the meters
    and repaints exactly while the container is showing (a hidden column or a minimised window
    costs nothing). Message thread. */
class SharedStereoContainerBase : public juce::Component,
                                  private juce::Timer,
                                  public Theme::ThemeRefreshable
{
public:
    ~SharedStereoContainerBase() override;

    /** One drained pair for the display and both meters. */
    void pushSample (float left, float right) noexcept;

    void resized() override;
    void refreshTheme() override;

    SharedMetering::PolarityLineDisplay& getPolarityDisplay() noexcept { return polarity; }
    SharedMetering::StereoBalanceDisplay& getBalanceDisplay() noexcept { return balance; }
    juce::Label& getTitleLabel() noexcept { return title; }
    bool isTickTimerRunning() const noexcept { return isTimerRunning(); }

    /** One tick of the timer, as it runs. */
    void timerCallback() override;

protected:
    /** displayWidthFactor: the display is this many strip heights wide. */
    SharedStereoContainerBase (juce::AudioProcessorValueTreeState& state, bool withBackground,
        const juce::String& titleText, int timerIntervalMs, int displayWidthFactor);

    /** The derived class adds its display once it is built; it goes beneath the strips and title. */
    void addDisplay (juce::Component& displayToAdd);

    void tickMeters();
    void repaintMoving();

    virtual void pushDisplaySample (float left, float right) noexcept = 0;
    /** Whether the display repaints on a timer of its own. */
    virtual bool displayRepaintsItself() const = 0;

    juce::AudioProcessorValueTreeState& state;
    const bool withBackground;

private:
    void showingChanged (bool showing);

    const int timerIntervalMs;
    const int displayWidthFactor;
    juce::Component* display = nullptr;
    SharedMetering::PolarityLineDisplay polarity;
    SharedMetering::StereoBalanceDisplay balance;
    juce::Label title;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedStereoContainerBase)
};
