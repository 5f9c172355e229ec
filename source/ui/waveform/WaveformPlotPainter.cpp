/*
 * Paints the plot's card, grid, axis highlight, traces and peak labels, each through its own
 * method so that the caller decides what is redrawn. paintTraces copies the visible columns,
 * reduces them to at most one point per unit of plot width, converts them to layer pixels and has
 * TraceRaster blend areas and lines into an image that goes on in one draw. Area and line share
 * one walk over the pixel columns. The layer, working vectors, fade gradients and label images are
 * kept between paints, and the margins in plotArea recur as literal 65 and 40 elsewhere.
 */
#include "ui/waveform/WaveformPlotPainter.h"

#include "ui/foundation/DirectImageDraw.h"
#include "ui/waveform/WaveformColours.h"
#include "ui/waveform/WaveformColumnHistory.h"
#include "ui/waveform/WaveformDecimation.h"
#include "ui/waveform/WaveformScale.h"
#include "ui/waveform/WaveformTransport.h"

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <limits>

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

/** Length of [y, h] within [l, h] for y below h, averaged over y running linearly from y0 to
    y1: the share of a pixel row [l, l + 1] (h is the row's end or the baseline, whichever
    comes first) a polygon between the trace and its baseline covers. */
float meanCover (float y0, float y1, float l, float h) noexcept
{
    // The baseline ends above this row, so nothing in it is covered.
    if (h <= l)
        return 0.0f;
    // Covered height for a single y: the full h - l when the trace is above the row, h - y inside
    // it, nothing once it is past h.
    auto f = [&] (float y)
    { return y <= l ? h - l : (y < h ? h - y : 0.0f); };
    // The antiderivative of f, chosen to be 0 at y = l. Its three branches meet at l and at h, so
    // a piece that crosses either border needs no splitting.
    auto integral = [&] (float y)
    {
        if (y <= l)
            return (h - l) * (y - l);
        if (y < h)
            return h * (y - l) - 0.5f * (y * y - l * l);
        return 0.5f * (h - l) * (h - l);
    };
    // A nearly level piece would divide one tiny difference by another, so the height at its
    // middle is used instead.
    if (std::abs (y1 - y0) < 1.0e-4f)
        return f (0.5f * (y0 + y1));
    // A trace falling from 0 to 2 over the row [0, 1] gives (0.5 - 0) / 2 = 0.25: it is inside the
    // row for half its width and covers half of it there on average.
    return (integral (y1) - integral (y0)) / (y1 - y0);
}

/** Covered share of row r by the area between a straight piece of trace (y0 to y1) and the
    baseline, the piece split where it crosses the baseline. */
float pieceCover (float y0, float y1, float base, int r) noexcept
{
    const auto top = (float) r, end = (float) r + 1.0f;
    auto above = [&] (float a, float b)
    { return meanCover (a, b, top, juce::jmin (base, end)); };
    // Trace below the baseline is handled by flipping the sign of every y, which turns it into the
    // case above. The row's bottom edge then takes the place of its top.
    auto below = [&] (float a, float b)
    { return meanCover (-a, -b, -end, -juce::jmax (base, top)); };
    if ((y0 <= base) == (y1 <= base))
        return y0 <= base ? above (y0, y1) : below (y0, y1);
    // The share of the piece's width before it meets the baseline. From 2 to 6 with the baseline
    // at 3, t is 0.25, so the part above weighs a quarter and the part below three quarters.
    const auto t = (base - y0) / (y1 - y0);
    return y0 <= base ? t * above (y0, base) + (1.0f - t) * below (base, y1) : t * below (y0, base) + (1.0f - t) * above (base, y1);
}

/** The traces in physical pixels of the plot layer, one vertical span per pixel column: the
    area as the polygon's exact cover of each pixel, the line as a span from the column's
    lowest to highest point widened by the thickness, as bright as the stroke's area there. */
struct TraceRaster
{
    juce::Image::BitmapData& pixels;
    int width, height;
    // The layer's corner in logical units; a logical position becomes a pixel position as
    // (position - corner) * scale.
    float scale, ox, oy;
    // The vectors are borrowed, so their memory is reused from trace to trace and from paint to
    // paint.
    std::vector<juce::PixelARGB>& rowColours;
    std::vector<float>& cover;
    const std::vector<float>& xs;
    const std::vector<float>& ys;

