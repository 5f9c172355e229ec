#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

/** Where the adaptive timeline and its control strip sit inside the overlay, and the window
    arithmetic of its drawing. Pure functions of sizes and values, any thread. */
namespace AdaptTimelineGeometry
{
/** Round to nearest with halves to even. */
int roundEven (double v) noexcept;

/** The area over the waveform plot the timeline and its strip share; empty when the overlay
    is too small (W - 75 <= 4 or H - 70 <= 20). */
juce::Rectangle<float> timelineArea (int overlayWidth, int overlayHeight) noexcept;

/** The timeline area without the strip at its bottom (50 high, 170 with the advanced rows). */
juce::Rectangle<float> graphArea (int overlayWidth, int overlayHeight, bool advanced) noexcept;

/** The graph area reduced by 8 on every side. */
juce::Rectangle<float> plotArea (juce::Rectangle<float> graph) noexcept;

/** Six columns with 8-pixel gaps; the last takes what is left. */
std::array<juce::Rectangle<int>, 6> splitSixColumns (juce::Rectangle<int> r) noexcept;

/** Five rows centred in a band, each as wide as one of six columns. */
std::array<juce::Rectangle<int>, 5> layoutRowOfFive (juce::Rectangle<int> band) noexcept;

/** Every place of the control strip: the strip in overlay coordinates, the rest in the strip's. */
struct StripLayout
{
    juce::Rectangle<int> strip;
    bool placed = false; // false: the strip's inner area is empty and nothing inside is placed
    juce::Rectangle<int> powerToggle, summary;
    std::array<juce::Rectangle<int>, 4> basicRows {};
    juce::Rectangle<int> reset, advanced, expand;
    juce::Rectangle<int> baseline, peakGate, shadowMode;
    std::array<juce::Rectangle<int>, 5> tuningRows {}, weightRows {};
};

StripLayout layoutControlStrip (int overlayWidth, int overlayHeight, bool advanced) noexcept;

//==============================================================================
/** History points a window holds: round(clamp(seconds, 0.5, 60) * rate / 1024), rate 48000 when not positive. */
int pointsInWindow (double windowSeconds, double sampleRate) noexcept;

/** Points drawn for `available` ones in a plot: at most one per pixel column. */
int shownPoints (int available, float plotWidth) noexcept;

/** Which of `available` points stands for shown point i (the last of its share). */
int resampledIndex (int i, int available, int shown) noexcept;

/** A history phase value as a band code 0..3 (rounded, clamped). */
int phaseCode (float phase) noexcept;

/** The five drive-axis labels for a maximum drive (at least 1; one decimal when a quarter is fractional). */
std::array<juce::String, 5> tickLabels (float maxDrive);

/** Where an event lies across the shown window (0 oldest, 1 newest), or nothing when outside it. */
struct EventWindow
{
    uint64_t firstCounter = 0, lastCounter = 0;
    int64_t pointCount = 0, offset = 0;
    int available = 0;
};
std::optional<float> eventPosition (const EventWindow& w, bool byCounter, uint64_t sampleCounter, int64_t pointIndex) noexcept;

/** The development notice's two boxes, both empty when the plot is under 120 x 40 or a box is 20 or less wide. */
std::pair<juce::Rectangle<float>, juce::Rectangle<float>> noticeBoxes (juce::Rectangle<float> plot) noexcept;

/** The label box of an event at x inside the plot: at most 120 wide, kept within the plot. */
juce::Rectangle<float> eventLabelBox (float x, int textWidth, juce::Rectangle<float> plot) noexcept;
} // namespace AdaptTimelineGeometry
