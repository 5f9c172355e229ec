/*
 * Turns a stored test capture into a plot and redraws it whole on each paint. The setters store
 * values and ask for a repaint; paint then derives the drawing from two calculations, the plot
 * rectangle and the sample window. The markers go through the same two methods, which keeps them
 * in line with the grid and the trace. Non-finite samples become gaps in the trace and are left
 * out of the RMS. The slider drawing at the end is independent of the plot and keeps no state.
 */
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/limiter/ReservePanel.h"

#include <cmath>

namespace
{
using Slot = const Theme::ColourSlot&;
Slot leftTrace = Theme::Colours::accentIndigo;
Slot rightTrace = Theme::Colours::accentMagenta;
Slot grid = Theme::Colours::fixedGrey33;
Slot peakMarker = Theme::Colours::accentFuchsiaV2;
Slot pulseMarker = Theme::Colours::secondaryVioletV2;

// Needs a non-empty capture, which paint checks before any caller runs. An index past either end
// gives the nearest sample: 1000 in a 1000-sample capture reads sample 999.
float sampleAt (const std::vector<float>& capture, int index)
{
    return capture[(size_t) juce::jlimit (0, (int) capture.size() - 1, index)];
}

/** A path that a non-finite value breaks: drawing resumes with a new sub-path after it. */
struct GappedPath
{
    // For the heights 5, NaN, 7, 8 this starts a sub-path at 5, drops the NaN, starts another at 7
    // and joins it to 8.
    void add (float x, float y)
    {
        if (! std::isfinite (y))
        {
            drawing = false; // a gap instead of a spike
            return;
        }
        if (drawing)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);
        drawing = true;
    }

    juce::Path path;
    bool drawing = false;
};
} // namespace

using View = ReservePanel::TestWaveformView;

View::TestWaveformView()
{
    setName ("TestWaveformView");
    setInterceptsMouseClicks (false, false);
}

// Copies both channels, so switching the shown one needs no new result. Position, span and the
// automatic flag stay as they are: a manual view carries over to the new result's range.
void View::setResult (const TestToneResult& result)
{
    left = result.processedLeft;
    right = result.processedRight;
    sampleRate = result.sampleRate;
    leftPeak = result.peakLeft;
    rightPeak = result.peakRight;
    leftPeakIndex = result.peakIndexLeft;
    rightPeakIndex = result.peakIndexRight;
    viewStart = result.windowStart;
    viewEnd = result.windowEnd;
    pulseIndex = result.spikeIndex;
    repaint();
}

// While the span is still 1 the window fills the range, so a position alone moves nothing.
void View::setViewPosition (float newPosition)
{
    position = juce::jlimit (0.0f, 1.0f, newPosition);
    autoView = false;
    repaint();
}

void View::setSpan (float newSpan)
{
    span = juce::jlimit (0.01f, 1.0f, newSpan);
    autoView = false;
    repaint();
}

void View::setTexts (const juce::String& l, const juce::String& r, const juce::String& peak, const juce::String& pulse)
{
    leftCaption = l;
    rightCaption = r;
    peakLabel = peak;
    pulseLabel = pulse;
    repaint();
}

void View::setShowsLeftChannel (bool shouldShowLeft)
{
    showsLeft = shouldShowLeft;
    repaint();
}

// Takes the result's range, or the whole capture unless that range's end lies past its start, then
// cuts the manual window out of it. With 1000 samples, a range of 100 to 499, span 0.25 and
// position 0.5, n is 400 and v is 100, so the window runs from 100 + 150 = 250 to 349.
View::Window View::computeWindow() const
{
    const auto& capture = getShownCapture();
    const auto last = (int) capture.size() - 1;
    if (last < 0)
        return {};

    int s = 0, e = last;
    if (viewEnd > viewStart)
    {
        s = juce::jlimit (0, last, viewStart);
        e = juce::jmax (s, juce::jmin (last, viewEnd));
    }

    Window w { s, e, 1 };
    if (! autoView)
    {
        const auto n = juce::jmax (1, e - s + 1);
        // At least 16 samples stay in view. In a range shorter than that, n - v is held at 0 and
        // the end is cut to the range.
        const auto v = juce::jmax (16, juce::roundToInt (span * (float) n));
        w.start = s + juce::roundToInt (position * (float) juce::jmax (0, n - v));
        w.end = juce::jmin (e, w.start + v - 1);
    }
    w.count = juce::jmax (1, w.end - w.start + 1);
    return w;
}

// Six pixels of padding, then margins that hold the level labels at the left and the time labels
// below. A 200 x 100 view gives a plot of 142 x 60 at (44, 14). Each margin is limited to the room
// left, so a tiny view gives a size of 0, not a negative one.
juce::Rectangle<int> View::getPlotArea() const
{
    const auto innerWidth = juce::jmax (0, getWidth() - 12);
    const auto innerHeight = juce::jmax (0, getHeight() - 12);
    const auto leftMargin = juce::jmin (innerWidth, 38);
    const auto topMargin = juce::jmin (innerHeight, 8);
    const auto rightMargin = juce::jmin (innerWidth - leftMargin, 8);
    const auto bottomMargin = juce::jmin (innerHeight - topMargin, 20);
    return { 6 + leftMargin, 6 + topMargin, innerWidth - leftMargin - rightMargin, innerHeight - topMargin - bottomMargin };
}

