#pragma once

#include "ui/waveform/WaveformPeakMarkers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class WaveformColumnHistory;

/** Draws a waveform view's plot: the dB grid, the three level traces with their areas, the soft
    fades at both plot edges and the labelled peak markers. The plot rectangle is
    (65, 40, width - 75, height - 70). Keeps its scratch buffers and cached fades between paints.
    Message thread.
*/
class WaveformPlotPainter
{
public:
    struct Traces
    {
        bool input = true, output = true, gainReduction = true;
    };

    struct View
    {
        int width = 0, height = 0;
        float floorDb = -16.0f;
        double windowSeconds = 4.98;
        int64_t offsetColumns = 0;
        double columnsPerSecond = 46.875;
    };

    static juce::Rectangle<float> plotArea (int width, int height);
    static bool hasPlot (int width, int height) { return width > 75 && height > 70; }

    /** The card of a graph display (the editor panel draws its own backdrop). */
    static void paintCard (juce::Graphics&, int width, int height);
    /** Plot fill, dB labels, grid lines and plot outline. */
    static void paintGrid (juce::Graphics&, int width, int height, float floorDb);
    /** The labels and lines alone (the editor panel's frame has its own fill). */
    static void paintGridLabelsAndLines (juce::Graphics&, int width, int height, float floorDb);
    static void paintAxisHover (juce::Graphics&, int height);

    /** Traces of the visible columns, reduced to one point per pixel column, then the fades. */
    void paintTraces (juce::Graphics&, const WaveformColumnHistory&, const View&, Traces);
    void paintEdgeFades (juce::Graphics&, int width, int height);

    /** The markers; `cacheLabels` draws each label box once into an image per slot. */
    void paintPeakMarkers (juce::Graphics&, const WaveformPeakMarkers&, const View&, bool cacheLabels, juce::Colour outline);
    /** Drops the cached fades and label boxes (theme change). */
    void invalidateCaches();

    /** The points of the last paint: input, output, gain reduction (tests). */
    const std::vector<float>& getPoints (int trace) const noexcept { return points[(size_t) trace]; }
    int getVisibleColumns() const noexcept { return visibleColumns; }

    /** The rows of one pixel column an area covers whole, at one level. */
    struct ColumnRun
    {
        int start = 0, end = 0;
        juce::uint32 level = 0;
    };

private:
    void paintLabelBox (juce::Graphics&, int slot, const juce::String& text, juce::Rectangle<int> box, float alpha, bool cache, juce::Colour outline);

    std::array<std::vector<float>, 3> copies, points;
    juce::Image layer;
    std::vector<juce::PixelARGB> rowColours;
    std::vector<float> coverage, xs, ys;
    std::vector<ColumnRun> runs;
    std::vector<juce::int32> runStarts, runEnds;
    int visibleColumns = 0;
    juce::ColourGradient leftFade, rightFade;
    bool fadesValid = false;
    int fadeWidth = -1;
    juce::Colour fadeColour;
    struct LabelCache
    {
        juce::Image image;
        juce::String text;
    };
    std::array<LabelCache, 3> labelCache;
};
