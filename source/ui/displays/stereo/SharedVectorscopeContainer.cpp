#include "ui/displays/stereo/SharedVectorscopeContainer.h"

#include "ui/displays/stereo/StereoColours.h"
#include "ui/foundation/ShowingWatcher.h"

SharedVectorscopeContainer::SharedVectorscopeContainer (juce::AudioProcessorValueTreeState& parameterState, bool background)
    : state (parameterState)
    , withBackground (background)
{
    addAndMakeVisible (display);
    addAndMakeVisible (polarity);
    addAndMakeVisible (balance);
    addAndMakeVisible (title);

    title.setText ("Lissajous", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, StereoColours::textPrimary);

    // The meters tick exactly while the container is on screen.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        { showingChanged (showing); });
    showingChanged (isShowing());
}

SharedVectorscopeContainer::~SharedVectorscopeContainer()
{
    stopTimer();
    showingWatcher.reset();
}

void SharedVectorscopeContainer::showingChanged (bool showing)
{
    if (showing)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

void SharedVectorscopeContainer::pushSample (float left, float right) noexcept
{
    display.pushSample (left, right);
    polarity.pushSample (left, right);
    balance.pushSample (left, right);
}

void SharedVectorscopeContainer::setDisplayActive (bool shouldBeActive)
{
    display.setActive (shouldBeActive);
}

void SharedVectorscopeContainer::timerCallback()
{
    polarity.tick();
    balance.tick();
    repaintMoving();
}

void SharedVectorscopeContainer::repaintMoving()
{
    // Only what moves: the title is still, and a display with a repaint timer of its own
    // repaints itself (painting the whole block twice a frame cost the editor a quarter core).
    polarity.repaint();
    balance.repaint();
    if (! display.isRepaintTimerRunning())
        display.repaint();
}

void SharedVectorscopeContainer::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmax (0, juce::jmin (w - 48, h - 72));
    const auto x0 = (w - (s + 48)) / 2, y0 = (h - (s + 72)) / 2;
    title.setBounds (x0, y0, s, 20);
    display.setBounds (x0, y0 + 28, s, s);
    polarity.setBounds (x0 + s + 8, y0 + 28, 40, s);
    balance.setBounds (x0, y0 + 28 + s + 8, s, 36);
}

void SharedVectorscopeContainer::refreshTheme()
{
    title.setColour (juce::Label::textColourId, StereoColours::textPrimary);
    repaint();
}
