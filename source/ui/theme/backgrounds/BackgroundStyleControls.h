#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** What the background container asks of every style: pausing, resuming and the rounded
    clip. The pattern, audio-reactive and picture styles get it from BackgroundStyleBase; the
    two atmospheric styles, which keep a clock of their own, implement it themselves.
    Message thread, except isPaused and isStaticMode (any thread).
*/
class BackgroundStyleControls
{
public:
    virtual ~BackgroundStyleControls() = default;

    /** Freezes the animation: ticks do nothing until resumed. Nothing for a static style. */
    virtual void pauseAnimation() = 0;
    /** Lets ticks move the animation again. Nothing for a static style. */
    virtual void resumeAnimation() = 0;
    /** Rounded clip of the given radius (none for a radius of 0 or less); repaints. */
    virtual void setCornerStyle (bool rounded, float radius) = 0;

    virtual bool isPaused() const noexcept = 0;
    virtual bool isStaticMode() const noexcept = 0;
};

/** The animation clock every style shares: minutes since construction, wrapping at 100. */
struct BackgroundClock
{
    static constexpr int tickIntervalMs = 100;

    BackgroundClock() noexcept
        : startTimeMs (juce::Time::getMillisecondCounter()) {}

    /** Minutes since construction modulo 100 (0 <= t < 100). */
    float getAnimationTime() const noexcept
    {
        const auto elapsed = (float) (juce::uint32) (juce::Time::getMillisecondCounter() - startTimeMs);
        return std::fmod (elapsed / 1000.0f / 60.0f, 100.0f);
    }

    juce::uint32 startTimeMs;
};

/** Reduces the clip to the rounded bounds when asked; nothing for a radius of 0 or less. */
inline void clipToRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> bounds, bool rounded, float radius)
{
    if (! rounded || radius <= 0.0f)
        return;

    juce::Path clip;
    clip.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), radius, radius, true, true, true, true);
    g.reduceClipRegion (clip);
}
