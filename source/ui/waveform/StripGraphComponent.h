#pragma once

#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <vector>

/** One line of a strip graph: y values, and x values used when there is one per y value. */
struct StripSeries
{
    juce::String name;
    std::vector<float> yValues, xValues;
    juce::uint32 colour = 0xffffffff;
    float lineWidth = 1.25f;
    bool emphasised = false;
};

/** A small card plotting series over fixed ranges, a title on the left and the ranges on the
    right; a waiting text until it has a series. Message thread. */
class StripGraphComponent : public RoundedPanelBase
{
public:
    StripGraphComponent();

    void setTitle (const juce::String& text);
    void setWaitingText (const juce::String& text);
    void setXAxisLabel (const juce::String& text);
    /** A range whose maximum is not above its minimum becomes minimum .. minimum + 1. */
    void setXRange (float minimum, float maximum);
    void setYRange (float minimum, float maximum);
    void setSeries (std::vector<StripSeries> series);
    void clearSeries();

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getWaitingText() const noexcept { return waitingText; }
    juce::Range<float> getXRange() const noexcept { return { xMin, xMax }; }
    juce::Range<float> getYRange() const noexcept { return { yMin, yMax }; }
    const std::vector<StripSeries>& getSeries() const noexcept { return series; }

    /** The plot rectangle of a component of this size (empty when too small to draw). */
    static juce::Rectangle<float> plotArea (int width, int height);
    /** Value-to-pixel mappings of the plot, clamped to its edges. */
    float xToPixel (float x, juce::Rectangle<float> plot) const noexcept;
    float yToPixel (float y, juce::Rectangle<float> plot) const noexcept;
    /** The line a series draws: its points, non-finite ones skipped; empty under two values. */
    juce::Path makeSeriesPath (const StripSeries& s, juce::Rectangle<float> plot) const;

    void paintContent (juce::Graphics&) override;

private:
    juce::String title, waitingText, xAxisLabel;
    float yMin = 0.0f, yMax = 1.0f, xMin = 0.0f, xMax = 1.0f;
    std::vector<StripSeries> series;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripGraphComponent)
};
