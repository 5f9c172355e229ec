#pragma once

#include "ui/theme/backgrounds/BackgroundStyleControls.h"
#include "ui/theme/backgrounds/SoftLayer.h"

#include <functional>
#include <optional>

/** The common base of the pattern, audio-reactive and picture background styles.

    A live style repaints itself from a 100 ms timer, storing the animation time first; its
    phase is the minutes since construction (wrapping at 100), drawn as T = phase x 2 pi. A
    style built in static mode never starts its timer and stays at phase 0. Pausing stops the
    ticks; resuming restarts them. The timer only moves the picture while the style is showing.
    Message thread, except the paused and static flags, which any thread may read.
*/
class BackgroundStyleBase : public juce::Component,
                            public BackgroundStyleControls,
                            protected juce::Timer
{
public:
    explicit BackgroundStyleBase (bool staticMode);
    ~BackgroundStyleBase() override;

    /** Called by a style whose picture changed without a tick (a recoloured picture arrived). */
    std::function<void()> onContentChanged;

    /** Minutes since construction, modulo 100. */
    float getAnimationTime() const noexcept { return clock.getAnimationTime(); }
    /** The time the last tick stored, which painting uses; 0 for a static style. */
    float getStoredAnimationTime() const noexcept { return animationTime; }
    /** Stores a phase as a tick would (tests and benchmarks draw chosen frames with it). */
    void setStoredAnimationTime (float minutes) noexcept { animationTime = minutes; }

    void pauseAnimation() override;
    void resumeAnimation() override;
    void setCornerStyle (bool rounded, float radius) override;
    bool isPaused() const noexcept override { return paused.load(); }
    bool isStaticMode() const noexcept override { return staticMode.load(); }

    bool hasRoundedCorners() const noexcept { return roundedCorners; }
    float getCornerRadius() const noexcept { return cornerRadius; }
    bool isTicking() const noexcept { return isTimerRunning(); }
    int getTickInterval() const noexcept { return getTimerInterval(); }

    /** One timer tick: stores the animation time and repaints, unless paused or hidden. */
    void timerCallback() override;

protected:
    /** The size (as floats) and the phase T of the frame being drawn. */
    struct Frame
    {
        juce::Rectangle<float> bounds;
        float w, h, T;
    };

    /** Starts a frame: the rounded clip, then the base fill when one is given. */
    Frame beginFrame (juce::Graphics& g, std::optional<juce::Colour> base);

    /** Starts a frame drawn through the soft layer: the rounded clip on g, and the layer's
        context with the base filled when one is given. Frame.bounds is the layer's fill area. */
    Frame beginSoftFrame (juce::Graphics& g, std::optional<juce::Colour> base);

    /** Reduces the clip to the rounded bounds when rounded corners are set. */
    void clipToRoundedBounds (juce::Graphics& g) const;

    /** T = phase x 2 pi of the stored animation time. */
    float getPhaseRadians() const noexcept { return animationTime * juce::MathConstants<float>::twoPi; }

    /** Repaints the whole style later on the message thread, if it still has a parent. */
    void postRepaint();

    /** The tick interval a resumed style starts with; a style that slows its ticks while
        there is nothing to show keeps its slower pace. */
    virtual int getResumeIntervalMs() const noexcept { return BackgroundClock::tickIntervalMs; }

    float animationTime = 0.0f;
    /** The smooth layers of the frame (kept between frames). */
    SoftLayer soft;

private:
    BackgroundClock clock;
    bool roundedCorners = false;
    float cornerRadius = 15.0f;
    std::atomic<bool> paused;
    std::atomic<bool> staticMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundStyleBase)
};
