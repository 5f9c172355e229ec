#pragma once

#include "ui/foundation/widgets/LabelComponent.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <array>
#include <functional>
#include <memory>

/** A loudness card of four figures (momentary, short-term, integrated in LUFS, range in LU),
    each with its name, value and unit, and a tooltip over each row.

    The values are read from four getters at most every 100 ms, from the card's own 33 ms timer
    (while it shows) and from its owner's refresh; a value at or below -99, or not finite, reads
    "---". The colours are read again on every refresh. Message thread only.
*/
class LoudnessQuadValueSection : public RoundedPanelBase,
                                 private juce::Timer
{
public:
    LoudnessQuadValueSection (const juce::String& title, std::function<float()> momentary, std::function<float()> shortTerm,
        std::function<float()> integrated, std::function<float()> range);
    ~LoudnessQuadValueSection() override;

    void setTitle (const juce::String& text);

    /** Only with a parent, and at most every 100 ms: reads the four values into the labels. */
    void refresh();

    /** "---" for a value at or below -99 or not finite, else one decimal place. */
    static juce::String formatValue (float value);

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getValueLabel (int row) noexcept { return valueLabels[(size_t) juce::jlimit (0, 3, row)]; }
    juce::Label& getNameLabel (int row) noexcept { return nameLabels[(size_t) juce::jlimit (0, 3, row)]; }
    juce::Label& getUnitLabel (int row) noexcept { return unitLabels[(size_t) juce::jlimit (0, 3, row)]; }
    LabelComponent& getRowTooltipArea (int row) noexcept { return *tooltipAreas[(size_t) juce::jlimit (0, 3, row)]; }

    static constexpr int refreshThrottleMs = 100;
    static constexpr int timerIntervalMs = 33;

    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void timerCallback() override { refresh(); }
    void relabel();
    void applyColours();
    void updateTimer();

    juce::String title;
    std::array<std::function<float()>, 4> getters;
    std::array<float, 4> lastValues { -100.0f, -100.0f, -100.0f, -100.0f };
    std::array<juce::String, 4> lastTexts;
    juce::Label titleLabel;
    std::array<juce::Label, 4> nameLabels, unitLabels, valueLabels;
    std::array<std::unique_ptr<LabelComponent>, 4> tooltipAreas;
    juce::uint32 lastRefreshMs = 0;
    bool refreshedOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessQuadValueSection)
};