    // The part of one trace segment inside one pixel column: its width and its y at both ends, in
    // pixels.
    struct Piece
    {
        float dx, y0, y1;
    };
    using Run = WaveformPlotPainter::ColumnRun;
    std::vector<Run>& runs;
    // The runs of fully covered columns again, as plain integer arrays that blendRow can load four
    // at a time. Equal start and end mean that the column has none.
    std::vector<juce::int32>& runStarts;
    std::vector<juce::int32>& runEnds;

    // The amount is rounded to 0..255, so 0.5 becomes 128, and a level of 0 leaves the pixel
    // alone. Callers must keep x and y inside the layer, as nothing here checks them.
    void blend (int x, int y, juce::PixelARGB source, float amount)
    {
        const auto level = juce::jlimit (0, 255, (int) (amount * 255.0f + 0.5f));
        if (level > 0)
            reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->blend (source, (juce::uint32) level);
    }

    /** Walks the pixel columns the trace spans, handing each its pieces of trace. */
    template <typename Column>
    void forEachColumn (Column&& column)
    {
        // A single point has no extent to fill or stroke. The points must be in ascending x, which
        // the walk below relies on.
        const auto n = xs.size();
        if (n < 2)
            return;
        const auto first = juce::jmax (0, (int) std::floor (xs.front())), end = juce::jmin (width, (int) std::ceil (xs.back()));
        Piece pieces[8];
        size_t seg = 0;
        for (int c = first; c < end; ++c)
        {
            const auto a = juce::jmax ((float) c, xs.front()), b = juce::jmin ((float) c + 1.0f, xs.back());
            if (b <= a)
                continue;
            // seg only moves forward, so the whole walk takes time linear in points plus columns.
            // It stops at the segment that reaches past the column's left edge.
            while (seg + 2 < n && xs[seg + 1] <= a)
                ++seg;
            int count = 0;
            auto lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
            // Runs on a separate index, because the last segment seen here may continue into the
            // next column.
            for (auto j = seg; j + 1 < n && xs[j] < b; ++j)
            {
                const auto x0 = juce::jmax (a, xs[j]), x1 = juce::jmin (b, xs[j + 1]);
                if (x1 <= x0)
                    continue;
                const auto span = xs[j + 1] - xs[j];
                auto at = [&] (float x)
                { return span > 0.0f ? ys[j] + (ys[j + 1] - ys[j]) * (x - xs[j]) / span : ys[j + 1]; };
                const Piece p { x1 - x0, at (x0), at (x1) };
                lo = juce::jmin (lo, p.y0, p.y1);
                hi = juce::jmax (hi, p.y0, p.y1);
                // Pieces beyond the eighth are merged into the last one as a straight line to the
                // newest end. lo and hi were updated before that, so the column's true extremes
                // are still kept.
                if (count < 8)
                    pieces[count++] = p;
                else
                    pieces[7] = { pieces[7].dx + p.dx, pieces[7].y0, p.y1 };
            }
            if (count > 0)
                column (c, b - a, pieces, count, lo, hi);
        }
    }

