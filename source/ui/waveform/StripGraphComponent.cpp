/*
 * Draws a titled strip with one or more data series as lines over a shared x and y range. The
 * setters store texts, ranges or series and request a repaint, so their order does not matter. On
 * paint, plotArea splits the strip into title and plot, makeSeriesPath turns a series into a
 * thinned path through xToPixel and yToPixel, and the path is stroked over a wider, fainter copy
 * of itself. With no series the waiting text takes the place of lines and range labels.
 */
#include "ui/waveform/StripGraphComponent.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/waveform/TimelineColours.h"

#include <cmath>

StripGraphComponent::StripGraphComponent()
    : RoundedPanelBase (15.0f)
{
    setBorderThickness (1.4f);
    waitingText = LocaleManager::getInstance().getText ("stripgraph_waiting_for_analysis");
    xAxisLabel = LocaleManager::getInstance().getText ("timeline_evidence_x_axis_drive_db");
}

void StripGraphComponent::setTitle (const juce::String& text)
{
    title = text;
    repaint();
}

void StripGraphComponent::setWaitingText (const juce::String& text)
{
    waitingText = text;
    repaint();
}

void StripGraphComponent::setXAxisLabel (const juce::String& text)
{
    xAxisLabel = text;
    repaint();
}

void StripGraphComponent::setXRange (float minimum, float maximum)
{
    xMin = minimum;
    // An empty or reversed range becomes one unit wide, so 3 to 3 turns into 3 to 4; xToPixel
    // divides by this width.
    xMax = maximum > minimum ? maximum : minimum + 1.0f;
    repaint();
}

void StripGraphComponent::setYRange (float minimum, float maximum)
{
    yMin = minimum;
    yMax = maximum > minimum ? maximum : minimum + 1.0f;
    repaint();
}

void StripGraphComponent::setSeries (std::vector<StripSeries> s)
{
    series = std::move (s);
    repaint();
}

void StripGraphComponent::clearSeries()
{
    series.clear();
    repaint();
}

// Returns an empty rectangle when the strip is too small to draw. A 300 by 60 strip leaves 286 by
// 50 after margins; the title takes 76, so the plot starts at x 85 and is 206 wide. When the title
// uses up the width, the plot keeps its height but has zero width.
juce::Rectangle<float> StripGraphComponent::plotArea (int w, int h)
{
    const auto aW = juce::jmax (0, w - 14), aH = juce::jmax (0, h - 10);
    if (aW <= 8 || aH <= 8)
        return {};
    const auto titleW = juce::jmin (aW, 76);
    return { (float) (titleW + 9), 5.0f, (float) juce::jmax (0, aW - titleW - 4), (float) aH };
}

// Values outside the range are clamped to the plot's edge, not dropped.
float StripGraphComponent::xToPixel (float x, juce::Rectangle<float> plot) const noexcept
{
    return plot.getX() + plot.getWidth() * juce::jlimit (0.0f, 1.0f, (x - xMin) / (xMax - xMin));
}

// Pixel y grows downwards, so the value is measured up from the bottom edge: yMin lands there and
// yMax at the top.
float StripGraphComponent::yToPixel (float y, juce::Rectangle<float> plot) const noexcept
{
    return plot.getBottom() - plot.getHeight() * juce::jlimit (0.0f, 1.0f, (y - yMin) / (yMax - yMin));
}

juce::Path StripGraphComponent::makeSeriesPath (const StripSeries& s, juce::Rectangle<float> plot) const
{
    juce::Path path;
    const auto n = s.yValues.size();
    if (n < 2)
        return path;
    // The x values count only if there is one for each y; otherwise the points are spread evenly
    // by index.
    const auto useX = s.xValues.size() == n;

    // A snapshot may hold 240000 points: of a run that stays in one pixel column only the first,
    // highest, lowest and last are drawn, which cover the same pixels at a cost the plot's width bounds.
    struct Run
    {
        int column = 0;
        size_t count = 0;
        // Top and bottom are meant on screen, so top holds the smallest pixel y. The indices
        // beside them let flush restore the data's order.
        juce::Point<float> first, top, bottom, last;
        size_t firstAt = 0, topAt = 0, bottomAt = 0, lastAt = 0;
    } run;
    auto started = false;
    size_t emittedAt = 0;
    auto emit = [&] (juce::Point<float> p, size_t at)
    {
        // One point can be first, top and last at once; the index test keeps it from being added
        // twice.
        if (started && at <= emittedAt)
            return;
        if (! started)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        started = true;
        emittedAt = at;
    };
    auto flush = [&]
    {
        if (run.count == 0)
            return;
        emit (run.first, run.firstAt);
        // The extremes go out in the order they occurred, so the line never runs backwards in the
        // data. For pixel y values 5, 6, 7 at indices 0 to 2, first and top are both 0, bottom and
        // last both 2, and only points 0 and 2 are emitted.
        const auto topFirst = run.topAt <= run.bottomAt;
        emit (topFirst ? run.top : run.bottom, topFirst ? run.topAt : run.bottomAt);
        emit (topFirst ? run.bottom : run.top, topFirst ? run.bottomAt : run.topAt);
        emit (run.last, run.lastAt);
        run.count = 0;
    };

    for (size_t i = 0; i < n; ++i)
    {
        const auto yv = s.yValues[i];
        const auto xv = useX ? s.xValues[i] : 0.0f;
        // NaN and infinite points are left out without ending the path, so the line joins their
        // neighbours directly.
        if (! std::isfinite (yv) || ! std::isfinite (xv))
            continue;
        // Without x values the first point sits on the left edge and the last on the right: five
        // points in a plot 206 wide are 51.5 pixels apart.
        const auto x = useX ? xToPixel (xv, plot) : plot.getX() + (float) i * plot.getWidth() / (float) juce::jmax<size_t> (1, n - 1);
        const juce::Point<float> p { x, yToPixel (yv, plot) };
        const auto column = (int) std::floor (x);
        // Only the current run is compared, so x values that return to an earlier column start a
        // new run there.
        if (run.count == 0 || column != run.column)
        {
            flush();
            run = { column, 1, p, p, p, p, i, i, i, i };
            continue;
        }
        ++run.count;
        run.last = p;
        run.lastAt = i;
        if (p.y < run.top.y)
        {
            run.top = p;
            run.topAt = i;
        }
        if (p.y > run.bottom.y)
        {
            run.bottom = p;
            run.bottomAt = i;
        }
    }
    // The last run has no following column to trigger its flush.
    flush();
    return path;
}

