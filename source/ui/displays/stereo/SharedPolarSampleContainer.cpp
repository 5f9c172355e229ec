#include "ui/displays/stereo/SharedPolarSampleContainer.h"

SharedPolarSampleContainer::SharedPolarSampleContainer (juce::AudioProcessorValueTreeState& parameterState, bool background)
    : SharedStereoContainerBase (parameterState, background, "Polar Sample", timerIntervalMs, 2)
{
    addDisplay (display);
    display.attachParameters (state, "polar_sample_3d");
}

void SharedPolarSampleContainer::pushDisplaySample (float left, float right) noexcept
{
    display.pushSample (left, right, -1.0f);
}

bool SharedPolarSampleContainer::displayRepaintsItself() const
{
    return display.isTickTimerRunning();
}

void SharedPolarSampleContainer::setDisplayActive (bool shouldBeActive)
{
    display.setActive (shouldBeActive);
}

void SharedPolarSampleContainer::timerCallback()
{
    tickMeters();
    // At most one repaint per 16 ms of wall-clock time, even when the timer fires early. A clock
    // set back counts as time gone by: waiting for it to pass the old time froze the meters.
    const auto now = clock();
    if (isVisible() && (now - lastRepaintMs >= 16 || now < lastRepaintMs))
    {
        repaintMoving();
        lastRepaintMs = now;
    }
}

void SharedPolarSampleContainer::paint (juce::Graphics& g)
{
    if (withBackground)
        g.fillAll (juce::Colour (0x40000000u));
}
