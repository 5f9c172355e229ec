#pragma once

#include "ui/displays/stereo/PolarLevelComponent.h"
#include "ui/displays/stereo/SharedStereoContainerBase.h"

/** The "Polar Level" graph with its meters, as SharedStereoContainerBase lays them out. */
class SharedPolarLevelContainer : public SharedStereoContainerBase
{
public:
    static constexpr int timerIntervalMs = 33;

    SharedPolarLevelContainer (juce::AudioProcessorValueTreeState& state, bool withBackground);

    /** The host switches the display on while it shows it. */
    void setDisplayActive (bool shouldBeActive);

    PolarLevelComponent& getDisplay() noexcept { return display; }

private:
    void pushDisplaySample (float left, float right) noexcept override;
    bool displayRepaintsItself() const override;

    PolarLevelComponent display;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPolarLevelContainer)
};
