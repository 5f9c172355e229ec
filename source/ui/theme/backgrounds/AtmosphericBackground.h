#pragma once

#include "ui/theme/backgrounds/BackgroundStyleControls.h"
#include "ui/theme/backgrounds/SoftLayer.h"

/** The "Orbs" background: six drifting glowing discs, two rotated light beams, a corner wash
    and three bundles of flowing sine lines under a dark veil, in theme colours.

    It keeps its own clock, flags and corner settings (it is not a BackgroundStyleBase) and
    repaints from its own 100 ms timer. A static instance shows phase 0 for ever; resuming
    takes the phase from the clock again, so the scene jumps past the time spent paused.
    Message thread, except the flags (any thread).
*/
class AtmosphericBackground : public juce::Component,
                              public BackgroundStyleControls,
                              protected juce::Timer
{
public:
    explicit AtmosphericBackground (bool isStatic);
    ~AtmosphericBackground() override;

    /** Minutes since construction, modulo 100. */
    float getAnimationTime() const noexcept { return clock.getAnimationTime(); }
    float getStoredAnimationTime() const noexcept { return phase; }
    void setStoredAnimationTime (float minutes) noexcept { phase = minutes; }

    void pauseAnimation() override;
    void resumeAnimation() override;
    void setCornerStyle (bool rounded, float radius) override;
    bool isPaused() const noexcept override { return paused.load(); }
    bool isStaticMode() const noexcept override { return staticFlag.load(); }
    bool isTicking() const noexcept { return isTimerRunning(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

protected:
    /** The fifteen colours of one frame, in the order of the layers. */
    struct Palette
    {
        juce::Colour base, orb1, orb2From, orb2To, orb3, orb4, orb5, orb6, beam1, beam2, washBottomRight, washTopLeft, lines[3];
    };

    /** Read at every paint, so a theme change shows at the next frame. */
    virtual Palette getPalette() const;

private:
    BackgroundClock clock;
    bool roundedCorners = false;
    float cornerRadius = 15.0f;
    float phase = 0.0f;
    std::atomic<bool> paused;
    std::atomic<bool> staticFlag;
    SoftLayer soft;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AtmosphericBackground)
};

/** "Orbs B": the same scene in fixed greys and slates on black. */
class AtmosphericBackgroundQuarn : public AtmosphericBackground
{
public:
    using AtmosphericBackground::AtmosphericBackground;

protected:
    Palette getPalette() const override;
};
