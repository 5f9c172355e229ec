#include "ui/displays/stereo/SharedPolarSampleContainer.h"

#include "ui/displays/stereo/StereoColours.h"
#include "ui/foundation/ShowingWatcher.h"

SharedPolarSampleContainer::SharedPolarSampleContainer (juce::AudioProcessorValueTreeState& parameterState, bool background)
    : state (parameterState)
    , withBackground (background)
{
    addAndMakeVisible (display);
    addAndMakeVisible (polarity);
    addAndMakeVisible (balance);
    addAndMakeVisible (title);
    display.attachParameters (state, "polar_sample_3d");
    title.setText ("Polar Sample", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, StereoColours::textPrimary);

    // The meters tick exactly while the container is on screen.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        { showingChanged (showing); });
    showingChanged (isShowing());
}

SharedPolarSampleContainer::~SharedPolarSampleContainer()
{
    stopTimer();
    showingWatcher.reset();
}

void SharedPolarSampleContainer::showingChanged (bool showing)
{
    if (showing)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

void SharedPolarSampleContainer::pushSample (float left, float right) noexcept
{
    display.pushSample (left, right, -1.0f);
    polarity.pushSample (left, right);
    balance.pushSample (left, right);
}

void SharedPolarSampleContainer::setDisplayActive (bool shouldBeActive)
{
    display.setActive (shouldBeActive);
}

void SharedPolarSampleContainer::timerCallback()
{
    polarity.tick();
    balance.tick();
    // At most one repaint per 16 ms of wall-clock time, even when the timer fires early.
    const auto now = juce::Time::currentTimeMillis();
    if (isVisible() && now - lastRepaintMs >= 16)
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

void SharedPolarSampleContainer::repaintMoving()
{
    // Only what moves: the title is still, and a display with a repaint timer of its own
    // repaints itself (painting the whole block twice a frame cost the editor a quarter core).
    polarity.repaint();
    balance.repaint();
    if (! display.isTickTimerRunning())
        display.repaint();
}

void SharedPolarSampleContainer::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = juce::jmax (0, juce::jmin ((w - 48) / 2, h - 72));
    const auto e = 2 * s + 48, f = s + 72;
    const auto left = (w - e) / 2, top = (h - f) / 2;
    const auto t = juce::jmin (f, 20);
    const auto g1 = juce::jmin (f - t, 8);
    const auto y = top + t + g1, r = f - t - g1;
    const auto b = juce::jmin (r, 36);
    const auto c = r - b - juce::jmin (r - b, 8);
    const auto p = juce::jmin (e, 40);
    const auto q = e - p - juce::jmin (e - p, 8);
    title.setBounds (left, top, q, 20);
    display.setBounds (left, y, q, c);
    polarity.setBounds (left + e - p, y, 40, c);
    balance.setBounds (left, y + r - b, q, 36);
}

void SharedPolarSampleContainer::refreshTheme()
{
    title.setColour (juce::Label::textColourId, StereoColours::textPrimary);
    repaint();
}
