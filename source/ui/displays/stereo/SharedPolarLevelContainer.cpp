/*
 * Fits a PolarLevelComponent into SharedStereoContainerBase, which hands it the pairs and lays it
 * out twice as wide as high.
 */
#include "ui/displays/stereo/SharedPolarLevelContainer.h"

SharedPolarLevelContainer::SharedPolarLevelContainer (juce::AudioProcessorValueTreeState& parameterState, bool background)
    : SharedStereoContainerBase (parameterState, background, "Polar Level", timerIntervalMs, 2)
{
    // Not passed to the base constructor, because the member is built only after that has run.
    addDisplay (display);
}

void SharedPolarLevelContainer::pushDisplaySample (float left, float right) noexcept
{
    display.pushSample (left, right);
}

bool SharedPolarLevelContainer::displayRepaintsItself() const
{
    return display.isRepaintTimerRunning();
}

void SharedPolarLevelContainer::setDisplayActive (bool shouldBeActive)
{
    display.setActive (shouldBeActive);
}
