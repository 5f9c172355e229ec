#include "ui/waveform/WaveformPlotPainter.h"

#include "ui/waveform/WaveformColours.h"
#include "ui/waveform/WaveformColumnHistory.h"
#include "ui/waveform/WaveformDecimation.h"
#include "ui/waveform/WaveformScale.h"
#include "ui/waveform/WaveformTransport.h"

#include <cmath>

namespace
{
juce::Colour alpha (juce::Colour c, int a)
{
    return c.withAlpha ((juce::uint8) a);
}

float plotRadius (float pw, float ph)
{
    return juce::jmin (juce::jmin (pw, ph) / 2.0f, 15.0f);
}
} // namespace

juce::Rectangle<float> WaveformPlotPainter::plotArea (int width, int height)
{
    return { 65.0f, 40.0f, (float) (width - 75), (float) (height - 70) };
}

void WaveformPlotPainter::paintCard (juce::Graphics& g, int width, int height)
{
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    const auto radius = plotRadius ((float) width, (float) height);
    g.setGradientFill (WaveformColours::cardFillGradient (bounds));
    g.fillRoundedRectangle (bounds, radius);
    g.setGradientFill (WaveformColours::cardBorderGradient (bounds));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, radius, 1.4f);
}

void WaveformPlotPainter::paintGridLabelsAndLines (juce::Graphics& g, int width, int height, float floorDb)
{
    const auto plot = plotArea (width, height);
    const auto ph = plot.getHeight();

    g.setColour (alpha (WaveformColours::gridLabelText, 204));
    for (int v = 2; (float) v >= floorDb; v -= 2)
        g.drawText (juce::String (v) + " dB", 10, (int) WaveformScale::yForDb ((float) v, floorDb, ph) - 10, 50, 20, juce::Justification::topRight, true);

    juce::Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (plot, plotRadius (plot.getWidth(), ph));
    g.reduceClipRegion (clip);
    g.setColour (alpha (WaveformColours::gridLine, 128));
    for (int v = 2; (float) v >= floorDb; v -= 2)
        g.fillRect (65.0f, (float) (int) WaveformScale::yForDb ((float) v, floorDb, ph), plot.getWidth(), 1.0f);
}

void WaveformPlotPainter::paintGrid (juce::Graphics& g, int width, int height, float floorDb)
{
    if (! hasPlot (width, height))
        return;
    const auto plot = plotArea (width, height);
    const auto radius = plotRadius (plot.getWidth(), plot.getHeight());
    g.setColour (alpha (WaveformColours::plotBackground, 102));
    g.fillRoundedRectangle (plot, radius);
    paintGridLabelsAndLines (g, width, height, floorDb);
    g.setGradientFill (WaveformColours::cardBorderGradient (plot));
    g.drawRoundedRectangle (65.5f, 40.5f, plot.getWidth() - 1.0f, plot.getHeight() - 1.0f, radius, 1.4f);
}

void WaveformPlotPainter::paintAxisHover (juce::Graphics& g, int height)
{
    g.setColour (alpha (WaveformColours::axisHoverFill, 8));
    g.fillRect (0, 0, 65, height);
    g.setColour (alpha (WaveformColours::axisHoverLine, 38));
    g.drawLine (65.0f, 0.0f, 65.0f, (float) height, 0.5f);
}