// With a window of 100 samples from 250 and a plot 142 wide at x 44, sample 300 lands at 44 + 50 *
// 142 / 100 = 115. The product is 64-bit because a long capture times the width could overflow an
// int.
int View::markerX (int index) const
{
    const auto plot = getPlotArea();
    const auto w = computeWindow();
    const auto i = juce::jlimit (w.start, w.start + w.count - 1, index);
    return plot.getX() + (int) ((juce::int64) (i - w.start) * plot.getWidth() / w.count);
}

double View::timeStepFor (double seconds)
{
    // At most ten lines, the one at 0 s included: a 2 s window gets 0.5 s, not 0.2 s.
    for (auto step : { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0 })
        if (seconds / step < 10.0 - 1.0e-9)
            return step;
    return 0.05;
}

void View::paint (juce::Graphics& g)
{
    g.fillAll (WidgetColours::clear);
    const auto plot = getPlotArea();
    if (plot.getWidth() < 1 || plot.getHeight() < 1)
        return;

    const auto& capture = getShownCapture();
    const auto& caption = showsLeft ? leftCaption : rightCaption;
    const auto text = WidgetColours::text.get();

    // The rate check also protects the time grid: a rate of 0 would make the duration infinite and
    // its loop endless.
    if (capture.empty() || sampleRate <= 0.0)
    {
        g.setColour (text.withAlpha ((juce::uint8) 0xb2));
        g.setFont (12.0f);
        g.drawText (caption, plot.getX(), plot.getY(), 60, 18, juce::Justification::topLeft, true);
        return;
    }

    const auto window = computeWindow();
    const auto middle = plot.getY() + plot.getHeight() / 2;
    // Full scale takes 0.48 of the height on each side of the middle, so the outer grid lines stay
    // just inside: a plot 60 high at y 14 has its middle at 44 and those lines at 15 and 72.
    const auto scale = (float) plot.getHeight() * 0.48f;

    // Amplitude grid.
    g.setFont (10.0f);
    const std::pair<float, const char*> levels[] = { { 1.0f, "1.0" }, { 0.5f, "0.5" }, { 0.0f, "0" }, { -0.5f, "-0.5" }, { -1.0f, "-1.0" } };
    for (auto [value, label] : levels)
    {
        const auto y = (int) ((float) middle - value * scale);
        g.setColour (grid.withAlpha ((juce::uint8) 0x80));
        g.fillRect (plot.getX(), y, plot.getWidth(), 1);
        g.setColour (text.withAlpha ((juce::uint8) 0xcc));
        g.drawText (label, 6, y - 7, 32, 14, juce::Justification::centredRight, true);
    }

    // Time grid from the window's left edge; the right view labels it.
    const auto duration = (double) window.count / sampleRate;
    const auto step = timeStepFor (duration);
    for (int n = 0;; ++n)
    {
        const auto t = n * step;
        // The tolerance keeps the line at the right edge when n * step rounds to a hair above the
        // duration.
        if (t > duration + 1.0e-9)
            break;
        const auto x = plot.getX() + juce::roundToInt (t / (duration / plot.getWidth()));
        g.setColour (grid.withAlpha ((juce::uint8) 0x80));
        g.fillRect (x, plot.getY(), 1, plot.getHeight());
        if (! showsLeft)
        {
            g.setColour (text.withAlpha ((juce::uint8) 0xbf));
            g.drawText (juce::String (juce::roundToInt (t * 1000.0)) + " ms", x + 2, plot.getBottom() + 2, 50, 14,
                juce::Justification::topLeft, false);
        }
    }

    g.setColour (text.withAlpha ((juce::uint8) 0xcc));
    g.setFont (12.0f);
    g.drawText (caption, plot.getX() + 4, plot.getY() + 2, 60, 16, juce::Justification::topLeft, false);

    paintTrace (g, capture, window, plot, middle, scale);
    paintRms (g, capture, window, plot, middle, scale);

    if (showsLeft)
    {
        if (leftPeakIndex >= 0)
            paintMarker (g, leftPeakIndex, peakMarker, 0xcc, peakLabel, 40, plot);
        if (pulseIndex >= 0)
            paintMarker (g, pulseIndex, pulseMarker, 0xe6, pulseLabel, 45, plot);
    }
}

