/*
 * Scrolling is a tick-driven state: a pause counts down, then the offset grows until one text
 * width plus the gap has passed, and the pass restarts. Drawing only reads that state, so the
 * owner repaints when advance returns true.
 */
#include "ui/foundation/widgets/MarqueeText.h"

#include <cmath>

int MarqueeText::getPauseFrameCount() const noexcept
{
    // Rounded to whole ticks: 30 frames per second and 1 second give 30.
    return (int) std::nearbyint ((float) framesPerSecond * pauseSeconds);
}

void MarqueeText::setActive (bool shouldBeActive) noexcept
{
    if (shouldBeActive == active)
        return;

    active = shouldBeActive;
    restartPass();
}

void MarqueeText::restartPass() noexcept
{
    offset = 0.0f;
    pauseFrames = getPauseFrameCount();
}

bool MarqueeText::advance() noexcept
{
    if (! active)
        return false;

    if (pauseFrames >= 1)
    {
        --pauseFrames;
        return false;
    }

    offset += speed / (float) juce::jmax (1, framesPerSecond);

    // With a 200 px text and a 60 px gap this happens at 260, when the second copy stands where
    // the first began, so the jump back to 0 does not show.
    if (offset >= (float) textWidth + gap)
        restartPass();

    return true;
}

void MarqueeText::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, int justification) const
{
    if (text.isEmpty() || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    if (! active)
    {
        g.drawText (text, area.toFloat(), juce::Justification (justification), true);
        return;
    }

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);

    // The box is 10 px wider than the measured text, as slack for a width measured slightly short.
    const auto boxWidth = (float) juce::jmax (0, textWidth + 10);
    const auto x0 = (float) area.getX() - offset;
    const auto y = (float) area.getY(), h = (float) area.getHeight();

    g.drawText (text, juce::Rectangle<float> (x0, y, boxWidth, h), juce::Justification::centredLeft, false);
    g.drawText (text, juce::Rectangle<float> (x0 + (float) textWidth + gap, y, boxWidth, h), juce::Justification::centredLeft, false);
}
