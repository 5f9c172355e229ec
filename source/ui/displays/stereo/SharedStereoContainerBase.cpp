/*
 * Hands each stereo pair to the display and both meters, and moves the meters on by timer.
 * ShowingWatcher starts and stops that timer through showingChanged; a tick first updates the
 * meters and then repaints them, so the paint shows the new values.
 */
#include "ui/displays/stereo/SharedStereoContainerBase.h"

#include "ui/displays/stereo/StereoColours.h"
#include "ui/foundation/ShowingWatcher.h"

SharedStereoContainerBase::SharedStereoContainerBase (juce::AudioProcessorValueTreeState& parameterState, bool background,
    const juce::String& titleText, int intervalMs, int widthFactor)
    : state (parameterState)
    , withBackground (background)
    , timerIntervalMs (intervalMs)
    , displayWidthFactor (widthFactor)
{
    addAndMakeVisible (polarity);
    addAndMakeVisible (balance);
    addAndMakeVisible (title);

    title.setText (titleText, juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, StereoColours::textPrimary);

    // The meters tick exactly while the container is on screen.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        { showingChanged (showing); });
    // Sets the timer for the state at construction, without waiting for the watcher's first call.
    showingChanged (isShowing());
}

SharedStereoContainerBase::~SharedStereoContainerBase()
{
    stopTimer();
    // The watcher's callback uses this object, so it goes while the members are still whole.
    showingWatcher.reset();
}

void SharedStereoContainerBase::addDisplay (juce::Component& displayToAdd)
{
    // Only a pointer is kept. A display that is a member of the derived class is gone before the
    // base destructor runs, so that must not touch it.
    display = &displayToAdd;
    addAndMakeVisible (displayToAdd, 0);
}

void SharedStereoContainerBase::showingChanged (bool showing)
{
    if (showing)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

void SharedStereoContainerBase::pushSample (float left, float right) noexcept
{
    pushDisplaySample (left, right);
    polarity.pushSample (left, right);
    balance.pushSample (left, right);
}

void SharedStereoContainerBase::tickMeters()
{
    polarity.tick();
    balance.tick();
}

void SharedStereoContainerBase::timerCallback()
{
    tickMeters();
    repaintMoving();
}

void SharedStereoContainerBase::repaintMoving()
{
    // Only what moves: the title is still, and a display with a repaint timer of its own
    // repaints itself (painting the whole block twice a frame cost the editor a quarter core).
    polarity.repaint();
    balance.repaint();
    if (display != nullptr && ! displayRepaintsItself())
        display->repaint();
}

void SharedStereoContainerBase::resized()
{
    const auto k = displayWidthFactor;
    const auto w = getWidth(), h = getHeight();
    // 48 is the 8 gap plus the 40 strip; 72 is the title (20), two gaps of 8 and the balance strip
    // (36). With k = 2, 448 by 272 gives s = 200, a display of 400 by 200. Too small a container
    // gives 0, not a negative size.
    const auto s = juce::jmax (0, juce::jmin ((w - 48) / k, h - 72));
    const auto x0 = (w - (k * s + 48)) / 2, y0 = (h - (s + 72)) / 2;
    title.setBounds (x0, y0, k * s, 20);
    if (display != nullptr)
        display->setBounds (x0, y0 + 28, k * s, s);
    polarity.setBounds (x0 + k * s + 8, y0 + 28, 40, s);
    balance.setBounds (x0, y0 + 28 + s + 8, k * s, 36);
}

void SharedStereoContainerBase::refreshTheme()
{
    // The label holds its own copy of the colour, so a repaint alone would keep the old one.
    title.setColour (juce::Label::textColourId, StereoColours::textPrimary);
    repaint();
}