void WaveformPlotPainter::paintTraces (juce::Graphics& g, const WaveformColumnHistory& history, const View& v, Traces traces)
{
    visibleColumns = 0;
    for (auto& p : points)
        p.clear();

    const auto w = WaveformTransport::clampWindow (v.windowSeconds);
    const auto count = history.getCount();
    const auto wanted = (int) std::min<int64_t> ((int64_t) std::nearbyint (w * v.columnsPerSecond), count);
    visibleColumns = history.copyLastAll (wanted, v.offsetColumns, copies[0], copies[1], copies[2]);
    if (visibleColumns <= 1 || ! hasPlot (v.width, v.height))
        return;

    const auto plot = plotArea (v.width, v.height);
    const auto pw = plot.getWidth(), ph = plot.getHeight();
    WaveformDecimation::decimateForDisplay (copies[0], (int) pw, points[0]);
    WaveformDecimation::decimateForDisplay (copies[1], (int) pw, points[1]);
    WaveformDecimation::decimateMinForDisplay (copies[2], (int) pw, points[2]);

    juce::Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (plot, plotRadius (pw, ph));
    g.reduceClipRegion (clip);

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::mitered;
    auto build = [&] (const std::vector<float>& pts, float baseline, juce::Path& line, juce::Path& area)
    {
        const auto k = juce::jmax (1, (int) pts.size());
        const auto xOf = [&] (size_t j) { return 65.0f + (float) j * pw / (float) k; };
        area.startNewSubPath (xOf (0), baseline);
        for (size_t j = 0; j < pts.size(); ++j)
        {
            const juce::Point<float> p (xOf (j), WaveformScale::yForDb (pts[j], v.floorDb, ph));
            if (j == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
            area.lineTo (p);
        }
        area.lineTo (xOf (pts.size() - 1), baseline);
        area.closeSubPath();
    };

    const auto zeroY = WaveformScale::yForDb (0.0f, v.floorDb, ph);
    const auto bottom = (float) v.height - 30.0f;

    if (traces.gainReduction)
    {
        juce::Path line, area;
        build (points[2], zeroY, line, area);
        const juce::Colour fill = WaveformColours::waveformGainReductionFill;
        g.setGradientFill (juce::ColourGradient (alpha (fill, 102), 0.0f, zeroY, alpha (fill, 3), 0.0f, 40.0f + ph, false));
        g.fillPath (area);
        const juce::Colour lineColour = WaveformColours::waveformGainReductionLine;
        g.setColour (alpha (lineColour, 204));
        g.strokePath (line, juce::PathStrokeType (1.0f, joint, juce::PathStrokeType::butt));
        g.setColour (alpha (lineColour, 153));
        g.fillRect (65.0f, (float) (int) zeroY, pw, 1.0f);
    }
    if (traces.output)
    {
        juce::Path line, area;
        build (points[1], bottom, line, area);
        const juce::Colour fill = WaveformColours::waveformOutputFill;
        g.setGradientFill (juce::ColourGradient (alpha (fill, 178), 0.0f, 40.0f, alpha (fill, 3), 0.0f, bottom, false));
        g.fillPath (area);
        g.setColour (alpha (WaveformColours::waveformOutputLine, 230));
        g.strokePath (line, juce::PathStrokeType (0.7f, joint, juce::PathStrokeType::butt));
    }
    if (traces.input)
    {
        juce::Path line, area;
        build (points[0], bottom, line, area);
        const juce::Colour top = WaveformColours::waveformInputColour;
        g.setGradientFill (juce::ColourGradient (alpha (top, 178), 0.0f, 40.0f, alpha (WaveformColours::waveformInputFillEnd, 3), 0.0f, bottom, false));
        g.fillPath (area);
        g.setColour (alpha (top, 230));
        g.strokePath (line, juce::PathStrokeType (0.35f, joint, juce::PathStrokeType::butt));
    }

    paintEdgeFades (g, v.width, v.height);
}

void WaveformPlotPainter::paintEdgeFades (juce::Graphics& g, int width, int height)
{
    const auto plot = plotArea (width, height);
    const auto pw = plot.getWidth();
    const auto e = juce::jmin (pw / 2.0f, 18.0f);
    const juce::Colour background = WaveformColours::plotBackground;

    if (! fadesValid || fadeWidth != width || fadeColour != background)
    {
        leftFade = juce::ColourGradient (alpha (background, 230), 65.0f, 0.0f, alpha (background, 0), 65.0f + e, 0.0f, false);
        rightFade = juce::ColourGradient (alpha (background, 230), 65.0f + pw, 0.0f, alpha (background, 0), 65.0f + pw - e, 0.0f, false);
        fadesValid = true;
        fadeWidth = width;
        fadeColour = background;
    }

    g.setGradientFill (leftFade);
    g.fillRect (65.0f, 40.0f, e, plot.getHeight());
    g.setGradientFill (rightFade);
    g.fillRect (65.0f + pw - e, 40.0f, e, plot.getHeight());
}

void WaveformPlotPainter::invalidateCaches()
{
    fadesValid = false;
    for (auto& c : labelCache)
        c = {};
}

void WaveformPlotPainter::paintLabelBox (juce::Graphics& g, int slot, const juce::String& text, juce::Rectangle<int> box, float a, bool cache, juce::Colour outline)
{
    const juce::Font font (12.0f);
    const auto fb = box.toFloat();
    const auto radius = plotRadius (fb.getWidth(), fb.getHeight());

    if (! cache)
    {
        g.setColour (WaveformColours::markerLabelFill.get().withAlpha (0.85f * a));
        g.fillRoundedRectangle (fb, radius);
        g.setColour (outline.withAlpha (a));
        g.drawRoundedRectangle (fb, radius, 1.4f);
        g.setColour (TimelineColours::primaryText.get().withAlpha (a));
        g.setFont (font);
        g.drawText (text, box.reduced (4, 2), juce::Justification::centred, true);
        return;
    }

    auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f))
        scale = 1.0f;
    const auto pxW = juce::jmax (1, (int) std::nearbyint ((float) box.getWidth() * scale));
    const auto pxH = juce::jmax (1, (int) std::nearbyint ((float) box.getHeight() * scale));
    auto& entry = labelCache[(size_t) slot];

    if (entry.text != text || ! entry.image.isValid() || entry.image.getWidth() != pxW || entry.image.getHeight() != pxH)
    {
        entry.image = juce::Image (juce::Image::ARGB, pxW, pxH, true);
        juce::Graphics ig (entry.image);
        ig.addTransform (juce::AffineTransform::scale (scale));
        const juce::Rectangle<float> r (0.0f, 0.0f, fb.getWidth(), fb.getHeight());
        ig.setColour (WaveformColours::markerLabelFill.get().withAlpha ((juce::uint8) 217));
        ig.fillRoundedRectangle (r, radius);
        ig.setColour (outline);
        ig.drawRoundedRectangle (r, radius, 1.4f);
        ig.setColour (TimelineColours::primaryText);
        ig.setFont (font);
        ig.drawText (text, juce::Rectangle<int> (4, 2, box.getWidth() - 8, box.getHeight() - 4), juce::Justification::centred, true);
        entry.text = text;
    }

    g.setOpacity (a);
    g.drawImage (entry.image, fb);
    g.setOpacity (1.0f);
}

