#pragma once

#include "ui/displays/stereo/PolarSampleComponent.h"
#include "ui/displays/stereo/SharedStereoContainerBase.h"

#include <functional>

/** The "Polar Sample" graph with its meters, as SharedStereoContainerBase lays them out; its
    timer repaints at most once per 16 ms of wall-clock time. */
class SharedPolarSampleContainer : public SharedStereoContainerBase
{
public:
    static constexpr int timerIntervalMs = 16;

    SharedPolarSampleContainer (juce::AudioProcessorValueTreeState& state, bool withBackground);

    /** The host switches the display on while it shows it. */
    void setDisplayActive (bool shouldBeActive);

    void paint (juce::Graphics&) override;

    PolarSampleComponent& getDisplay() noexcept { return display; }

    /** One tick of the timer, as it runs. */
    void timerCallback() override;

    /** The wall clock the repaint limit reads, in milliseconds; tests may replace it. */
    std::function<juce::int64()> clock = []
    { return juce::Time::currentTimeMillis(); };
    juce::int64 getLastRepaintMs() const noexcept { return lastRepaintMs; }

private:
    void pushDisplaySample (float left, float right) noexcept override;
    bool displayRepaintsItself() const override;

    PolarSampleComponent display;
    juce::int64 lastRepaintMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPolarSampleContainer)
};
