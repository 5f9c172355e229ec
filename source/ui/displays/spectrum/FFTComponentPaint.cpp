/*
 * Draws the analyser from back to front: a cached layer with the backdrop, grid and labels, then
 * the curves of the switched-on channels, then a cached layer with the edge fades and the frame.
 * paint() folds colours and the dB floor into one key for both caches, so that only the curves
 * need drawing afresh. Grid and curves share levelY() for the vertical axis; the horizontal axis
 * spans the three decades from 20 Hz to 20 kHz. paint() also records which analysed frame was last
 * shown in full.
 */
#include "ui/displays/spectrum/FFTComponent.h"

#include "ui/displays/spectrum/SpectrumColours.h"
#include "ui/foundation/PaintedArea.h"

namespace
{
const float gridFrequencies[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
// layerKey() repeats this value as a literal, so the two have to change together.
const juce::Colour zeroLine (0xFF888888);

juce::Colour alpha (juce::Colour c, int a)
{
    // The cast selects JUCE's 0 to 255 overload of withAlpha rather than the one taking a 0 to 1
    // float; a must therefore fit in a byte.
    return c.withAlpha ((juce::uint8) a);
}

juce::Colour alphaFraction (juce::Colour c, float a)
{
    return c.withAlpha ((juce::uint8) (a <= 0.0f ? 0 : a >= 1.0f ? 255
                                                                 : juce::roundToInt (a * 255.0f)));
}

// Maps 0 dB to the top of the plot and the floor to its bottom. With floor -100, y0 38 and ph 200,
// -20 dB gives 80 * -200 / 100 + 200 + 38 = 78. The floor must be below 0, or the division fails,
// and levels outside the range land outside the plot, so callers clamp where that matters.
float levelY (float db, float floor, float y0, float ph)
{
    return (db - floor) * (-ph) / (0.0f - floor) + ph + y0;
}
} // namespace

juce::uint32 FFTComponent::layerKey() const
{
    using namespace DisplayColours;
    const auto grid = juce::Colour (graphGridLine);
    // Each colour but the last has its own multiplier, so equal colours do not cancel each other
    // in the XOR. The size is not mixed in here; paint() passes it to the caches beside the key.
    const auto key = ((juce::uint32) SpectrumColours::stereoTrace.getARGB() * 0x165667B1u)
                     ^ (alpha (grid, 64).getARGB() * 0x9E37u) ^ (0xFF888888u * 0x27D4EB2Fu) ^ (alpha (grid, 128).getARGB() * 0x9E3779B1u)
                     ^ (alpha (graphAxisLabel, 204).getARGB() * 0x85EBCA77u) ^ scopeBackground.getARGB();
    // The floor decides the level lines, so it is part of the key.
    return key ^ ((juce::uint32) juce::roundToInt (-dbFloor) * 0x2545F491u);
}

void FFTComponent::paintBackgroundLayer (juce::Graphics& g, const FftLayoutMetrics& m, int w, int h) const
{
    using namespace DisplayColours;
    const auto x0 = (float) m.plotLeft, y0 = (float) m.plotTop;
    const auto pw = (float) (w - m.plotRight - m.plotLeft), ph = (float) (h - m.plotTop - m.plotBottom);
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    const auto bottom = y0 + ph, xm = x0 + pw * 0.5f;
    const juce::Colour bg = scopeBackground, stereo = SpectrumColours::stereoTrace, sidesC = SpectrumColours::sidesTrace;
    const juce::Colour grid = graphGridLine;

    g.fillAll (alpha (bg, 20));
    juce::ColourGradient body (alpha (bg, 87), xm, y0, alpha (bg, 20), xm, bottom, false);
    body.addColour (0.42, alpha (stereo, 20));
    body.addColour (1.0, alpha (bg, 46));
    g.setGradientFill (body);
    g.fillRoundedRectangle (x0, y0, pw, ph, m.cornerRadius);
    g.setGradientFill (juce::ColourGradient (alpha (sidesC, 18), xm, y0, alpha (stereo, 0), xm, y0 + ph * 0.36f, false));
    g.fillRoundedRectangle (x0, y0, pw, ph, m.cornerRadius);

    {
        // The rounded clip is for the grid lines alone: the labels that follow lie outside the
        // plot, so the state has to be restored before they are drawn.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (x0, y0, pw, ph, m.cornerRadius);
        g.reduceClipRegion (clip);

        for (const auto f : gridFrequencies)
        {
            // log10(1000) is the three decades of the axis. With pw 300 and x0 50, 200 Hz is one
            // decade up and lands at 150.
            const auto x = std::log10 (f / 20.0f) / std::log10 (1000.0f) * pw + x0;
            // Exact float comparison works because f comes from the same literals in
            // gridFrequencies; a new frequency there stays faint unless it is added here too.
            const auto major = f == 20.0f || f == 100.0f || f == 1000.0f || f == 10000.0f || f == 20000.0f;
            g.setColour (alpha (grid, major ? 82 : 41));
            // Rounding to a whole pixel keeps the line one sharp column instead of a blend over
            // two.
            g.fillRect ((float) juce::roundToInt (x), y0, 1.0f, ph);
        }
        // Counts down from 0 in steps of 20, so a floor of -90 would end at the -80 line. The
        // label loop below has to use the same steps.
        for (float d = 0.0f; d >= dbFloor; d -= 20.0f)
        {
            const auto y = levelY (d, dbFloor, y0, ph);
            g.setColour (std::abs (d) < 0.001f ? alpha (zeroLine, 97) : alpha (grid, 61));
            g.fillRect (x0, (float) juce::roundToInt (y), pw, 1.0f);
        }
    }

    g.setColour (alpha (graphAxisLabel, 153));
    g.setFont (juce::Font (m.labelFontHeight, juce::Font::bold));
    for (const auto f : gridFrequencies)
    {
        const auto x = std::log10 (f / 20.0f) / std::log10 (1000.0f) * pw + x0;
        const auto text = f < 1000.0f ? juce::String ((int) f) : juce::String ((int) f / 1000) + "k";
        // Centres a 34 px box on the grid line and keeps it inside the component. With side
        // margins of 50 the boxes start between 33 and w - 67, so the limits only come into play
        // if the margins get narrower.
        const auto bx = juce::jmax (0, juce::jmin (juce::jmax (0, w - 34), juce::roundToInt (x) - 17));
        g.drawText (text, bx, h - m.plotBottom + 5, 34, 16, juce::Justification::centred, true);
    }
    for (float d = 0.0f; d >= dbFloor; d -= 20.0f)
    {
        const auto y = juce::roundToInt (levelY (d, dbFloor, y0, ph));
        // The 16 px label is centred on its line, then pushed back inside the plot at the ends.
        // With the plot from 38 to 238, the 0 dB label moves from 30 to 38 and the one at the
        // floor from 230 to 222.
        auto by = y - 8;
        if (by < juce::roundToInt (y0))
            by = juce::roundToInt (y0);
        else if (by > juce::roundToInt (bottom) - 16)
            by = juce::roundToInt (bottom) - 16;
        g.drawText (juce::String ((int) d), juce::jmax (0, m.plotLeft - 44), by, 38, 16, juce::Justification::topRight, true);
    }
}

void FFTComponent::paintOverlayLayer (juce::Graphics& g, const FftLayoutMetrics& m, int w, int h) const
{
    using namespace DisplayColours;
    const auto x0 = (float) m.plotLeft, y0 = (float) m.plotTop;
    const auto pw = (float) (w - m.plotRight - m.plotLeft), ph = (float) (h - m.plotTop - m.plotBottom);
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    const auto ym = y0 + ph * 0.5f, bottom = y0 + ph;
    const juce::Colour bg = scopeBackground;
    // This layer lies over the curves, so the fades dim them towards both sides. The left gradient
    // is fully transparent after 8% of the width, and the rest of its 10% strip adds nothing.
    g.setGradientFill (juce::ColourGradient (alpha (bg, 76), x0, ym, alpha (bg, 0), x0 + pw * 0.08f, ym, false));
    g.fillRect (x0, y0, juce::jmax (pw * 0.1f, 0.0f), ph);
    g.setGradientFill (juce::ColourGradient (alpha (bg, 0), x0 + pw - pw * 0.1f, ym, alpha (bg, 61), x0 + pw, ym, false));
    g.fillRect (x0 + pw - pw * 0.1f, y0, juce::jmax (pw * 0.1f, 0.0f), ph);

    juce::ColourGradient frame (graphBorderStart, x0, y0, graphBorderEnd, x0 + pw, bottom, false);
    frame.addColour (0.08, graphBorderHighlight);
    frame.addColour (0.87, graphBorderMid);
    g.setGradientFill (frame);
    g.drawRoundedRectangle (x0 + 0.5f, y0 + 0.5f, juce::jmax (pw - 1.0f, 0.0f), juce::jmax (ph - 1.0f, 0.0f), m.cornerRadius, 1.4f);
}

// k scales the opacity of the fill only; the strokes keep their strength however many channels are
// on.
void FFTComponent::paintChannel (juce::Graphics& g, int channel, juce::Rectangle<float> plot, float k) const
{
    const auto* levels = analysis.getLevels (channel);
    const auto n = analysis.getPointCount();
    if (n <= 1)
        return;

    const auto x0 = plot.getX(), y0 = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const auto bottom = y0 + ph, xm = x0 + pw * 0.5f;
    // One curve point per pixel column plus the closing edge, but no more than there are levels.
    // At least two are needed, as x below divides by q - 1.
    const auto q = juce::jmax (2, juce::jmin (n, juce::roundToInt (pw) + 1));

    juce::Path curve, fill;
    for (int a = 0; a < q; ++a)
    {
        // The loudest point of each column, so narrow peaks survive the decimation.
        const auto first = (int) ((long long) a * n / q);
        auto last = (int) ((long long) (a + 1) * n / q);
        last = last < first + 1 ? first + 1 : juce::jmin (last, n);
        auto peak = levels[first];
        for (int i = first + 1; i < last; ++i)
            peak = juce::jmax (peak, levels[i]);

        // x is linear in the column index, so the levels must come evenly spaced along the log
        // axis for the curve to match the grid.
        const auto x = (float) a / (float) (q - 1) * pw + x0;
        const auto y = juce::jlimit (y0, bottom, levelY (peak, dbFloor, y0, ph));
        if (a == 0)
        {
            curve.startNewSubPath (x, y);
            fill.startNewSubPath (x, bottom);
        }
        else
        {
            curve.lineTo (x, y);
        }
        fill.lineTo (x, y);
    }
    // The fill is closed along the baseline while the curve stays open, so the strokes below draw
    // no line down the sides or along the bottom.
    fill.lineTo (x0 + pw, bottom);
    fill.closeSubPath();

    const auto c = SpectrumColours::traceOf (channel);
    // With k 0.72 the top alpha is 0.34 * 0.72 * 255, rounded to 62; a channel shown alone gets
    // 87.
    juce::ColourGradient gradient (alphaFraction (c, 0.34f * k), xm, y0, alpha (c, 5), xm, bottom, false);
    gradient.addColour (0.38, alphaFraction (c, 0.2f * k));
    gradient.addColour (0.78, alphaFraction (c, 0.07f * k));
    g.setGradientFill (gradient);
    g.fillPath (fill);

    const auto heavy = channel == 0;
    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    // Three strokes, each over the last: a dark shadow shifted down by 0.9, a wide faint glow,
    // then the thin bright line. Channel 0 gets the stronger glow and line.
    g.setColour (alpha (DisplayColours::scopeBackground, 107));
    g.strokePath (curve, juce::PathStrokeType (2.4f, joint, juce::PathStrokeType::rounded), juce::AffineTransform::translation (0.0f, 0.9f));
    g.setColour (alpha (c, heavy ? 46 : 36));
    g.strokePath (curve, juce::PathStrokeType (heavy ? 2.1f : 1.7f, joint, juce::PathStrokeType::rounded));
    g.setColour (alpha (c, heavy ? 224 : 189));
    g.strokePath (curve, juce::PathStrokeType (heavy ? 0.85f : 0.72f, joint, juce::PathStrokeType::rounded));
}

void FFTComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto m = getLayoutMetrics();
    const auto pw = w - m.plotRight - m.plotLeft, ph = h - m.plotTop - m.plotBottom;
    // A paint that leaves part of the plot out (a button's hover) does not show the frame.
    if (pw < 1 || ph < 1 || paintShowsAllOf (g, *this, { m.plotLeft, m.plotTop, pw, ph }))
        paintedFrames = analysis.getFramesAnalysed();
    // With no room for a plot, the frame count has still been recorded above as shown.
    if (pw < 1 || ph < 1)
        return;

    const auto key = layerKey();
    // The callback holds m by reference, so it may only run inside draw() and must not be kept for
    // later.
    background.draw (g, 0, 0, w, h, key, [this, &m] (juce::Graphics& lg, int lw, int lh)
        { paintBackgroundLayer (lg, m, lw, lh); });

    const juce::Rectangle<float> plot ((float) m.plotLeft, (float) m.plotTop, (float) pw, (float) ph);
    {
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, m.cornerRadius);
        g.reduceClipRegion (clip);

        int on = 0;
        // Each button is used without a null check, so all of them must exist before the first
        // paint.
        for (auto& b : buttons)
            on += b->getToggleState() ? 1 : 0;
        // Several overlapping fills would hide one another at full strength, so they are thinned
        // once more than one channel is on.
        const auto k = on > 1 ? 0.72f : 1.0f;
        // Higher channels are painted over lower ones, which leaves channel 0 at the back.
        for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
            if (buttons[(size_t) c]->getToggleState())
                paintChannel (g, c, plot, k);
    }

    overlay.draw (g, 0, 0, w, h, key, [this, &m] (juce::Graphics& lg, int lw, int lh)
        { paintOverlayLayer (lg, m, lw, lh); });
}
