/*
 * Paints a history of level rows as line slices receding in time through a box with grid, frame,
 * axes and labels, either shifted flat or in perspective. One transform is computed per paint and
 * used for both the box and the slices, which is what keeps them lined up. The box art comes from
 * a layer redrawn when its key changes, while the slices are rebuilt on each paint that has rows.
 * Slices are thinned, sorted far to near, reduced to about a column per pixel, projected and
 * rasterised into a layer at physical pixel size. That layer, the alpha plane and the column and
 * point buffers are members reused between paints, so their sizes and leftover ink must be kept in
 * step.
 */
#include "ui/displays/spectrogram/SpectrogramComponent.h"

#include "ui/displays/common/DisplayColours.h"
#include "ui/foundation/DirectImageDraw.h"
#include "ui/foundation/PaintedArea.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
    #include <xmmintrin.h>
#endif

namespace
{
// In Hz. These place both the grid lines and the frequency labels. A label shows whole hertz below
// 1000 and truncated whole kilohertz from there on, so a value such as 1500 would read "1k".
const float gridFrequencies[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 5000.0f, 10000.0f, 20000.0f };

// The slice ramp, by the colour-table slots that hold its colours under the default theme.
juce::Colour rampColour (int i)
{
    namespace C = Theme::Colours;
    switch (i)
    {
        case 0:
            return C::accentSecondary;
        case 1:
            return C::secondaryIndigoV3;
        case 2:
            return C::accentPurple;
        case 3:
            return C::accentViolet;
        case 4:
            return C::accentPrimary;
        case 5:
            return C::accentFuchsia;
        case 6:
            return C::accentPrimaryBright;
        // Slot 7, the far end of the ramp, and also any index outside 0 to 6.
        default:
            return C::primaryPurpleV5;
    }
}

// Replaces the colour's alpha rather than multiplying it. The clamp comes before the narrowing
// cast, because 300 would otherwise wrap round to 44.
juce::Colour withAlphaByte (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha));
}

// Rounds to the nearest byte: 0.08 gives 20.4 and so alpha 20.
juce::Colour withAlphaFraction (juce::Colour c, float fraction)
{
    return withAlphaByte (c, (int) std::lround (fraction * 255.0f));
}

// Steps down from 0 dB, not from the top of the view: a minDb of -70 gives 0, -20, -40 and -60. A
// minDb above 0 gives no levels at all.
std::vector<float> gridLevels (float minDb)
{
    std::vector<float> levels;
    for (float l = 0.0f; l >= minDb; l -= 20.0f)
        levels.push_back (l);
    return levels;
}

bool finitePoint (juce::Point<float> p)
{
    return std::isfinite (p.x) && std::isfinite (p.y);
}

// Drops the whole line when either end failed to project to a finite point.
void line (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width)
{
    if (finitePoint (a) && finitePoint (b))
        g.drawLine ({ a, b }, width);
}

#if defined(__SSE2__)
// Picks per lane by bit masking, so each mask lane must be all ones or all zeros, as the SSE
// comparisons produce.
inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

// levelToY for four levels, with the same operations in the same order (std::clamp's
// comparisons, a finite test that NaN and infinities fail), so the points come out the same.
inline __m128 levelsToY (const SpectrogramViewSettings& v, __m128 level, int height) noexcept
{
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    const auto lo = _mm_set1_ps (v.minDb), hi = _mm_set1_ps (v.maxDb);
    // A NaN level fails both range comparisons and passes through them unchanged, so the finite
    // test has to come after the clamps.
    auto c = select (_mm_cmplt_ps (hi, level), hi, level);
    c = select (_mm_cmplt_ps (level, lo), lo, c);
    // Subtracting a level from itself gives 0 only when it is finite. NaN and both infinities
    // therefore go to minDb, so even plus infinity lands on the floor and not at the top.
    c = select (_mm_cmpeq_ps (_mm_sub_ps (level, level), zero), c, lo);
    // With a range of -80 to 0 and a heightScale of 1, a level of -20 gives 60 / 80 = 0.75, which
    // ends up a quarter of the height from the top.
    const auto n = _mm_div_ps (_mm_mul_ps (_mm_set1_ps (v.heightScale), _mm_sub_ps (c, lo)), _mm_set1_ps (v.maxDb - v.minDb));
    auto m = select (_mm_cmplt_ps (one, n), one, n);
    m = select (_mm_cmplt_ps (n, zero), zero, m);
    // When minDb equals maxDb the division is 0 / 0. This turns the NaN into 0, which puts the
    // point at the full height, the bottom.
    m = select (_mm_cmpeq_ps (_mm_sub_ps (n, n), zero), m, zero);
    return _mm_mul_ps (_mm_sub_ps (one, m), _mm_set1_ps ((float) height));
}
#endif

// Takes two opposite edges, p0 to p1 and p2 to p3, both running the same way. Visiting p3 before
// p2 walks round the outline; in argument order the sides would cross into a bow tie.
juce::Path quad (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3)
{
    juce::Path p;
    p.startNewSubPath (p0);
    p.lineTo (p1);
    p.lineTo (p3);
    p.lineTo (p2);
    p.closeSubPath();
    return p;
}
} // namespace

