#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace SharedMetering
{
/** A horizontal scale from L to R with a dot at the balance of the left and right RMS levels
    over the last 256 pairs, smoothed per tick; a centred image shows no dot. Fed and ticked
    like PolarityLineDisplay. Message thread. */
class StereoBalanceDisplay : public juce::Component
{
public:
    static constexpr int windowLength = 256;

    StereoBalanceDisplay();

    /** One stereo pair; a non-finite channel counts as 0. */
    void pushSample (float left, float right) noexcept;

    /** Turns the sums into the shown value; nothing when no pair arrived since the last tick. */
    void tick();
    /** tick at a given time of the high-resolution millisecond clock. */
    void tickAt (double nowMs);

    void paint (juce::Graphics&) override;

    /** -1 (left) … +1 (right). */
    float getDisplayedBalance() const noexcept { return displayedBalance; }
    float getTargetBalance() const noexcept;
    /** Whether paint draws the dot. */
    bool showsDot() const noexcept { return std::abs (displayedBalance) > 0.001f; }
    /** The dot's centre for the shown value. */
    juce::Point<float> getDotCentre() const noexcept;

private:
    void recomputeSums() noexcept;

    std::array<float, windowLength> leftSquareHistory {};
    std::array<float, windowLength> rightSquareHistory {};
    int writeIndex = 0;
    double sumLL = 0.0, sumRR = 0.0;
    float displayedBalance = 0.0f;
    double lastTickMs = 0.0;
    bool dirty = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoBalanceDisplay)
};
} // namespace SharedMetering
