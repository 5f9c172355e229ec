#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace SharedMetering
{
/** A vertical scale from +1 (top) to -1 (bottom) with a dot at the phase correlation of left
    and right over the last 512 pairs, smoothed per tick. The owner feeds every drained pair to
    pushSample and calls tick from its timer, then repaints. No timer, lock or processor of its
    own. Message thread. */
class PolarityLineDisplay : public juce::Component
{
public:
    static constexpr int windowLength = 512;

    PolarityLineDisplay();

    /** One stereo pair; a non-finite channel counts as 0. */
    void pushSample (float left, float right) noexcept;

    /** Turns the sums into the shown value; nothing when no pair arrived since the last tick. */
    void tick();
    /** tick at a given time of the high-resolution millisecond clock. */
    void tickAt (double nowMs);

    void paint (juce::Graphics&) override;

    float getDisplayedCorrelation() const noexcept { return displayedCorrelation; }
    /** The correlation of the window now, before smoothing. */
    float getTargetCorrelation() const noexcept;
    /** The dot's centre height for the shown value. */
    float getDotCentreY() const noexcept;

private:
    void recomputeSums() noexcept;

    std::array<float, windowLength> productHistory {};
    std::array<float, windowLength> leftSquareHistory {};
    std::array<float, windowLength> rightSquareHistory {};
    int writeIndex = 0;
    double sumLR = 0.0, sumLL = 0.0, sumRR = 0.0;
    float displayedCorrelation = 0.0f;
    double lastTickMs = 0.0;
    bool dirty = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarityLineDisplay)
};
} // namespace SharedMetering
