#include "ui/displays/stereo/SharedPolarLevelContainer.h"

#include "ui/displays/stereo/StereoColours.h"
#include "ui/foundation/ShowingWatcher.h"

SharedPolarLevelContainer::SharedPolarLevelContainer (juce::AudioProcessorValueTreeState& parameterState, bool background)
    : state (parameterState)
    , withBackground (background)
{
    addAndMakeVisible (display);
    addAndMakeVisible (polarity);
    addAndMakeVisible (balance);
    addAndMakeVisible (title);

    title.setText ("Polar Level", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, StereoColours::textPrimary);

    // The meters tick exactly while the container is on screen.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        { showingChanged (showing); });
    showingChanged (isShowing());
}

SharedPolarLevelContainer::~SharedPolarLevelContainer()
{
    stopTimer();
    showingWatcher.reset();
}

void SharedPolarLevelContainer::showingChanged (bool showing)
{
    if (showing)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

void SharedPolarLevelContainer::pushSample (float left, float right) noexcept
{
    display.pushSample (left, right);
    polarity.pushSample (left, right);
    balance.pushSample (left, right);
}

void SharedPolarLevelContainer::setDisplayActive (bool shouldBeActive)
{
    display.setActive (shouldBeActive);
}

void SharedPolarLevelContainer::timerCallback()
{
    polarity.tick();
    balance.tick();
    repaintMoving();
}

void SharedPolarLevelContainer::repaintMoving()
{
    // Only what moves: the title is still, and a display with a repaint timer of its own
    // repaints itself (painting the whole block twice a frame cost the editor a quarter core).
    polarity.repaint();
    balance.repaint();
    if (! display.isRepaintTimerRunning())
        display.repaint();
}

void SharedPolarLevelContainer::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmax (0, juce::jmin ((w - 48) / 2, h - 72));
    const auto x0 = (w - (2 * s + 48)) / 2, y0 = (h - (s + 72)) / 2;
    title.setBounds (x0, y0, 2 * s, 20);
    display.setBounds (x0, y0 + 28, 2 * s, s);
    polarity.setBounds (x0 + 2 * s + 8, y0 + 28, 40, s);
    balance.setBounds (x0, y0 + 28 + s + 8, 2 * s, 36);
}

void SharedPolarLevelContainer::refreshTheme()
{
    title.setColour (juce::Label::textColourId, StereoColours::textPrimary);
    repaint();
}
