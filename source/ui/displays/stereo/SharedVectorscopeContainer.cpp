/*
 * Feeds the stereo pairs handed to the container into its vectorscope, passes the on/off switch on
 * to it, and reports the display as repainting itself exactly while its repaint timer runs.
 */
#include "ui/displays/stereo/SharedVectorscopeContainer.h"

SharedVectorscopeContainer::SharedVectorscopeContainer (juce::AudioProcessorValueTreeState& parameterState, bool background)
    : SharedStereoContainerBase (parameterState, background, "Lissajous", timerIntervalMs, 1)
{
    addDisplay (display);
}

void SharedVectorscopeContainer::pushDisplaySample (float left, float right) noexcept
{
    display.pushSample (left, right);
}

bool SharedVectorscopeContainer::displayRepaintsItself() const
{
    return display.isRepaintTimerRunning();
}

void SharedVectorscopeContainer::setDisplayActive (bool shouldBeActive)
{
    display.setActive (shouldBeActive);
}