    void fillArea (const juce::ColourGradient& gradient, float baseLogical)
    {
        // From here on the baseline is in layer pixels, with y growing downwards, so "above" means
        // a smaller value.
        const auto base = (baseLogical - oy) * scale;
        const auto g0 = gradient.point1.y, g1 = gradient.point2.y;
        rowColours.resize ((size_t) height);
        for (int r = 0; r < height; ++r)
        {
            // Each row gets one colour, taken at the row's centre in logical units. Only the
            // gradient's y values are read, so it has to be vertical.
            const auto y = oy + ((float) r + 0.5f) / scale;
            const auto t = g1 != g0 ? juce::jlimit (0.0f, 1.0f, (y - g0) / (g1 - g0)) : 0.0f;
            rowColours[(size_t) r] = gradient.getColourAtPosition (t).getPixelARGB();
        }

        runs.assign ((size_t) width, Run {});
        forEachColumn ([&] (int c, float across, const Piece* pieces, int count, float lo, float hi)
            {
            // Adds up each piece's width times its mean cover: two pieces half a pixel wide with
            // covers 0.4 and 0.8 give 0.6.
            auto partial = [&] (int r)
            {
                auto amount = 0.0f;
                for (int i = 0; i < count; ++i)
                    amount += pieces[i].dx * pieceCover (pieces[i].y0, pieces[i].y1, base, r);
                blend (c, r, rowColours[(size_t) r], amount);
            };
            // Rows the trace passes through are covered in part; between the trace and the
            // baseline each row is covered across the column's width, the baseline's row in part.
            const auto t0 = juce::jmax (0, (int) std::floor (lo)), t1 = juce::jmin (height, (int) std::ceil (hi));
            for (int r = t0; r < t1; ++r)
                partial (r);
            const auto level = (juce::uint32) juce::jlimit (0, 255, (int) (across * 255.0f + 0.5f));
            // The whole rows are filled afterwards row by row, along the image's memory.
            auto wholeRows = [&] (int r, int end)
            {
                // A run that is empty or lies outside the layer ends up with its end at or before
                // its start, and the loops below skip it.
                runs[(size_t) c] = { juce::jmax (0, r), juce::jmin (height, end), level };
            };
            const auto baseRow = (int) std::floor (base);
            const auto baseRowShown = baseRow >= 0 && baseRow < height && base > (float) baseRow;
            // Baseline below the trace. With the trace between 3.2 and 4.6 and the baseline at
            // 10.5, rows 3 and 4 are covered in part, 5 to 9 form the run and row 10 gets half.
            // When the baseline lies between lo and hi, the partial rows already hold everything
            // and no run is set.
            if (base >= hi)
            {
                wholeRows (t1, baseRow);
                if (baseRowShown && baseRow >= t1)
                    blend (c, baseRow, rowColours[(size_t) baseRow], across * (base - (float) baseRow));
            }
            else if (base <= lo)
            {
                // The test against t0 keeps a baseline row that the partial loop has already drawn
                // from being blended twice.
                if (baseRowShown && baseRow < t0)
                    blend (c, baseRow, rowColours[(size_t) baseRow], across * ((float) baseRow + 1.0f - base));
                // A baseline exactly on a row's top edge covers that row in full, so the run
                // starts there; otherwise it starts one row further down.
                wholeRows (base > (float) baseRow ? baseRow + 1 : baseRow, t0);
            } });

        // Columns covered across their width go row by row, four pixels at a time; the few
        // covered in part (at the trace's ends) go on their own. Each pixel is blended once.
        int first = height, last = 0;
        runStarts.assign ((size_t) width, 0);
        runEnds.assign ((size_t) width, 0);
        for (int c = 0; c < width; ++c)
        {
            const auto& run = runs[(size_t) c];
            if (run.end <= run.start)
                continue;
            first = juce::jmin (first, run.start);
            last = juce::jmax (last, run.end);
            // Only columns at full strength go to blendRow, which has a single colour per row and
            // no level per column.
            if (run.level >= 255)
            {
                runStarts[(size_t) c] = run.start;
                runEnds[(size_t) c] = run.end;
            }
            else
                for (int r = run.start; r < run.end; ++r)
                    reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (c, r))->blend (rowColours[(size_t) r], run.level);
        }
        for (int r = first; r < last; ++r)
            blendRow (reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (r)), r, rowColours[(size_t) r]);
    }

    /** The colour over the pixels of row r whose column's whole run holds the row. */
    void blendRow (juce::PixelARGB* line, int r, juce::PixelARGB colour) const noexcept
    {
        int c = 0;
#if defined(__SSE2__)
        const auto zero = _mm_setzero_si128();
        const auto row = _mm_set1_epi32 (r);
        // The colour's bytes widened to 16 bits, which leaves room for the products below.
        const auto source = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) colour.getNativeARGB()), zero);
        // Both shuffles copy each pixel's alpha into all four of its channels, giving 256 - alpha
        // per channel. For an alpha of 102 that is 154, so a channel at 200 keeps 200 * 154 / 256,
        // rounded down to 120, before the colour is added.
        const auto keep = _mm_sub_epi16 (_mm_set1_epi16 (256), _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (source, 0xff), 0xff));
        for (; c + 4 <= width; c += 4)
        {
            const auto starts = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (runStarts.data() + c));
            const auto ends = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (runEnds.data() + c));
            // All bits set in each column where start <= r and r < end. SSE2 has no "less or
            // equal" for this, so start > r is negated.
            const auto inside = _mm_andnot_si128 (_mm_cmpgt_epi32 (starts, row), _mm_cmpgt_epi32 (ends, row));
            if (_mm_movemask_epi8 (inside) == 0)
                continue;
            auto* at = reinterpret_cast<__m128i*> (line + c);
            const auto d = _mm_loadu_si128 (at);
            // PixelARGB::blend: the colour plus what its alpha leaves of the pixel, saturated.
            const auto low = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keep), 8));
            const auto high = _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keep), 8));
            const auto blended = _mm_packus_epi16 (low, high);
            // Columns outside their run get their old pixels written back.
            _mm_storeu_si128 (at, _mm_or_si128 (_mm_and_si128 (inside, blended), _mm_andnot_si128 (inside, d)));
        }