// Leaves 4 pixels left and right, 35 above and 30 below: a 200 by 300 component gives an area at
// (4, 35) of 192 by 235. The inner limits keep both sides at least 1 pixel when the component is
// smaller than its margins.
juce::Rectangle<float> SpectrogramComponent::sliceArea() const noexcept
{
    const auto w = getWidth(), h = getHeight();
    return { 4.0f, 35.0f, (float) (juce::jmax (w - 4, 5) - 4), (float) (juce::jmax (h - 30, 36) - 35) };
}

// Rounds outwards so that partly covered pixels stay inside the clip, then cuts to the component.
// The result can be empty.
juce::Rectangle<int> SpectrogramComponent::intersectWithBounds (juce::Rectangle<float> r) const
{
    return r.getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void SpectrogramComponent::paint (juce::Graphics& g)
{
    // A paint that leaves part of the slices out (a button's hover) does not show the rows.
    if (paintShowsAllOf (g, *this, intersectWithBounds (sliceArea())))
        paintedHistoryVersion = history.getVersion();
    const auto w = getWidth(), h = getHeight();
    // The fixed margin comes off before the factor is applied: a width of 540 with a factor of 1
    // plots 400. The limits hold the plot to at least 1 pixel each way, however small the
    // component or factor.
    const auto plotW = juce::jmax (1, (int) std::nearbyint ((float) juce::jmax (1, w - 140) * plotWidthFactor));
    const auto plotH = juce::jmax (1, (int) std::nearbyint ((float) juce::jmax (1, h - 173) * plotHeightFactor));
    const auto timeDepth = SpectrogramViewTransform::timeDepthFor (visibleRows, timeDepthScale);
    const auto area = sliceArea();
    const auto t = SpectrogramViewTransform::compute (view, area, plotW, plotH, timeDepth);

    // Grid, frame, axes and labels change only with the view, size and theme, while the slices
    // move every frame: the art is kept in a layer keyed by everything it is drawn from.
    art.draw (g, 0, 0, w, h, artKey (t, plotW, plotH, timeDepth), [this, &t, area] (juce::Graphics& layer, int, int layerHeight)
        {
            // For other placements the box shows only its axes and labels. The saved state ends
            // with this block, so the slice clip does not cut off the hover box and labels, which
            // reach outside that area.
            if (view.placement == 0 || view.placement == 2)
            {
                juce::Graphics::ScopedSaveState state (layer);
                layer.reduceClipRegion (intersectWithBounds (area));
                drawFloorGrid (layer, t);
                drawFrameBox (layer, t);
            }

            if (warpHover)
            {
                layer.setColour (withAlphaByte (DisplayColours::textPrimary, 5));
                layer.fillRoundedRectangle (93.0f, (float) layerHeight - 25.0f, 100.0f, 20.0f, 2.0f);
            }

            juce::Graphics::ScopedSaveState state (layer);
            // Wider than the slice area so that labels around the box survive. Once cut to the
            // component, this clip spans the full width and everything from y = 35 down.
            layer.reduceClipRegion (intersectWithBounds ({ area.getX() - 72.0f, area.getY(), juce::jmax (area.getWidth() + 144.0f, 0.0f),
                juce::jmax (area.getHeight(), 0.0f) + 56.0f }));
            drawAxesAndLabels (layer, t);
        });

    const auto rows = history.newest (visibleRows);
    // drawSlices reads the first row without checking, so an empty history must stop here, leaving
    // only the art on screen.
    if (rows.empty())
        return;

    // This clip does more than trim: drawSlices sizes its pixel layer from the clip bounds it
    // finds on the context.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (intersectWithBounds (area));
    drawSlices (g, t, rows);
}

// The layer is reused for as long as this number stays the same. Any further value the art comes
// to depend on must be mixed in here, or a change to it would leave the old picture showing.
juce::uint32 SpectrogramComponent::artKey (const SpectrogramViewTransform& t, int plotW, int plotH, float timeDepth) const
{
    // FNV-1a over every value the art is drawn from.
    juce::uint32 h = 2166136261u;
    // The running hash carries over from one call to the next, so the order of the calls is part
    // of the key. It works on raw bytes, so 0.0f and -0.0f count as different and cost at most a
    // needless redraw.
    const auto mix = [&h] (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ bytes[i]) * 16777619u;
    };
    // Values are grouped into arrays of one type because such arrays have no padding; hashing a
    // mixed struct could pull in undefined bytes and change the key at random.
    const float values[] = { view.minDb, view.maxDb, view.heightScale, view.yaw, view.pitch, view.roll, view.depth, view.perspective,
        view.gridWarp, timeDepth, t.scale, t.offsetX, t.offsetY, t.referenceLevel, t.timeScale, t.cameraDistance };
    const int ints[] = { view.projection3D ? 1 : 0, view.placement, view.componentWidth, view.componentHeight, plotW, plotH,
        getWidth(), getHeight(), warpHover ? 1 : 0 };
    // Colours are resolved to plain ARGB here, so a theme change alters the key. The slice ramp is
    // left out because slices are not part of this layer.
    const juce::uint32 colours[] = { DisplayColours::scopeBackground.get().getARGB(), DisplayColours::graphGridLine.get().getARGB(),
        DisplayColours::scopeTrace.get().getARGB(), DisplayColours::textPrimary.get().getARGB() };
    mix (values, sizeof (values));
    mix (ints, sizeof (ints));
    mix (colours, sizeof (colours));
    return h;
}