void WaveformPlotPainter::paintPeakMarkers (juce::Graphics& g, const WaveformPeakMarkers& markers, const View& v, bool cacheLabels, juce::Colour outline)
{
    const auto plot = plotArea (v.width, v.height);
    const auto pw = plot.getWidth(), ph = plot.getHeight();
    if (! (pw > 0.0f && ph > 0.0f))
        return;

    const auto w = WaveformTransport::clampWindow (v.windowSeconds);
    const juce::Font font (12.0f);
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (plot.toNearestInt());

    const auto& all = markers.get();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto& m = all[i];
        if (! m.active || m.valueDb < -900.0f)
            continue;

        const auto x = (float) (v.width - 10) - (float) (pw / w * m.ageSeconds);
        const auto y = WaveformScale::yForDb (m.valueDb, v.floorDb, ph);
        const auto f = (x - 65.0f) / pw;
        const auto a = f > 0.1f ? 1.0f : juce::jmin (1.0f, (f - 0.05f) / 0.05f);
        if (a <= 0.0f)
            continue;

        const auto text = juce::String (m.valueDb, 1) + " dB";
        const auto boxW = (int) std::ceil (font.getStringWidthFloat (text)) + 8;
        const auto boxH = (int) std::ceil (font.getHeight()) + 4;
        const auto left = (int) std::nearbyint (x) - boxW / 2;
        const auto top = (int) std::nearbyint (y) + 10;

        g.setColour (WaveformColours::waveformInputColour.get().withAlpha (a));
        g.drawLine (x, y, x, (float) top - 1.0f, 1.0f);
        paintLabelBox (g, (int) i, text, { left, top, boxW, boxH }, a, cacheLabels, outline);
    }
}