// Below four samples a pixel this interpolates a connected curve. Above that, each column gets a
// vertical line from its lowest to its highest sample, so a one-sample pulse can't fall between
// pixels.
void View::paintTrace (juce::Graphics& g, const std::vector<float>& capture, Window w, juce::Rectangle<int> plot, int middle, float scale) const
{
    g.setColour ((showsLeft ? leftTrace : rightTrace).withAlpha ((juce::uint8) 0x85));
    const auto width = plot.getWidth();
    const auto perPixel = (double) w.count / width;

    if (perPixel < 4.0)
    {
        GappedPath trace;
        for (int j = 0; j < width; ++j)
        {
            const auto p = w.start + j * perPixel;
            const auto i = (int) std::floor (p);
            float value = 0.0f;
            // Interpolation needs a right-hand neighbour inside the window, so the window's last
            // sample is drawn at its own value.
            if (i >= w.start && i < w.end)
            {
                const auto a = sampleAt (capture, i), b = sampleAt (capture, i + 1);
                value = a + (b - a) * (float) (p - i);
            }
            else if (i >= 0 && i < (int) capture.size())
            {
                value = capture[(size_t) i];
            }

            trace.add ((float) (plot.getX() + j), std::isfinite (value) ? (float) middle - value * scale : value);
        }
        g.strokePath (trace.path, juce::PathStrokeType (1.6f));
        return;
    }

    for (int j = 0; j < width; ++j)
    {
        const auto from = juce::jlimit (w.start, w.end, w.start + (int) std::floor (j * perPixel));
        // With 10 samples a pixel, column 3 covers offsets 30 to 39. The lower limit keeps at
        // least one sample in each column.
        const auto to = juce::jlimit (from, w.end, w.start + (int) std::floor ((j + 1) * perPixel) - 1);
        auto lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
        for (int i = from; i <= to; ++i)
        {
            const auto v = sampleAt (capture, i);
            if (! std::isfinite (v))
                continue;
            lo = juce::jmin (lo, v);
            hi = juce::jmax (hi, v);
        }
        if (lo > hi)
            continue; // no finite sample in this column
        const auto x = (float) (plot.getX() + j);
        g.drawLine (x, (float) middle - lo * scale, x, (float) middle - hi * scale, 1.6f);
    }
}

// Averages about 2 ms around each column: at 48000 Hz half is 48, so up to 97 samples count. The
// stretch is cut at the window's ends, where the curve rests on fewer samples.
void View::paintRms (juce::Graphics& g, const std::vector<float>& capture, Window w, juce::Rectangle<int> plot, int middle, float scale) const
{
    const auto half = juce::jmax (4, juce::roundToInt (sampleRate * 0.002)) / 2;
    const auto width = plot.getWidth();
    const auto perPixel = (double) w.count / width;

    GappedPath curve;
    for (int j = 0; j < width; ++j)
    {
        const auto centre = w.start + (int) std::floor (j * perPixel);
        const auto from = juce::jlimit (w.start, w.end, centre - half);
        const auto to = juce::jlimit (w.start, w.end, centre + half);
        double sum = 0.0;
        int finite = 0;
        for (int i = from; i <= to; ++i)
        {
            const auto v = sampleAt (capture, i);
            if (std::isfinite (v))
            {
                sum += (double) v * v;
                ++finite;
            }
        }

        // A stretch without any finite sample breaks the curve, as it breaks the trace.
        const auto rms = finite > 0 ? (float) std::sqrt (sum / finite) : std::numeric_limits<float>::quiet_NaN();
        curve.add ((float) (plot.getX() + j), (float) middle - rms * scale);
    }
    g.setColour (WidgetColours::text.withAlpha ((juce::uint8) 0xf2));
    g.strokePath (curve.path, juce::PathStrokeType (2.2f));
}

void View::paintMarker (juce::Graphics& g, int index, juce::Colour colour, juce::uint8 lineAlpha, const juce::String& label, int labelWidth,
    juce::Rectangle<int> plot) const
{
    const auto x = markerX (index);
    g.setColour (colour.withAlpha (lineAlpha));
    g.drawLine ((float) x, (float) plot.getY(), (float) x, (float) plot.getBottom(), 1.6f);
    g.setColour (colour);
    g.setFont (12.0f);
    g.drawText (label, x + 3, plot.getY() + 2, labelWidth, 14, juce::Justification::topLeft, false);
}

// sliderPos is the thumb's centre in pixels, not the slider's value, so the accent fill runs from
// x up to it.
void ReservePanel::MiniSliderLnF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
    float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto dimmed = ! slider.isEnabled() || (slider.getParentComponent() != nullptr && ! slider.getParentComponent()->isEnabled());
    const auto alpha = dimmed ? 0.45f : 1.0f;
    const auto centreY = (float) y + (float) height * 0.5f;

    g.setColour (WidgetColours::text.withAlpha (0.18f * alpha));
    g.fillRoundedRectangle ((float) x, centreY - 1.5f, (float) width, 3.0f, 1.5f);
    g.setColour (WidgetColours::primaryAccent.withAlpha (0.7f * alpha));
    g.fillRoundedRectangle ((float) x, centreY - 1.5f, juce::jmax (0.0f, sliderPos - (float) x), 3.0f, 1.5f);

    g.setColour (WidgetColours::text.withAlpha (alpha));
    g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ sliderPos, centreY }));
    g.setColour (WidgetColours::primaryAccent.withAlpha (alpha));
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ sliderPos, centreY }));
}