void SpectrogramComponent::drawFloorGrid (juce::Graphics& g, const SpectrogramViewTransform& t) const
{
    // T is the full depth of the box and z0 its front, so time runs from z0 to z0 + T throughout
    // this method.
    const auto T = t.timeScale, R = t.referenceLevel, z0 = t.timeOrigin;
    const auto at = [&] (float u, float level, float time)
    { return t.toScreen (view, u, level, time); };
    const juce::Colour background = DisplayColours::scopeBackground;
    const juce::Colour grid = DisplayColours::graphGridLine;

    if (view.projection3D)
    {
        // These gradients are never painted directly. They serve as lookup tables by position from
        // 0 to 1, so their coordinates do not matter.
        juce::ColourGradient a (withAlphaFraction (background, 0.3f), 0.0f, 0.0f, withAlphaFraction (background, 0.08f), 0.0f, 1.0f, false);
        a.addColour (0.4, withAlphaFraction (DisplayColours::scopeTrace, 0.07f));
        a.addColour (1.0, withAlphaByte (background, 46));
        juce::ColourGradient b (withAlphaByte (background, 0), 0.0f, 0.0f, withAlphaFraction (background, 0.22f), 0.0f, 1.0f, false);
        b.addColour (0.41, withAlphaByte (background, 0));

        // The floor is filled as 24 flat-coloured strips, each projected on its own, so the
        // shading follows the floor as it turns and narrows with distance.
        for (int i = 0; i < 24; ++i)
        {
            const auto za = z0 + (float) i * T / 24.0f, zb = z0 + (float) (i + 1) * T / 24.0f;
            const auto strip = quad (at (0.0f, R, za), at (1.0f, R, za), at (0.0f, R, zb), at (1.0f, R, zb));
            // Samples the gradient at the middle of the strip and runs it backwards: the front
            // strip reads 47/48, about 0.98, and the rearmost 1/48, about 0.02.
            const auto y = 1.0 - (2.0 * i + 1.0) / 48.0;
            g.setColour (a.getColourAtPosition (y));
            g.fillPath (strip);
            g.setColour (b.getColourAtPosition (y));
            g.fillPath (strip);
        }

        g.setColour (withAlphaByte (grid, 66));
        g.strokePath (quad (at (0.0f, R, z0), at (1.0f, R, z0), at (0.0f, R, z0 + T), at (1.0f, R, z0 + T)),
            juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    const auto levels = gridLevels (view.minDb);
    // Upright grids at the front, each quarter of the depth and the back. Their opacity falls with
    // distance: 0.42, 0.35, 0.28, 0.21 and 0.14.
    for (int k = 0; k <= 4; ++k)
    {
        const auto z = z0 + (float) k * T / 4.0f;
        g.setColour (withAlphaFraction (grid, 0.42f - 0.07f * (float) k));
        for (auto level : levels)
            line (g, at (0.0f, level, z), at (1.0f, level, z), 0.8f);
        for (auto f : gridFrequencies)
        {
            const auto u = SpectrogramViewTransform::frequencyToX (f, view.gridWarp);
            line (g, at (u, view.minDb, z), at (u, view.maxDb, z), 0.8f);
        }
    }

    // Lines running front to back, which join the upright grids at the same frequencies and
    // levels.
    g.setColour (withAlphaByte (grid, 82));
    for (auto f : gridFrequencies)
    {
        const auto u = SpectrogramViewTransform::frequencyToX (f, view.gridWarp);
        for (auto level : levels)
            line (g, at (u, level, z0), at (u, level, z0 + T), 0.65f);
    }
}

void SpectrogramComponent::drawFrameBox (juce::Graphics& g, const SpectrogramViewTransform& t) const
{
    const auto R = t.referenceLevel, top = view.maxDb, z0 = t.timeOrigin, z1 = t.timeOrigin + t.timeScale;
    const auto at = [&] (float u, float level, float time)
    { return t.toScreen (view, u, level, time); };
    const auto front = quad (at (0.0f, R, z0), at (1.0f, R, z0), at (0.0f, top, z0), at (1.0f, top, z0));
    const auto back = quad (at (0.0f, R, z1), at (1.0f, R, z1), at (0.0f, top, z1), at (1.0f, top, z1));
    juce::Path edges;
    // Joins the four corners of the front face to the matching corners of the back face.
    for (const auto u : { 0.0f, 1.0f })
        for (const auto level : { R, top })
        {
            edges.startNewSubPath (at (u, level, z0));
            edges.lineTo (at (u, level, z1));
        }

    const auto stroke = [] (float width)
    { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
    const juce::Colour grid = DisplayColours::graphGridLine;

    // A wider copy of the front face in the background colour, shifted 0.9 down, sets it off from
    // the grid. Back, edges and front then follow with rising opacity, so the nearest lines end up
    // on top.
    g.setColour (withAlphaByte (DisplayColours::scopeBackground, 107));
    g.strokePath (front, stroke (2.6f), juce::AffineTransform::translation (0.0f, 0.9f));
    g.setColour (withAlphaByte (grid, 76));
    g.strokePath (back, stroke (0.9f));
    g.setColour (withAlphaByte (grid, 102));
    g.strokePath (edges, stroke (0.95f));
    g.setColour (withAlphaByte (grid, 153));
    g.strokePath (front, stroke (1.2f));
}

void SpectrogramComponent::drawAxesAndLabels (juce::Graphics& g, const SpectrogramViewTransform& t) const
{
    const auto R = t.referenceLevel, top = view.maxDb;
    const auto z0 = t.timeOrigin, z1 = t.timeOrigin + t.timeScale, zm = t.timeOrigin + t.timeScale / 2.0f;
    // With a positive yaw the level axis and its labels stand at the back of the box, otherwise at
    // the front.
    const auto backAxis = view.yaw > 0.0f;
    const auto zl = backAxis ? z1 : z0;
    const auto at = [&] (float u, float level, float time)
    { return t.toScreen (view, u, level, time); };

    std::vector<float> levels;
    // Unlike the grid, the labels count down from the top of the view. From 0 with R at -70 they
    // are 0, -20, -40 and -60, and the test below adds -70. With R at -80 the steps land on it and
    // nothing is added twice.
    for (auto l = top; l >= R; l -= 20.0f)
        levels.push_back (l);
    if (levels.empty() || R < levels.back())
        levels.push_back (R);

    // Four separate strokes: frequency along the front, level at the chosen end, and time along
    // both sides of the floor.
    juce::Path axis;
    axis.startNewSubPath (at (0.0f, R, z0));
    axis.lineTo (at (1.0f, R, z0));
    axis.startNewSubPath (at (0.0f, R, zl));
    axis.lineTo (at (0.0f, top, zl));
    axis.startNewSubPath (at (0.0f, R, z0));
    axis.lineTo (at (0.0f, R, z1));
    axis.startNewSubPath (at (1.0f, R, z0));
    axis.lineTo (at (1.0f, R, z1));

    const juce::PathStrokeType stroke (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (withAlphaByte (DisplayColours::scopeBackground, 107));
    g.strokePath (axis, juce::PathStrokeType (2.35f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
        juce::AffineTransform::translation (0.0f, 0.8f));
    g.setColour (withAlphaByte (DisplayColours::textPrimary, 117));
    g.strokePath (axis, stroke);

    const auto fontHeight = view.getLabelFontHeight();
    // Label boxes and gaps are laid out for a font height of 12 and scaled from there. At 18 the
    // factor is 1.5, so a 40 by 16 box becomes 60 by 24 and its offset from the axis grows from 48
    // to 72.
    const auto v = fontHeight / 12.0f;
    const auto bw = (int) std::nearbyint (40.0f * v), bh = (int) std::nearbyint (16.0f * v), hh = bh / 2;
    const auto dx = (int) std::nearbyint (48.0f * v), g4 = (int) std::nearbyint (4.0f * v), p6 = (int) std::nearbyint (6.0f * v);
    g.setColour (withAlphaByte (DisplayColours::textPrimary, 158));
    g.setFont (fontHeight);

    const auto screen = [&] (float u, float level, float time)
    {
        const auto p = at (u, level, time);
        // Converting NaN or an infinity to int is undefined, so a point that failed to project
        // falls back to (0, 0).
        return finitePoint (p) ? juce::Point<int> ((int) p.x, (int) p.y) : juce::Point<int>();
    };

    // The level boxes are worked out before anything is drawn, because the time labels must first
    // test themselves against them.
    std::vector<std::pair<juce::Rectangle<int>, juce::String>> levelLabels;
    for (auto level : levels)
    {
        const auto p = screen (0.0f, level, zl);
        levelLabels.push_back ({ { p.x - dx, p.y - hh, bw, bh }, juce::String ((int) level) });
    }

    const auto m = screen (0.0f, R, zm), b = screen (0.0f, R, z1);
    // With the level axis at the back, the time labels drop by one box and a gap, 20 pixels at
    // font height 12, to clear the level labels there.
    const auto lift = backAxis ? g4 + bh : 0;
    const juce::Rectangle<int> r50 (m.x - dx, m.y - hh + lift, bw, bh), r100 (b.x - dx, b.y - hh + lift, bw, bh);
    // The level boxes are grown by 2 pixels sideways and 1 up and down, so near misses count as
    // well. One collision moves both time labels to the other side of the axis, which keeps them
    // consistent.
    const auto overlaps = std::any_of (levelLabels.begin(), levelLabels.end(), [&] (const auto& l)
        { const auto wide = l.first.expanded (2, 1);
          return wide.intersects (r50) || wide.intersects (r100); });
    if (overlaps)
    {
        g.drawText ("50%", juce::Rectangle<int> (m.x + p6, r50.getY(), bw, bh), juce::Justification::left, true);
        g.drawText ("100%", juce::Rectangle<int> (b.x + p6, r100.getY(), bw, bh), juce::Justification::left, true);
    }
    else
    {
        g.drawText ("50%", r50, juce::Justification::right, true);
        if (backAxis)
            g.drawText ("100%", juce::Rectangle<int> (b.x - bw / 2, r100.getY(), bw, bh), juce::Justification::centred, true);
        else
            g.drawText ("100%", r100, juce::Justification::right, true);
    }

    for (auto f : gridFrequencies)
    {
        // The warp may place a frequency left of the plot; the limit keeps its label at the left
        // edge.
        const auto p = screen (juce::jmax (SpectrogramViewTransform::frequencyToX (f, view.gridWarp), 0.0f), R, z0);
        const auto text = f < 1000.0f ? juce::String ((int) f) : juce::String ((int) (f / 1000.0f)) + "k";
        g.drawText (text, juce::Rectangle<int> (p.x - bw / 2, p.y + g4, bw, bh), juce::Justification::centred, true);
    }

    for (const auto& l : levelLabels)
        g.drawText (l.second, l.first, juce::Justification::right, true);
}

// Needs at least one row, ordered oldest to newest. The bin count of the first row holds for the
// whole paint, and rows of another length are skipped.
void SpectrogramComponent::drawSlices (juce::Graphics& g, const SpectrogramViewTransform& t, const std::vector<std::vector<float>>& rows)
{
    struct Slice
    {
        int row;
        float age, time, depthKey;
        juce::Point<float> anchor;
    };

    const auto n = (int) rows.size();
    const auto count = juce::jmin (slices, n);
    const auto mid = (t.referenceLevel + view.maxDb) / 2.0f;
    std::vector<Slice> list;
    list.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        // Spreads the slices evenly from the first row to the last: with 180 rows and 60 slices,
        // slice 1 falls at 179 / 59 = 3.03 and takes row 3. A single slice shows the newest row.
        const auto p = count > 1 ? (float) i * (float) (n - 1) / (float) (count - 1) : (float) (n - 1);
        Slice s;
        s.row = juce::jlimit (0, n - 1, (int) std::nearbyint (p));
        // Age comes from the unrounded position, so slices stay evenly spaced even though their
        // rows are rounded. The newest row has age 0, and one 179 rows behind it has age 1.
        s.age = n > 1 ? juce::jmax ((float) (n - 1 - p) / 179.0f, 0.0f) : 0.0f;
        s.time = s.age * timeDepthScale - 0.5f;
        // Depth is measured at the middle frequency and middle level, the same point as the
        // anchor, so one number orders a whole slice. Equal depths keep list order, which is older
        // first, so the newer slice lands on top.
        s.depthKey = SpectrogramViewTransform::projectPoint (view, 0.5f, mid, s.time - t.timeOrigin, t.plotWidth, t.plotHeight,
            t.referenceLevel, t.timeScale)
                         .depth;
        s.anchor = t.toScreen (view, 0.5f, mid, s.time);
        list.push_back (s);
    }
    // Farthest first: the painter's order.
    std::stable_sort (list.begin(), list.end(), [] (const Slice& a, const Slice& b)
        { return a.depthKey > b.depthKey; });

    const auto bins = (int) rows.front().size();
    // The frequency formula below divides by bins - 1, and a line needs two points anyway.
    if (bins < 2)
        return;

    const auto R = t.referenceLevel;
    // The longer of the front face's bottom and top edges, in screen units, sets how many columns
    // are worth drawing.
    const auto edge = juce::jmax (t.toScreen (view, 0.0f, R, t.timeOrigin).getDistanceFrom (t.toScreen (view, 1.0f, R, t.timeOrigin)),
        t.toScreen (view, 0.0f, view.maxDb, t.timeOrigin).getDistanceFrom (t.toScreen (view, 1.0f, view.maxDb, t.timeOrigin)));
    const auto columns = std::isfinite (edge) ? juce::jlimit (2, bins, (int) std::nearbyint (edge) + 1) : bins;
    // Integer division rounds the step down, so there are at least as many columns as asked for:
    // 1024 bins over 400 columns gives a step of 2 and 512 columns. An edge that is not finite
    // uses every bin.
    const auto step = juce::jmax (1, bins / columns);
    columnStarts.clear();
    columnPositions.clear();
    for (int s = 0; s < bins; s += step)
    {
        columnStarts.push_back (s);
        // Bins are spaced logarithmically from 20 Hz to 20 kHz: the first is 20, the last 20000,
        // and halfway between them lies about 632 Hz.
        const auto f = 20.0f * std::pow (1000.0f, (float) s / (float) (bins - 1));
        columnPositions.push_back (juce::jlimit (0.0f, 1.0f, SpectrogramViewTransform::frequencyToX (f, view.gridWarp)));
    }

    // The colour runs diagonally over the box; the opacity tells level and age.
    const auto x0 = t.scale * t.bounds.getX() + t.offsetX, y0 = t.scale * t.bounds.getY() + t.offsetY;
    const auto x1 = x0 + t.scale * t.bounds.getWidth(), y1 = y0 + t.scale * t.bounds.getHeight();

    // Strokes of a few hundred points, hundreds of times a paint: rasterised straight into a
    // layer at physical pixel size, which the framework's stroker spends ten times longer on.
    const auto clip = g.getClipBounds().getIntersection (getLocalBounds());
    // Also protects the divisions by the clip's width and height below.
    if (clip.isEmpty())
        return;
    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto layerWidth = juce::jmax (1, juce::roundToInt ((float) clip.getWidth() * scale));
    const auto layerHeight = juce::jmax (1, juce::roundToInt ((float) clip.getHeight() * scale));
    // A new layer starts transparent, so the remembered ink is emptied with it; its rectangle
    // would refer to pixels of the old size.
    if (! sliceLayer.isValid() || sliceLayer.getWidth() != layerWidth || sliceLayer.getHeight() != layerHeight)
    {
        sliceLayer = juce::Image (juce::Image::ARGB, layerWidth, layerHeight, true);
        sliceLayerInk = {};
        sliceComposer.invalidate();
    }
    // The raster and the alpha plane share one size, with one plane entry per layer pixel, and
    // must be resized together.
    if (sliceRaster.getWidth() != layerWidth || sliceRaster.getHeight() != layerHeight)
    {
        sliceRaster.reset (layerWidth, layerHeight);
        slicePlane.assign ((size_t) layerWidth * (size_t) layerHeight, 0);
    }
    // Discards any bounds left from before, so that the call after the loop reports only this
    // paint's strokes.
    sliceRaster.takeDirtyBounds();
    // The true ratios after rounding, which can differ slightly from the scale: 333 wide at 1.25
    // gives 416 pixels and a ratio of about 1.249. Using the scale itself would shift the slices
    // when the layer is drawn back.
    const auto sx = (float) layerWidth / (float) clip.getWidth(), sy = (float) layerHeight / (float) clip.getHeight();
    const auto toLayer = [&] (juce::Point<float> p)
    { return juce::Point<float> ((p.x - (float) clip.getX()) * sx, (p.y - (float) clip.getY()) * sy); };
    const auto lineWidth = sliceStrokeWidth * 0.5f * (sx + sy);

    juce::ColourGradient ramp (rampColour (0), toLayer ({ x0, y0 }), rampColour (7), toLayer ({ x1, y1 }), false);
    const double stops[] = { 0.16, 0.33, 0.5, 0.67, 0.8, 0.9 };
    for (int c = 0; c < 6; ++c)
        ramp.addColour (stops[c], rampColour (c + 1));
    const auto table = ThinLineRaster::makeGradientTable (ramp);
    // Every slice takes its colour from the one ramp, so a pixel keeps one colour through all
    // of them: only its alpha is accumulated, and the colour is laid on once at the end.
    // A translucent ramp changes colour with the alpha, so it is blended slice by slice.
    const auto alphaOnly = ThinLineRaster::isOpaque (table);

    columnX.resize (columnPositions.size());
    for (size_t k = 0; k < columnPositions.size(); ++k)
        columnX[k] = (float) t.plotWidth * juce::jlimit (0.0f, 1.0f, columnPositions[k]);
    // Perspective turns the plot about its centre, so its positions are measured from there, while
    // the flat view uses columnX as it is.
    columnX3D.resize (columnPositions.size());
    for (size_t k = 0; k < columnPositions.size(); ++k)
        columnX3D[k] = columnX[k] - t.centreX;

    bool drawnAny = false;
    juce::Point<float> lastAnchor;
    if (! alphaOnly)
    {
        sliceLayer.clear (sliceLayer.getBounds());
        sliceComposer.invalidate(); // the slices are blended straight into the layer
    }
    // Opened only after the layer has been replaced or cleared as needed, since it gives direct
    // access to that image's pixels.
    juce::Image::BitmapData pixels (sliceLayer, juce::Image::BitmapData::readWrite);
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& s = list[i];
        // Skips a slice less than a pixel from the last one drawn, not the last one visited, so
        // small gaps add up: at 0, 0.4, 0.8 and 1.2 the first and last are drawn. The final,
        // nearest slice is exempt, as are anchors that are not finite.
        if (drawnAny && i + 1 < list.size() && finitePoint (s.anchor) && s.anchor.getDistanceFrom (lastAnchor) < 1.0f)
            continue;
        const auto& row = rows[(size_t) s.row];
        if ((int) row.size() != bins)
            continue;

        slicePoints.clear();
        auto peak = view.minDb;
        const auto columnCount = columnStarts.size();
        const auto levelAt = [&] (size_t k)
        {
            // The last column runs to the end of the row. Taking the loudest bin of a column,
            // rather than an average, keeps a narrow peak visible when bins are merged.
            const auto end = k + 1 < columnCount ? columnStarts[k + 1] : bins;
            auto level = row[(size_t) columnStarts[k]];
            for (int b = columnStarts[k] + 1; b < end; ++b)
                level = juce::jmax (level, row[(size_t) b]);
            return level;
        };
        // Every column but the last spans step bins: a fixed-length loop for the usual widths.
        const auto levelsOf = [&] (float* levels)
        {
            const auto* const bin = row.data();
            size_t k = 0;
            // The fast loops stop before the last column because it may be short: 1025 bins at a
            // step of 2 leave it a single bin, and reading a pair would run past the row. The
            // final loop takes that column, or all of them for larger steps.
            if (step == 1)
                for (; k + 1 < columnCount; ++k)
                    levels[k] = bin[k];
            else if (step == 2)
                for (; k + 1 < columnCount; ++k)
                    levels[k] = juce::jmax (bin[2 * k], bin[2 * k + 1]);
            for (; k < columnCount; ++k)
                levels[k] = levelAt (k);
        };
        if (! t.projection3D)
        {
            // Classic shifts the whole slice by one vector: the transform's projection with the
            // per-slice and per-column parts worked out once, in the same order as 3D's below:
            // levels, then every point with no branch (four at a time), then the unfinite dropped.
            const auto z = s.time - t.timeOrigin;
            const auto shiftX = t.sinYaw * view.depth * z, shiftY = t.sinPitch * view.depth * z;
            // Both buffers get their full size before raw pointers are taken, as a later growth
            // could move them.
            sliceLevels.resize (columnCount);
            slicePoints.resize (columnCount);
            auto* const levels = sliceLevels.data();
            levelsOf (levels);
            auto* const out = slicePoints.data();
            const auto* const xs = columnX.data();
            size_t k = 0;
#if defined(__SSE2__)
            {
                const auto sX = _mm_set1_ps (shiftX), sY = _mm_set1_ps (shiftY), floorY = _mm_set1_ps (t.floorY);
                const auto scaleBy = _mm_set1_ps (t.scale), offsetX = _mm_set1_ps (t.offsetX), offsetY = _mm_set1_ps (t.offsetY);
                // Only whole groups of four run here: of 514 columns, 512 do and the last 2 fall
                // to the scalar loop.
                for (; k + 4 <= columnCount; k += 4)
                {
                    const auto px = _mm_sub_ps (_mm_loadu_ps (xs + k), sX);
                    const auto py = _mm_sub_ps (_mm_sub_ps (levelsToY (view, _mm_loadu_ps (levels + k), t.plotHeight), floorY), sY);
                    const auto x = _mm_add_ps (_mm_mul_ps (scaleBy, px), offsetX);
                    const auto y = _mm_add_ps (_mm_mul_ps (scaleBy, py), offsetY);
                    // Interleaving writes x0 y0 x1 y1 and then x2 y2 x3 y3, which relies on a
                    // point being two adjacent floats, x first.
                    auto* const to = reinterpret_cast<float*> (out + k);
                    _mm_storeu_ps (to, _mm_unpacklo_ps (x, y));
                    _mm_storeu_ps (to + 4, _mm_unpackhi_ps (x, y));
                }
            }
#endif
            // Finishes the remainder, or does every column without SSE2. A change to the
            // arithmetic must be made in both loops, or the line would show a step where they
            // meet.
            for (; k < columnCount; ++k)
            {
                const auto px = xs[k] - shiftX;
                const auto py = (view.levelToY (levels[k], t.plotHeight) - t.floorY) - shiftY;
                out[k].x = t.scale * px + t.offsetX;
                out[k].y = t.scale * py + t.offsetY;
            }
        }
        else
        {
            // The transform's perspective projection in the same order, with the slice's depth
            // terms worked out once and no branch in the loop, so it runs four points at a time; the points
            // that did not come out finite are dropped after.
            const auto pz = view.depth * (s.time - t.timeOrigin) - t.centreZ;
            const auto pzSinYaw = pz * t.sinYaw, pzCosYaw = pz * t.cosYaw;
            // Limits how close a point may come to the camera, and so the magnification to 1 / 0.2
            // = 5. Without it, points at or behind the camera would blow up or flip over.
            const auto nearest = 0.2f * t.cameraDistance;
            sliceLevels.resize (columnCount);
            slicePoints.resize (columnCount);
            auto* const levels = sliceLevels.data();
            levelsOf (levels);
            auto* const out = slicePoints.data();
            const auto* const xs = columnX3D.data();
            size_t k = 0;
#if defined(__SSE2__)
            {
                const auto set = [] (float v)
                { return _mm_set1_ps (v); };
                const auto cosYaw = set (t.cosYaw), sinYaw = set (t.sinYaw), cosPitch = set (t.cosPitch), sinPitch = set (t.sinPitch);
                const auto cosRoll = set (t.cosRoll), sinRoll = set (t.sinRoll), floorY = set (t.floorY), centreX = set (t.centreX);
                const auto centreY = set (t.centreY), centreZ = set (t.centreZ), camera = set (t.cameraDistance), closest = set (nearest);
                const auto scaleBy = set (t.scale), offsetX = set (t.offsetX), offsetY = set (t.offsetY);
                // Negative zero has only its sign bit set, so the XOR below negates the
                // magnification.
                const auto zSinYaw = set (pzSinYaw), zCosYaw = set (pzCosYaw), sign = set (-0.0f);
                for (; k + 4 <= columnCount; k += 4)
                {
                    const auto px = _mm_loadu_ps (xs + k);
                    // Height is measured upwards here although screen y grows downwards; the
                    // negated magnification in the y formula turns it back.
                    const auto py = _mm_sub_ps (_mm_sub_ps (floorY, levelsToY (view, _mm_loadu_ps (levels + k), t.plotHeight)), centreY);
                    // Yaw comes first, mixing position with depth, then pitch mixes depth with
                    // height, then roll turns the result in the screen plane. Rotations do not
                    // commute, so this order must match the scalar loop.
                    const auto X = _mm_sub_ps (_mm_mul_ps (px, cosYaw), zSinYaw);
                    const auto V = _mm_add_ps (_mm_mul_ps (px, sinYaw), zCosYaw);
                    const auto Wd = _mm_sub_ps (_mm_mul_ps (V, cosPitch), _mm_mul_ps (py, sinPitch));
                    const auto Hv = _mm_add_ps (_mm_mul_ps (V, sinPitch), _mm_mul_ps (py, cosPitch));
                    const auto Xr = _mm_sub_ps (_mm_mul_ps (X, cosRoll), _mm_mul_ps (Hv, sinRoll));
                    const auto Yr = _mm_add_ps (_mm_mul_ps (Hv, cosRoll), _mm_mul_ps (X, sinRoll));
                    const auto d = _mm_add_ps (_mm_add_ps (camera, Wd), centreZ);
                    const auto kk = _mm_div_ps (camera, select (_mm_cmplt_ps (d, closest), closest, d));
                    const auto x = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (scaleBy, kk), _mm_add_ps (Xr, centreX)), offsetX);
                    const auto y = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (scaleBy, _mm_xor_ps (kk, sign)), _mm_add_ps (Yr, centreY)), offsetY);
                    auto* const to = reinterpret_cast<float*> (out + k);
                    _mm_storeu_ps (to, _mm_unpacklo_ps (x, y));
                    _mm_storeu_ps (to + 4, _mm_unpackhi_ps (x, y));
                }
            }
#endif
            for (; k < columnCount; ++k)
            {
                const auto px = xs[k];
                const auto py = (t.floorY - view.levelToY (levels[k], t.plotHeight)) - t.centreY;
                const auto X = px * t.cosYaw - pzSinYaw;
                const auto V = px * t.sinYaw + pzCosYaw;
                const auto Wd = V * t.cosPitch - py * t.sinPitch;
                const auto Hv = V * t.sinPitch + py * t.cosPitch;
                const auto Xr = X * t.cosRoll - Hv * t.sinRoll;
                const auto Yr = Hv * t.cosRoll + X * t.sinRoll;
                const auto d = t.cameraDistance + Wd + t.centreZ;
                const auto kk = t.cameraDistance / (d < nearest ? nearest : d); // jmax, NaN kept
                out[k].x = t.scale * kk * (Xr + t.centreX) + t.offsetX;
                out[k].y = t.scale * -kk * (Yr + t.centreY) + t.offsetY;
            }
        }
        {
            // The points that came out finite, in the layer's pixels.
            auto* const out = slicePoints.data();
            const auto* const levels = sliceLevels.data();
            // Compacts in place: kept never passes k, so no unread point is overwritten. Levels
            // are still read at k, as they are not compacted. The line runs straight across a
            // dropped point.
            size_t kept = 0;
            for (size_t k = 0; k < columnCount; ++k)
            {
                const auto p = out[k];
                if (! finitePoint (p))
                    continue;
                const auto level = levels[k];
                // Only points that are drawn count towards the peak, and a level that is not
                // finite counts as minDb.
                peak = juce::jmax (peak, std::isfinite (level) ? juce::jlimit (view.minDb, view.maxDb, level) : view.minDb);
                out[kept++] = toLayer (p);
            }
            slicePoints.resize (kept);
        }
        if (slicePoints.empty())
            continue;

        // The peak's place in the range, 0.75 for -20 between -80 and 0. An empty range divides by
        // zero, and the next line turns the result into 0.
        auto norm = (juce::jlimit (view.minDb, view.maxDb, peak) - view.minDb) / (view.maxDb - view.minDb);
        norm = std::isfinite (norm) ? juce::jlimit (0.0f, 1.0f, norm) : 0.0f;
        const auto a = juce::jlimit (0.0f, 1.0f, s.age);
        // Falls from 1 to 0.85 over the first 0.08 of age, then in a straight line to fade at age
        // 1; the two parts meet at 0.85. With a fade of 0.25, an age of 0.54 gives 0.55.
        const auto ageFactor = a <= 0.08f ? 1.0f - 0.15f * a / 0.08f : 0.85f + (fade - 0.85f) * (a - 0.08f) / 0.92f;
        // One alpha serves the whole slice: a norm of 0.75, an intensity of 1 and age 0 give 0.91,
        // or 232. The limits keep quiet, old slices visible and loud ones just short of opaque.
        const auto alpha = (int) std::lround (juce::jlimit (0.1f, 0.96f, (norm * intensity + 0.16f) * ageFactor) * 255.0f);

        sliceRaster.addPolyline (slicePoints.data(), (int) slicePoints.size(), lineWidth);
        if (alphaOnly)
            sliceRaster.fillAlpha (slicePlane.data(), (juce::uint8) alpha);
        else
            sliceRaster.fillGradient (pixels, table, toLayer ({ x0, y0 }), toLayer ({ x1, y1 }), (juce::uint8) alpha);
        lastAnchor = s.anchor;
        drawnAny = true;
    }

    auto ink = sliceRaster.takeDirtyBounds();
    if (alphaOnly)
    {
        // What the last frame left outside this one's reach is cleared by the same pass.
        sliceComposer.composeGradient (slicePlane.data(), pixels, table, toLayer ({ x0, y0 }), toLayer ({ x1, y1 }),
            ink.getUnion (sliceLayerInk));
        sliceLayerInk = ink;
    }
    else
    {
        // Blended slices count as covering the whole layer, so if the next paint accumulates alpha
        // only, its union clears everything left here.
        ink = sliceLayer.getBounds();
        sliceLayerInk = ink;
    }
    if (ink.isEmpty())
        return;
    // Only the part the slices reached is drawn: the rest of the layer is transparent.
    const auto part = ink == sliceLayer.getBounds() ? sliceLayer : sliceLayer.getClippedImage (ink);
    // The inverse of toLayer: ink starting at pixel 150 with a ratio of 1.5 and a clip at 4 is
    // placed at 104.
    const juce::Rectangle<float> at ((float) clip.getX() + (float) ink.getX() / sx, (float) clip.getY() + (float) ink.getY() / sy,
        (float) ink.getWidth() / sx, (float) ink.getHeight() / sy);
    // The ordinary image drawing takes over when the direct route reports that it did not draw.
    if (! DirectImageDraw::drawWithin (g, part, at))
        g.drawImage (part, at);
}