void StripGraphComponent::paintContent (juce::Graphics& g)
{
    const auto plot = plotArea (getWidth(), getHeight());
    // Catches the empty rectangle from plotArea; a plot of zero width still goes on and shows the
    // title.
    if (plot.getHeight() <= 0.0f)
        return;
    const auto aH = plot.getHeight();
    // Takes back the 9 pixels plotArea added to the title width.
    const auto titleW = plot.getX() - 9.0f;
    const auto plotRight = plot.getRight();

    g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 235));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    g.drawText (title, juce::Rectangle<float> (7.0f, 5.0f, titleW, aH).toNearestInt(), juce::Justification::centredLeft, true);

    const auto faint = TimelineColours::faintLine.get();
    if (plot.getWidth() > 0.0f)
    {
        g.setColour (faint.withAlpha ((juce::uint8) 184));
        g.fillRect (juce::Rectangle<float> (plot.getX(), (float) juce::roundToInt (aH * 0.5f + 5.0f), plot.getWidth(), 1.0f).toNearestInt());
    }
    g.setColour (faint.withAlpha ((juce::uint8) 89));
    g.fillRect (juce::roundToInt (plot.getX()), 5, 1, (int) aH);
    g.fillRect (juce::roundToInt (plotRight), 5, 1, (int) aH);

    if (series.empty())
    {
        g.setColour (TimelineColours::waitingTextColour.get().withAlpha ((juce::uint8) 148));
        g.setFont (juce::Font (9.0f));
        g.drawText (waitingText, plot.toNearestInt(), juce::Justification::centred, true);
        return;
    }

    for (const auto& s : series)
    {
        auto path = makeSeriesPath (s, plot);
        // A series with fewer than two drawable points has no line segment and is passed over.
        if (path.isEmpty())
            continue;
        const auto colour = juce::Colour (s.colour);
        if (s.emphasised)
        {
            // The fill closes down to the plot's bottom corners on a copy, so those edges are not
            // stroked with the line.
            auto area = path;
            area.lineTo (plotRight, plot.getBottom());
            area.lineTo (plot.getX(), plot.getBottom());
            area.closeSubPath();
            g.setColour (colour.withAlpha ((juce::uint8) 26));
            g.fillPath (area);
        }
        g.setColour (colour.withAlpha ((juce::uint8) 61));
        g.strokePath (path, juce::PathStrokeType (s.lineWidth + 2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setColour (colour.withAlpha ((juce::uint8) 224));
        g.strokePath (path, juce::PathStrokeType (s.lineWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 122));
    g.setFont (juce::Font (8.0f));
    const auto boxW = juce::jmin (plot.getWidth(), 98.0f);
    const auto boxX = plotRight - boxW;
    // The x range label gets the upper half of the plot and the y range label the lower, both at
    // most 98 pixels wide against the right edge.
    const auto topH = juce::jmin (aH, aH * 0.5f);
    g.drawText (xAxisLabel + "  " + juce::String (xMin, 1) + "-" + juce::String (xMax, 1),
        juce::Rectangle<float> (boxX, 5.0f, boxW, topH).toNearestInt(), juce::Justification::centredRight, true);
    g.drawText (juce::String (yMin, 1) + " / " + juce::String (yMax, 1),
        juce::Rectangle<float> (boxX, topH + 5.0f, boxW, aH - topH).toNearestInt(), juce::Justification::centredRight, true);
}