#endif
        // Takes the columns left over from the groups of four, or the entire row where SSE2 is not
        // available.
        for (; c < width; ++c)
            if (r >= runStarts[(size_t) c] && r < runEnds[(size_t) c])
                line[c].blend (colour);
    }

    void strokeLine (juce::Colour colour, float thicknessLogical)
    {
        const auto source = colour.getPixelARGB();
        const auto t = thicknessLogical * scale, half = 0.5f * t;
        forEachColumn ([&] (int c, float across, const Piece* pieces, int count, float lo, float hi)
            {
            // Length of the trace inside this column, which times the thickness gives the area a
            // stroke would cover.
            auto length = 0.0f;
            for (int i = 0; i < count; ++i)
                length += std::hypot (pieces[i].dx, pieces[i].y1 - pieces[i].y0);
            const auto top = lo - half, end = hi + half;
            // Spreads that area over the whole span. A level line one pixel thick gets 1.0; one
            // that climbs 3 pixels within the column has length 3.16 and a span of 4, so it gets
            // 0.79. The limit keeps a column at the trace's end from exceeding its own width.
            const auto weight = juce::jmin (across, t * length / (end - top));
            const auto r0 = juce::jmax (0, (int) std::floor (top)), r1 = juce::jmin (height, (int) std::ceil (end));
            // Rows at the span's ends count only as far as the span reaches into them, which also
            // dims lines thinner than a pixel.
            for (int r = r0; r < r1; ++r)
                blend (c, r, source, weight * (juce::jmin (end, (float) r + 1.0f) - juce::jmax (top, (float) r))); });
    }

    /** A one unit high line across [x0, x1] at y (logical units). */
    void fillRow (juce::Colour colour, float yLogical, float x0Logical, float x1Logical)
    {
        const auto source = colour.getPixelARGB();
        // One logical unit is `scale` pixels high, so at fractional scales the first and last rows
        // are covered in part and blended by that share.
        const auto y0 = (yLogical - oy) * scale, y1 = y0 + scale;
        const auto x0 = (x0Logical - ox) * scale, x1 = (x1Logical - ox) * scale;
        const auto r0 = juce::jmax (0, (int) std::floor (y0)), r1 = juce::jmin (height, (int) std::ceil (y1));
        const auto c0 = juce::jmax (0, (int) std::floor (x0)), c1 = juce::jmin (width, (int) std::ceil (x1));
        for (int r = r0; r < r1; ++r)
        {
            const auto down = juce::jmin (y1, (float) r + 1.0f) - juce::jmax (y0, (float) r);
            for (int c = c0; c < c1; ++c)
                blend (c, r, source, down * (juce::jmin (x1, (float) c + 1.0f) - juce::jmax (x0, (float) c)));
        }
    }
};
} // namespace

