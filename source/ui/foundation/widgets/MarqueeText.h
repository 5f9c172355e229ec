#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One line of text drawn still (shortened with an ellipsis) or, when wider than its area, as
    a marquee that scrolls left, repeats after a gap and pauses before every pass. The owner
    measures the text, switches it active and calls advance from its own timer.
*/
struct MarqueeText
{
    int framesPerSecond = 30; // the owner's timer rate
    float speed = 30.0f; // px per second
    float gap = 60.0f; // px between the end of the text and its next copy
    float pauseSeconds = 1.0f; // before each pass
    int textWidth = 0; // px, set by the owner
    bool active = false; // the text is wider than its area and scrolls
    float offset = 0.0f;
    int pauseFrames = 0;

    /** The owner's timer interval in milliseconds (33 at 30 frames per second). */
    int getTimerIntervalMs() const noexcept { return juce::jmax (1, 1000 / juce::jmax (1, framesPerSecond)); }

    /** Ticks of pause before a pass. */
    int getPauseFrameCount() const noexcept;

    /** Switches scrolling on or off; a change restarts the pass (offset 0, full pause). */
    void setActive (bool shouldBeActive) noexcept;

    /** Back to the start of a pass, with the full pause. */
    void restartPass() noexcept;

    /** One timer tick: true when the offset moved. */
    bool advance() noexcept;

    /** Draws the text into the area with the font and colour already set on the context.
        Still text takes the justification; scrolling text is always left-aligned. */
    void draw (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area, int justification) const;
};