// The margins are 65 left, 10 right, 40 above and 30 below, so 300 by 200 leaves a plot of 225 by
// 130. Below 75 by 70 the size turns negative, so it has to be tested before drawing.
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
    // One label every 2 dB from 2 down to the floor; a floor of -16 gives ten. They are drawn
    // before the clip is set because they stand to the left of the plot.
    for (int v = 2; (float) v >= floorDb; v -= 2)
        g.drawText (juce::String (v) + " dB", 10, (int) WaveformScale::yForDb ((float) v, floorDb, ph) - 10, 50, 20, juce::Justification::topRight, true);

    juce::Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (plot, plotRadius (plot.getWidth(), ph));
    g.reduceClipRegion (clip);
    g.setColour (alpha (WaveformColours::gridLine, 128));
    // Cutting y to a whole number puts the one unit high line on a unit boundary instead of
    // smearing it over two.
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
    // The border comes last so that it covers the ends of the grid lines.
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
    // Cleared before any return, so a paint that shows nothing does not leave the previous paint's
    // points behind.
    visibleColumns = 0;
    for (auto& p : points)
        p.clear();

    const auto w = WaveformTransport::clampWindow (v.windowSeconds);
    const auto count = history.getCount();
    const auto wanted = (int) std::min<int64_t> ((int64_t) std::nearbyint (w * v.columnsPerSecond), count);
    visibleColumns = history.copyLastAll (wanted, v.offsetColumns, copies[0], copies[1], copies[2]);
    // A line needs two columns.
    if (visibleColumns <= 1 || ! hasPlot (v.width, v.height))
        return;

    const auto plot = plotArea (v.width, v.height);
    const auto pw = plot.getWidth(), ph = plot.getHeight();
    // Input and output keep their maxima, gain reduction its minima, because its dips are what
    // matters.
    WaveformDecimation::decimateForDisplay (copies[0], (int) pw, points[0]);
    WaveformDecimation::decimateForDisplay (copies[1], (int) pw, points[1]);
    WaveformDecimation::decimateMinForDisplay (copies[2], (int) pw, points[2]);

    juce::Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (plot, plotRadius (pw, ph));
    g.reduceClipRegion (clip);

    // The traces go into a layer of the plot's physical pixels, one vertical span per pixel
    // column, so no path is stroked or scan-converted; the layer then goes on in one draw.
    auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale > 0.0f))
        scale = 1.0f;
    const auto area = plot.getSmallestIntegerContainer();
    const auto layerW = juce::jmax (1, (int) std::ceil ((float) area.getWidth() * scale));
    const auto layerH = juce::jmax (1, (int) std::ceil ((float) area.getHeight() * scale));
    // The layer is allocated again only when its pixel size changes. The software image type keeps
    // the pixels in ordinary memory, which the raster writes to directly.
    if (! layer.isValid() || layer.getWidth() != layerW || layer.getHeight() != layerH)
        layer = juce::Image (juce::Image::ARGB, layerW, layerH, true, juce::SoftwareImageType());
    else
    {
        // Transparent is all zeros: one memset a row instead of a fill through a context.
        const juce::Image::BitmapData data (layer, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < data.height; ++y)
            std::memset (data.getLinePointer (y), 0, (size_t) data.width * (size_t) data.pixelStride);
    }

    const auto ox = (float) area.getX(), oy = (float) area.getY();
    {
        // Lives in its own block so that access to the pixels has ended before the layer is drawn.
        juce::Image::BitmapData pixels (layer, juce::Image::BitmapData::readWrite);
        TraceRaster raster { pixels, layerW, layerH, scale, ox, oy, rowColours, coverage, xs, ys, runs, runStarts, runEnds };

        // The two baselines: gain reduction is filled from the 0 dB line, input and output from
        // the plot's lower edge, which is height - 30.
        const auto zeroY = WaveformScale::yForDb (0.0f, v.floorDb, ph);
        const auto bottom = (float) v.height - 30.0f;
        // Fills the xs and ys that the raster refers to, so it must run before each trace's fill
        // and stroke. With 100 points on a 200 wide plot the points are 2 units apart, and the
        // last one sits 2 units before the right edge.
        auto place = [&] (const std::vector<float>& pts)
        {
            const auto k = juce::jmax (1, (int) pts.size());
            xs.resize (pts.size());
            ys.resize (pts.size());
            for (size_t j = 0; j < pts.size(); ++j)
            {
                xs[j] = (65.0f + (float) j * pw / (float) k - ox) * scale;
                ys[j] = (WaveformScale::yForDb (pts[j], v.floorDb, ph) - oy) * scale;
            }
        };

        // Drawn from back to front: gain reduction, then output, then input on top.
        if (traces.gainReduction)
        {
            place (points[2]);
            const juce::Colour fill = WaveformColours::waveformGainReductionFill;
            raster.fillArea (juce::ColourGradient (alpha (fill, 102), 0.0f, zeroY, alpha (fill, 3), 0.0f, 40.0f + ph, false), zeroY);
            const juce::Colour lineColour = WaveformColours::waveformGainReductionLine;
            raster.strokeLine (alpha (lineColour, 204), 1.0f);
            raster.fillRow (alpha (lineColour, 153), (float) (int) zeroY, 65.0f, 65.0f + pw);
        }
        if (traces.output)
        {
            place (points[1]);
            const juce::Colour fill = WaveformColours::waveformOutputFill;
            raster.fillArea (juce::ColourGradient (alpha (fill, 178), 0.0f, 40.0f, alpha (fill, 3), 0.0f, bottom, false), bottom);
            raster.strokeLine (alpha (WaveformColours::waveformOutputLine, 230), 0.7f);
        }
        if (traces.input)
        {
            place (points[0]);
            const juce::Colour top = WaveformColours::waveformInputColour;
            raster.fillArea (juce::ColourGradient (alpha (top, 178), 0.0f, 40.0f, alpha (WaveformColours::waveformInputFillEnd, 3), 0.0f, bottom, false), bottom);
            raster.strokeLine (alpha (top, 230), 0.35f);
        }
    }
    // The direct copy applies only when layer pixels and logical units are the same size; if it
    // reports false, the ordinary image draw takes over.
    if (scale != 1.0f || ! DirectImageDraw::drawAt (g, layer, area.getX(), area.getY()))
        g.drawImage (layer, juce::Rectangle<float> (ox, oy, (float) layerW / scale, (float) layerH / scale));

    // The rounded clip is still in force here, so the fades keep to the plot's corners.
    paintEdgeFades (g, v.width, v.height);
}

void WaveformPlotPainter::paintEdgeFades (juce::Graphics& g, int width, int height)
{
    const auto plot = plotArea (width, height);
    const auto pw = plot.getWidth();
    // Half the width at most, so the two fades never overlap on a narrow plot.
    const auto e = juce::jmin (pw / 2.0f, 18.0f);
    const juce::Colour background = WaveformColours::plotBackground;

    // The gradients run horizontally, so only the width and the background colour can make them
    // outdated; a change of height does not matter.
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

// paintLabelBox compares only text and pixel size with its cached image, so this must be called
// when a label's fill, outline or text colour changes.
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

    // Draws directly, with the fade in every colour. The cached path below draws the label at full
    // strength (217 of 255 is the same 0.85 fill) and applies the fade to the finished image, so a
    // fading label is not rendered again.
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

    // Each marker slot holds one image, replaced when its text changes or the scale gives another
    // pixel size.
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
    // Restores full opacity so that the fade does not carry over to later image draws.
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

        // Age 0 sits on the plot's right edge, 10 units inside the component. In a 275 wide
        // component the plot is 200 wide, so with a 4 s window a peak 1 s old is drawn at 265 - 50
        // = 215.
        const auto x = (float) (v.width - 10) - (float) (pw / w * m.ageSeconds);
        const auto y = WaveformScale::yForDb (m.valueDb, v.floorDb, ph);
        const auto f = (x - 65.0f) / pw;
        // Fades the label out between 10 % and 5 % of the plot's width from the left: f = 0.075
        // gives an opacity of 0.5, and from 0.05 down the marker is skipped.
        const auto a = f > 0.1f ? 1.0f : juce::jmin (1.0f, (f - 0.05f) / 0.05f);
        if (a <= 0.0f)
            continue;

        const auto text = juce::String (m.valueDb, 1) + " dB";
        const auto boxW = (int) std::ceil (font.getStringWidthFloat (text)) + 8;
        const auto boxH = (int) std::ceil (font.getHeight()) + 4;
        const auto left = (int) std::nearbyint (x) - boxW / 2;
        // The box hangs 10 units below the peak, and the line drawn next bridges the gap, ending 1
        // unit above the box.
        const auto top = (int) std::nearbyint (y) + 10;

        g.setColour (WaveformColours::waveformInputColour.get().withAlpha (a));
        g.drawLine (x, y, x, (float) top - 1.0f, 1.0f);
        paintLabelBox (g, (int) i, text, { left, top, boxW, boxH }, a, cacheLabels, outline);
    }
}
