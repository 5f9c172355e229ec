/*
 * Paints a scrolling history plot from a model that another thread may be writing, redrawing as
 * little as it can per frame. paintTimeline copies what it needs into scratch buffers and an event
 * list under the model's lock, then draws from the copies with the lock released. paintPlotLayer
 * keeps the plot as a picture that it shifts left by whole columns where possible, has
 * paintPlotColumns fill in the missing strips, and composes the result over the card. Event lines
 * and labels go on top of that frame, placed from small cached pictures when one unit is one
 * pixel. The caches are keyed by hashes of their inputs, so anything new that alters a picture
 * must also be mixed into its key.
 */
#include "ui/waveform/WaveformAdaptTimelineOverlay.h"

#include "ui/foundation/DirectImageDraw.h"
#include "ui/waveform/AdaptTimelineGeometry.h"
#include "ui/waveform/TimelineCard.h"
#include "ui/waveform/TimelineColours.h"

#include <cmath>
#include <limits>
#include <optional>

namespace Geo = AdaptTimelineGeometry;

namespace
{
// The colour is held by reference to its slot and read with get() at paint time, so a changed slot
// shows without rebuilding the table. The accel values style the second pair of traces drawn for
// the lane, with accelOffset moving them sideways in pixels.
struct LaneStyle
{
    const Theme::ColourSlot& colour;
    float lineAlpha, thickness;
    std::vector<float> dashes;
    float accelOffset, accelAlpha, accelThickness;
};

// The order is a contract with the scratch buffers: entry k styles the drive in scratch[1 + k] and
// the acceleration in scratch[7 + k]. Moving an entry here without moving the history columns
// would give a lane another lane's colour and dashes.
const std::array<LaneStyle, 6>& laneStyles()
{
    static const std::array<LaneStyle, 6> styles { {
        { TimelineColours::evidenceRmsBendColour, 0.88f, 1.4f, { 6.0f, 4.0f }, -1.2f, 0.92f, 1.45f },
        { TimelineColours::evidenceMomBendColour, 0.82f, 1.1f, { 2.0f, 3.0f }, 1.2f, 0.72f, 1.15f },
        { TimelineColours::laneBRmsColour, 0.88f, 1.4f, { 3.0f, 4.0f }, -2.0f, 0.62f, 1.25f },
        { TimelineColours::laneBMomentaryColour, 0.82f, 1.1f, { 2.0f, 3.0f }, 2.0f, 0.54f, 1.05f },
        { TimelineColours::laneCRmsColour, 0.86f, 1.35f, { 7.0f, 2.0f, 2.0f, 2.0f }, -2.8f, 0.56f, 1.15f },
        { TimelineColours::laneCMomentaryColour, 0.8f, 1.05f, { 1.5f, 2.5f }, 2.8f, 0.48f, 1.0f },
    } };
    return styles;
}

const Theme::ColourSlot& phaseBand (int code)
{
    switch (code)
    {
        case 0: return TimelineColours::phaseRampBand;
        case 1: return TimelineColours::phaseHoldBand;
        case 2: return TimelineColours::phaseMonitorBand;
        // Any code other than 0, 1 or 2 lands here, so an unknown phase still gets a band.
        default: return TimelineColours::phaseBaselineBand;
    }
}

juce::Colour eventColour (const TimelineEvent& e)
{
    // Kind 2 is split by code, where 1 takes the lane B colour. Kinds above 3 or below 0 share the
    // last colour.
    const auto& slot = e.kind == 0   ? TimelineColours::phaseEventColour
                       : e.kind == 1 ? TimelineColours::peakGateEventColour
                       : e.kind == 2 ? (e.code == 1 ? TimelineColours::laneBRmsColour : TimelineColours::evidenceRmsBendColour)
                       : e.kind == 3 ? TimelineColours::evidenceCoverageColour
                                     : TimelineColours::evidenceMomBendColour;
    return slot.get().withAlpha (0.55f);
}

/** Where the traces go: straight into the pixels of a software image in overlay coordinates at
    one pixel per unit (the timeline's frame), else through the graphics context. Filling the
    pixels directly gives each span the area coverage a rectangle fill gives it, summed where two
    spans share a pixel column, without building an edge table per trace. */
struct SpanTarget
{
    explicit SpanTarget (juce::Graphics& context) : g (context) {}

    juce::Graphics& g;
    // Null selects drawing through the graphics context. When set, it points at bitmap data owned
    // by the caller, which must outlive the fills.
    juce::Image::BitmapData* pixels = nullptr;
    // Overlay position of the image's top left pixel, subtracted in blend to get image
    // coordinates.
    juce::Point<int> origin;
    juce::Rectangle<int> clip; // overlay coordinates

    // Expects spans ordered left to right, as fillColumnTrace makes them. A fully covered pixel
    // column is blended at once, while partial coverage is added up in carryCoverage and blended
    // when another partly covered column begins. Blending two parts of 0.8 and 0.2 one after the
    // other would leave a translucent seam, since the second blend works on what the first left.
    void fill (const juce::RectangleList<float>& spans, juce::Colour colour)
    {
        if (spans.isEmpty())
            return;
        if (pixels == nullptr)
        {
            g.setColour (colour);
            g.fillRectList (spans);
            return;
        }
        const auto source = colour.getPixelARGB();
        int carryColumn = std::numeric_limits<int>::min();
        int carryTop = 0, carryBottom = 0;
        auto& carry = carryCoverage;
        carry.assign ((size_t) clip.getHeight(), 0.0f);

        auto flushCarry = [&]
        {
            // The lowest int marks that no column is pending. Rows are set back to zero as they
            // are blended, so the buffer is ready for the next column without another assign.
            if (carryColumn != std::numeric_limits<int>::min())
                for (int r = carryTop; r < carryBottom; ++r)
                {
                    blend (carryColumn, r, source, carry[(size_t) (r - clip.getY())]);
                    carry[(size_t) (r - clip.getY())] = 0.0f;
                }
            carryColumn = std::numeric_limits<int>::min();
        };

        for (const auto& span : spans)
        {
            const auto x0 = span.getX(), x1 = span.getRight(), top = span.getY(), bottom = span.getBottom();
            // Clipping rows and columns here is what keeps blend inside the bitmap, as direct
            // pixel writes ignore the graphics context's clip.
            const auto rowFirst = juce::jmax (clip.getY(), (int) std::floor (top));
            const auto rowEnd = juce::jmin (clip.getBottom(), (int) std::ceil (bottom));
            if (rowFirst >= rowEnd)
                continue;
            const auto columnFirst = juce::jmax (clip.getX(), (int) std::floor (x0));
            const auto columnEnd = juce::jmin (clip.getRight(), (int) std::ceil (x1));
            for (int c = columnFirst; c < columnEnd; ++c)
            {
                const auto across = juce::jmin (x1, (float) c + 1.0f) - juce::jmax (x0, (float) c);
                if (across <= 0.0f)
                    continue;
                // The small tolerance lets float error in a full-width column still count as
                // whole. For a span from 8.8 to 9.8, column 8 gets about 0.2 and column 9 about
                // 0.8, and the next span brings the missing 0.2 to column 9.
                const auto whole = across >= 1.0f - 1.0e-4f;
                if (! whole && c != carryColumn)
                {
                    flushCarry();
                    carryColumn = c;
                    carryTop = rowFirst;
                    carryBottom = rowEnd;
                }
                for (int r = rowFirst; r < rowEnd; ++r)
                {
                    const auto down = juce::jmin (bottom, (float) r + 1.0f) - juce::jmax (top, (float) r);
                    if (down <= 0.0f)
                        continue;
                    if (whole)
                        blend (c, r, source, down);
                    else
                        carry[(size_t) (r - clip.getY())] += across * down;
                }
                if (! whole)
                {
                    // Neighbouring spans may cover different rows, so the pending range grows to
                    // hold both. Rows left out would keep their coverage in the buffer and spill
                    // it into a later column.
                    carryTop = juce::jmin (carryTop, rowFirst);
                    carryBottom = juce::jmax (carryBottom, rowEnd);
                }
            }
        }
        flushCarry();
    }

private:
    void blend (int x, int y, juce::PixelARGB source, float coverage)
    {
        // Rounds coverage to a level from 0 to 255, so 0.5 becomes 128. The limit also catches
        // sums slightly above 1.
        const auto level = juce::jlimit (0, 255, (int) (coverage * 255.0f + 0.5f));
        if (level == 0)
            return;
        // Reads the bitmap as ARGB pixels, so the image behind it must have that format.
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels->getPixelPointer (x - origin.x, y - origin.y));
        pixel->blend (source, (juce::uint32) level);
    }

    // One entry per row of the clip, kept between fills so that a trace reuses the allocation.
    std::vector<float> carryCoverage;
};

/** A trace drawn as one vertical span per plot column from column `from` on (from the previous column's y to this
    one's, widened by the thickness), dashed along x. One rectangle list per trace keeps a full
    window cheap where stroking and dashing a path of a thousand points was not. `yAt` returns
    false where the trace has a gap. */
template <typename YAt>
void fillColumnTrace (SpanTarget& target, juce::Colour colour, juce::RectangleList<float>& spans, juce::Rectangle<float> plot, int shown,
    int from, double dashOrigin, float xOffset, float thickness, const std::vector<float>& dashes, YAt&& yAt)
{
    // The caller's list is reused from trace to trace, which keeps its storage.
    spans.clear();
    spans.ensureStorageAllocated (shown);
    auto dashLength = 0.0f;
    for (const auto d : dashes)
        dashLength += d;
    const auto step = plot.getWidth() / (float) juce::jmax (1, shown);
    const auto half = thickness * 0.5f;
    // In whole 256ths a column's offset adds to its position without rounding, so a scrolled
    // column covers its pixels exactly as one drawn anew at its new place does.
    const auto offset = std::round (xOffset * 256.0f) / 256.0f;
    auto previous = 0.0f;
    auto open = false;
    for (int i = from; i < shown; ++i)
    {
        // A gap closes the trace, so the next valid column starts at its own y and no vertical
        // stroke bridges the hole. The first column from `from` is treated the same way, which is
        // why callers redrawing a strip start some columns before it.
        float y = 0.0f;
        if (! yAt (i, y) || ! std::isfinite (y))
        {
            open = false;
            continue;
        }
        const auto start = open ? previous : y;
        // Stored before the dash test, so a column hidden by a dash gap still supplies the y from
        // which the next visible one starts.
        previous = y;
        open = true;
        const auto x = plot.getX() + (float) i * step + offset;
        if (dashLength > 0.0f)
        {
            // The pattern follows the data: a scrolled picture keeps its dashes where they were.
            auto along = (float) std::fmod (dashOrigin + (double) i * (double) step + (double) xOffset, (double) dashLength);
            auto on = true;
            // Walks the on and off lengths until the position falls inside one. With dashes 6 and
            // 4, position 17 leaves 7 after the fmod, then 1 after taking off the 6, which lies in
            // the gap and is skipped.
            for (const auto d : dashes)
            {
                if (along < d)
                    break;
                along -= d;
                on = ! on;
            }
            if (! on)
                continue;
        }
        const auto top = juce::jmin (start, y) - half, bottom = juce::jmax (start, y) + half;
        // At least a pixel wide, so a trace does not thin out when columns are narrower than that.
        spans.addWithoutMerging ({ x, top, juce::jmax (1.0f, step), bottom - top });
    }
    target.fill (spans, colour);
}
} // namespace

// Leaves without drawing when the area is too small, when the view is collapsed, or when a visible
// evidence view takes its place. Pausing overrides a collapse unless the user asked for it.
void WaveformAdaptTimelineOverlay::paintTimeline (juce::Graphics& g)
{
    const auto& f = model.flags;
    const auto graph = Geo::graphArea (getWidth(), getHeight(), f.advancedShown);
    if (graph.getWidth() <= 4.0f || graph.getHeight() <= 20.0f)
        return;
    if (f.collapsed && (! paused || f.userCollapsed))
        return;
    if (f.evidenceShown && evidenceView != nullptr && evidenceView->isVisible())
        return;

    const auto plot = Geo::plotArea (graph);
    const auto n = Geo::pointsInWindow (windowSeconds, sampleRate);
    // One history point stands for 1024 samples. At 48000 Hz that is 46.875 points a second, so a
    // paused view scrolled back 10 seconds is offset by 469 points.
    const auto pointsPerSecond = (sampleRate > 0.0 ? sampleRate : 48000.0) / 1024.0;
    const auto offset = paused ? (int64_t) std::lround (scrollOffsetSeconds * pointsPerSecond) : (int64_t) 0;
    const auto columns = juce::jmax (1, juce::roundToInt (plot.getWidth()));
    const auto needed = (size_t) juce::jmin (juce::jmax (1, n), columns);
    // The buffers grow before the lock is taken and do not shrink, so sizing them does not hold up
    // the model's writer.
    for (auto& s : scratch)
        if (s.size() < needed)
            s.resize (needed);
    if (scratchPhase.size() < needed)
        scratchPhase.resize (needed);

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto plotPixels = plot.getSmallestIntegerContainer();
    // True when a unit is a pixel and the plot has whole-pixel edges, without which a picture
    // shifted by whole pixels would not match a fresh drawing.
    const auto onPixels = scale == 1.0f && plotPixels.toFloat() == plot;

    PlotColumns layout;
    Geo::EventWindow window;
    {
        // Counts, epoch, write index, values and events must come from the same moment, since the
        // slots below are worked out from the counts. The lock ends with this block, ahead of the
        // costly painting.
        std::unique_lock<std::mutex> lock (model.historyLock);
        const auto pointCount = model.getPointCount();
        // A paused view far back shows only the points that exist before its offset.
        layout.available = (int) juce::jlimit<int64_t> (0, n, juce::jmin<int64_t> (pointCount, AdaptTimelineModel::capacity) - offset);
        if (layout.available < 2)
        {
            // Released early so that painting the empty form does not hold the model's lock.
            lock.unlock();
            paintEmptyForm (g, graph, plot);
            return;
        }
        const auto avail = layout.available;
        const auto shown = Geo::shownPoints (avail, plot.getWidth());
        layout.shown = shown;
        layout.epoch = model.getHistoryEpoch();
        // One past the newest point in view, counted in ring positions. Going back from it can
        // leave the ring's range, hence the wrap on each slot.
        const auto end = (int64_t) model.getWriteIndex() - offset;
        window.firstCounter = model.historyCounter (AdaptTimelineModel::wrap (end - avail));
        window.lastCounter = model.historyCounter (AdaptTimelineModel::wrap (end - 1));
        window.pointCount = pointCount;
        window.offset = offset;
        window.available = avail;

        // With a point or more per pixel column the columns take fixed runs of the history
        // (the last point of each run), so scrolling moves whole columns and a kept picture
        // needs only its newest columns drawn. Otherwise each column takes its share anew.
        layout.anchored = onPixels && shown == plotPixels.getWidth() && avail >= shown && shown > 1;
        // Index of the newest point in view, counted over the whole history and not just the ring,
        // so it keeps rising after the ring is full. Runs numbered from it keep their meaning from
        // frame to frame.
        const auto newest = pointCount - offset - 1;
        if (layout.anchored)
            layout.lastRun = newest * shown / avail;
        for (int i = 0; i < shown; ++i)
        {
            int slot = 0;
            if (layout.anchored)
            {
                const auto run = layout.lastRun - (shown - 1 - i);
                // Takes the last point of the run: for run 1199 of that example, (1200 * 1000 +
                // 399) / 400 - 1 gives 2999. If the newest point is still 2998 the run is
                // incomplete, and the minimum uses 2998 until the next one arrives.
                const auto point = juce::jmin (newest, ((run + 1) * avail + shown - 1) / shown - 1);
                slot = AdaptTimelineModel::wrap (end - 1 - (newest - point));
            }
            else
            {
                slot = AdaptTimelineModel::wrap (end - avail + Geo::resampledIndex (i + 1, avail, shown));
            }
            const auto k = (size_t) i;
            scratch[0][k] = model.historyValue (AdaptTimelineModel::driveColumn, slot);
            // Twelve consecutive history columns fill scratch 1 to 12: six lane drives, then six
            // accelerations in the same lane order. paintPlotColumns relies on this layout.
            for (int c = 0; c < 12; ++c)
                scratch[1 + c][k] = model.historyValue (AdaptTimelineModel::laneDriveColumn + c, slot);
            scratchPhase[k] = Geo::phaseCode (model.historyValue (AdaptTimelineModel::phaseColumn, slot));
        }
        eventCopy = model.getEvents();
    }

    // The card must be ready before the plot layer, because paintPlotLayer composes the two into
    // frameLayer. The remaining calls draw over that frame, so their order decides what covers
    // what.
    paintCachedCard (graph, plot, scale);
    if (! paintPlotLayer (graph, plot, layout, scale))
        return;
    frameLayer.drawTo (g);
    paintEvents (g, plot, window);
    paintCachedDecorations (g, graph, plot, scale);
    paintCachedStatusBlock (g, plot, scale);
}

// Brings plotLayer and frameLayer up to date and returns false if composing fails, in which case
// the caller draws nothing more. Both layers are covered with a plain | so that the second call
// runs even if the first returns true. The key leaves out the scroll position, because a change in
// that alone is handled by shifting.
bool WaveformAdaptTimelineOverlay::paintPlotLayer (juce::Rectangle<float> graph, juce::Rectangle<float> plot, const PlotColumns& layout, float scale)
{
    const auto radius = TimelineCard::cornerRadius (graph.getWidth(), graph.getHeight());
    const auto plotPixels = plot.getSmallestIntegerContainer();
    uint64_t key = TimelinePaintLayer::emptyKey;
    TimelinePaintLayer::mix (key, graph);
    TimelinePaintLayer::mix (key, scale);
    TimelinePaintLayer::mix (key, layerGeneration);
    TimelinePaintLayer::mix (key, maxDriveDb());
    TimelinePaintLayer::mix (key, layout.shown);
    TimelinePaintLayer::mix (key, layout.available);
    TimelinePaintLayer::mix (key, layout.anchored);
    // A new epoch forces a full redraw, as run numbers from before it may not refer to the same
    // points.
    TimelinePaintLayer::mix (key, layout.epoch);
    for (const auto* c : { &TimelineColours::phaseRampBand, &TimelineColours::phaseHoldBand, &TimelineColours::phaseMonitorBand,
             &TimelineColours::phaseBaselineBand, &TimelineColours::faintLine, &TimelineColours::evidenceRmsAccelColour,
             &TimelineColours::evidenceMomAccelColour, &TimelineColours::evidenceCoverageColour, &TimelineColours::primaryText })
        TimelinePaintLayer::mix (key, c->get());
    for (const auto& st : laneStyles())
        TimelinePaintLayer::mix (key, st.colour.get());

    // The plot is drawn over nothing in its own layer, which scrolls, and composited onto the
    // kept card in the frame: the card's gradient stays where it is under a moving picture.
    const auto fresh = plotLayer.cover (graph, scale) | frameLayer.cover (graph, scale);
    // Run number of the leftmost column. When anchored a column is one unit wide, so adding the
    // column index gives that column's run and its dash phase stays with it as it scrolls.
    const auto dashOrigin = layout.anchored ? (double) (layout.lastRun - layout.shown + 1) : 0.0;
    const auto moved = layout.lastRun - plotLastRun;
    // Shifting works only forwards and only while at least half the columns can be kept. With 400
    // columns, a move of 3 is shifted and a move of 201 is redrawn whole. Without anchoring a
    // column has no fixed run, so there is nothing to reuse.
    const auto whole = fresh || ! layout.anchored || ! plotLayer.holds (key) || moved < 0 || moved > layout.shown / 2;

    // Redraws one strip so that it joins the kept picture. Starting six columns early covers the
    // sideways offsets, at most 2.8 pixels, and puts the first column, which has no previous y,
    // outside the strip. The region clip cuts off the extra.
    auto draw = [&] (juce::Rectangle<int> region)
    {
        plotLayer.clear (region);
        // A column's trace reaches at most a few pixels either side of it.
        const auto from = layout.anchored ? juce::jmax (0, region.getX() - plotPixels.getX() - 6) : 0;
        plotLayer.paintInto ([&] (juce::Graphics& pg) { paintPlotColumns (pg, plot, layout.shown, from, region, dashOrigin); });
        plotLayer.clipToRoundedShape (plot, radius, region);
    };

    if (whole)
    {
        draw (plotPixels);
        if (! frameLayer.compose (cardLayer, plotLayer, graph.getSmallestIntegerContainer()))
            return false;
    }
    else
    {
        // Moved by whole columns: shift the picture and draw what changed, the newest columns
        // (the last one takes points until its run is complete) and both rounded ends.
        const auto by = (int) moved;
        const auto corner = (int) std::ceil (radius) + 2;
        // The strip must also cover where the old rounded end and the last-point dot have moved
        // to. With a radius of 8 and a move of 3, corner is 10 and the strip is 19 pixels wide.
        const auto newest = plotPixels.withTrimmedLeft (juce::jmax (0, plotPixels.getWidth() - (by + corner + 6)));
        if (by > 0)
        {
            plotLayer.shiftLeft (plotPixels, by);
            // After the shift, the left end holds pixels from further inside the plot that were
            // not cut to the rounded corner.
            draw (plotPixels.withWidth (juce::jmin (corner, plotPixels.getWidth())));
        }
        draw (newest);
        // A shift changes the whole plot, so all of it is composed again. Without one, just the
        // newest strip differs.
        if (! frameLayer.compose (cardLayer, plotLayer, by > 0 ? plotPixels : newest))
            return false;
    }
    // Recorded after a successful compose, as the next call measures its move from this run.
    plotLastRun = layout.lastRun;
    plotLayer.setHeld (key);
    return true;
}

// Draws columns `from` to the end out of the scratch buffers, back to front: phase bands, midline,
// acceleration traces, lane lines, drive line and the dot. Expects the buffers filled for `shown`
// columns, with `shown` at least 1.
void WaveformAdaptTimelineOverlay::paintPlotColumns (juce::Graphics& g, juce::Rectangle<float> plot, int shown, int from,
    juce::Rectangle<int> region, double dashOrigin)
{
    g.reduceClipRegion (region);
    const auto maxDrive = maxDriveDb();
    const auto right = plot.getRight(), bottom = plot.getBottom();
    auto xFor = [&] (int i) { return plot.getX() + (float) i * plot.getWidth() / (float) juce::jmax (1, shown); };
    // Scales by the maximum drive and pins values outside the range to the plot's edges, so half
    // the maximum lies at mid-height.
    auto yFor = [&] (float v) { return bottom - juce::jlimit (0.0f, 1.0f, v / maxDrive) * plot.getHeight(); };

    // Neighbouring columns with the same phase share one rectangle, which ends where the next
    // begins. The last one runs to the plot's right edge.
    for (int i = from; i < shown;)
    {
        auto j = i + 1;
        while (j < shown && scratchPhase[(size_t) j] == scratchPhase[(size_t) i])
            ++j;
        const auto x0 = xFor (i);
        const auto x1 = j < shown ? xFor (j) : right;
        g.setColour (phaseBand (scratchPhase[(size_t) i]).get());
        g.fillRect (juce::Rectangle<float> (x0, plot.getY(), juce::jmax (1.0f, x1 - x0), plot.getHeight()));
        i = j;
    }

    g.setColour (TimelineColours::faintLine.get());
    // The y is cut to a whole number so that the one-pixel line falls on a single row at scale 1.
    g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) (plot.getY() + plot.getHeight() * 0.5f), plot.getWidth(), 1.0f));

    // Drawn into the frame at one pixel per unit, the traces go straight into its pixels.
    SpanTarget target { g };
    std::optional<juce::Image::BitmapData> pixels;
    const auto frameArea = Geo::graphArea (getWidth(), getHeight(), model.flags.advancedShown).getSmallestIntegerContainer();
    const auto& frame = plotLayer.getImage();
    // Matching sizes mean that the layer holds one pixel per unit. Otherwise target.pixels stays
    // null and the traces go through the scaled graphics context.
    if (! frame.isNull() && frame.getWidth() == frameArea.getWidth() && frame.getHeight() == frameArea.getHeight())
    {
        pixels.emplace (frame, juce::Image::BitmapData::readWrite);
        target.pixels = &*pixels;
        target.origin = frameArea.getPosition();
        // Repeats the clip to the region, because g's clip does not apply to direct writes, and
        // keeps them within the image.
        target.clip = plot.getSmallestIntegerContainer().getIntersection (frameArea).getIntersection (region);
    }
    auto& spans = traceSpans;

    // Longest distance between a lane's curve and its acceleration trace, as a share of the plot
    // height: 9.6 pixels for a height of 60.
    const auto length = juce::jlimit (5.0f, 14.0f, plot.getHeight() * 0.16f);
    const auto& styles = laneStyles();
    for (size_t lane = 0; lane < 6; ++lane)
    {
        const auto& st = styles[lane];
        const auto& drives = scratch[1 + lane];
        const auto& accels = scratch[7 + lane];
        // Gives a point above the lane's curve for rising acceleration or below it for falling,
        // and a gap for the other sign, a tiny value or an idle lane. The square root keeps small
        // values visible: 0.25 already gives half the length, and 1 or more gives the full one.
        // Writing !(d > 0.01f) also turns a NaN drive into a gap.
        auto tip = [&] (int i, float& y, bool rising)
        {
            const auto d = drives[(size_t) i], a = accels[(size_t) i];
            if (! (d > 0.01f) || ! std::isfinite (a) || std::abs (a) < 0.015f || (a > 0.0f) != rising)
                return false;
            const auto y0 = yFor (d);
            const auto len = std::sqrt (juce::jmin (std::abs (a), 1.0f)) * length;
            y = juce::jlimit (plot.getY(), bottom, rising ? y0 - len : y0 + len);
            return true;
        };
        const auto alpha = st.accelAlpha * 0.52f;
        // Rising and falling parts need separate passes because a fill has one colour.
        fillColumnTrace (target, TimelineColours::evidenceRmsAccelColour.get().withAlpha (alpha), spans, plot, shown, from, dashOrigin,
            st.accelOffset, st.accelThickness, {}, [&] (int i, float& y) { return tip (i, y, true); });
        fillColumnTrace (target, TimelineColours::evidenceMomAccelColour.get().withAlpha (alpha), spans, plot, shown, from, dashOrigin,
            st.accelOffset, st.accelThickness, {}, [&] (int i, float& y) { return tip (i, y, false); });
    }

    for (size_t lane = 0; lane < 6; ++lane)
    {
        const auto& st = styles[lane];
        const auto& drives = scratch[1 + lane];
        fillColumnTrace (target, st.colour.get().withAlpha (st.lineAlpha), spans, plot, shown, from, dashOrigin, 0.0f, st.thickness, st.dashes,
            [&] (int i, float& y)
            {
            const auto v = drives[(size_t) i];
            y = yFor (v);
            return v > 0.01f; });
    }

    // Unlike the lanes, the drive has no gaps: a value that is not finite is drawn as zero.
    auto driveAt = [&] (int i, float& y)
    {
        const auto v = scratch[0][(size_t) i];
        y = yFor (std::isfinite (v) ? v : 0.0f);
        return true;
    };
    const auto coverage = TimelineColours::evidenceCoverageColour.get();
    // A faint 4-pixel line under the solid 2-pixel one gives the drive a soft edge.
    fillColumnTrace (target, coverage.withAlpha (0.25f), spans, plot, shown, from, dashOrigin, 0.0f, 4.0f, {}, driveAt);
    fillColumnTrace (target, coverage, spans, plot, shown, from, dashOrigin, 0.0f, 2.0f, {}, driveAt);
    const auto lastDrive = scratch[0][(size_t) shown - 1];
    paintLastPoint (g, { xFor (shown - 1), yFor (std::isfinite (lastDrive) ? lastDrive : 0.0f) });
}

void WaveformAdaptTimelineOverlay::paintLastPoint (juce::Graphics& g, juce::Point<float> centre)
{
    auto drawDot = [] (juce::Graphics& dg, juce::Point<float> c)
    {
        dg.setColour (TimelineColours::primaryText.get());
        dg.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (c));
        dg.setColour (TimelineColours::evidenceCoverageColour.get());
        dg.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (c));
    };
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        drawDot (g, centre);
        return;
    }

    // The dot at an eighth of a pixel: one small picture per position within a pixel, so a
    // frame draws no shape.
    const auto cellX = std::floor (centre.x), cellY = std::floor (centre.y);
    // Position within the pixel in eighths. A centre at x = 100.3 gives 2, so the sprite's dot
    // sits at 5.25, and placing the sprite at 95 puts it at 100.25.
    const auto fx = juce::jlimit (0, 7, (int) ((centre.x - cellX) * 8.0f)), fy = juce::jlimit (0, 7, (int) ((centre.y - cellY) * 8.0f));
    uint64_t key = TimelinePaintLayer::emptyKey;
    TimelinePaintLayer::mix (key, TimelineColours::primaryText.get());
    TimelinePaintLayer::mix (key, TimelineColours::evidenceCoverageColour.get());
    // The sprites have the two colours baked in, so a change in either drops the whole set.
    if (key != dotSpriteKey)
    {
        for (auto& d : dotSprites)
            d = {};
        dotSpriteKey = key;
    }
    // One slot for each of the 8 by 8 positions, filled the first time it is needed.
    auto& sprite = dotSprites[(size_t) (fy * 8 + fx)];
    if (sprite.isNull())
    {
        sprite = juce::Image (juce::Image::ARGB, 10, 10, true, juce::SoftwareImageType());
        juce::Graphics sg (sprite);
        drawDot (sg, { 5.0f + (float) fx / 8.0f, 5.0f + (float) fy / 8.0f });
    }
    g.setOpacity (1.0f); // an image takes the context's opacity
    g.drawImageAt (sprite, (int) cellX - 5, (int) cellY - 5);
}

// Draws a dashed vertical line and a label for each copied event that falls inside the window. The
// window must be the one captured with the points, or events would drift against the traces.
void WaveformAdaptTimelineOverlay::paintEvents (juce::Graphics& g, juce::Rectangle<float> plot, const Geo::EventWindow& window)
{
    if (eventCopy.empty())
        return;
    const auto graph = Geo::graphArea (getWidth(), getHeight(), model.flags.advancedShown);
    const auto radius = TimelineCard::cornerRadius (graph.getWidth(), graph.getHeight());
    // This call also fills roundedInsets, which the loop below reads.
    const auto& shape = roundedPlotClip (plot, radius);
    const auto area = plot.getSmallestIntegerContainer();

    const auto bottom = plot.getBottom();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto plain = scale == 1.0f;
    const auto language = LocaleManager::getInstance().getCurrentLanguage();
    for (const auto& e : eventCopy)
    {
        const auto pos = Geo::eventPosition (window, e.flag, e.sampleCounter, e.pointIndex);
        if (! pos.has_value())
            continue;
        const auto x = plot.getX() + *pos * plot.getWidth();
        const auto colour = eventColour (e);
        const auto ix = (int) x;
        // The dashes stop where the plot's rounded corners begin, as a clip to its shape would.
        const auto fromEdge = juce::jmin (ix - area.getX(), area.getRight() - 1 - ix);
        if (fromEdge < 0)
            continue;
        auto margin = 0;
        while (margin < (int) roundedInsets.size() && roundedInsets[(size_t) margin] > fromEdge)
            ++margin;
        const auto top = plot.getY() + (float) margin, end = bottom - (float) margin;
        eventDashes.clear();
        // Dashes of 3 with gaps of 2 start from the plot's top and not from the margin, so the
        // lines of different events stay level with each other.
        for (auto y = plot.getY(); y < bottom; y += 5.0f)
        {
            const auto dash = juce::Rectangle<float> ((float) ix, y, 1.0f, juce::jmin (3.0f, bottom - y)).getIntersection ({ (float) ix, top, 1.0f, end - top });
            if (! dash.isEmpty())
                eventDashes.addWithoutMerging (dash);
        }
        if (eventDashes.isEmpty())
            continue;
        if (plain && area.toFloat() == plot)
        {
            // Whole-pixel dashes: filled one by one, with no edge table built for the list.
            eventDashPixels.clear();
            for (const auto& d : eventDashes)
                eventDashPixels.addWithoutMerging (d.toNearestInt());
            // The same dashes for every event of a colour away from the corners: one column
            // picture placed instead of some fifty small fills.
            uint64_t dashKey = TimelinePaintLayer::emptyKey;
            TimelinePaintLayer::mix (dashKey, colour);
            TimelinePaintLayer::mix (dashKey, plot);
            // The key leaves out x, because the picture is stored relative to its own column and
            // can be placed at any event with the same margin.
            TimelinePaintLayer::mix (dashKey, margin);
            const auto& column = dashColumn (dashKey, colour, eventDashPixels, ix);
            g.setOpacity (1.0f); // an image takes the context's opacity
            if (! DirectImageDraw::drawAt (g, column.image, ix, column.top))
            {
                g.setColour (colour);
                g.fillRectList (eventDashPixels);
            }
        }
        else
        {
            g.setColour (colour);
            g.fillRectList (eventDashes);
        }

        // A label is laid out once per text, colour and theme, then only placed.
        uint64_t key = TimelinePaintLayer::emptyKey;
        TimelinePaintLayer::mix (key, e.kind);
        TimelinePaintLayer::mix (key, e.code);
        TimelinePaintLayer::mix (key, e.label);
        TimelinePaintLayer::mix (key, language);
        TimelinePaintLayer::mix (key, colour);
        TimelinePaintLayer::mix (key, layerGeneration);
        // The label is rendered at the plot's vertical position within a pixel, so that fraction
        // is part of its identity.
        TimelinePaintLayer::mix (key, plot.getY() - std::floor (plot.getY()));
        auto* sprite = findEventLabel (key);
        if (sprite == nullptr)
        {
            const auto label = model.eventLabel (e);
            sprite = &makeEventLabel (key, label, colour, plot.getY() - std::floor (plot.getY()));
        }
        // A negative width marks an empty text. It is cached like the others, so the lookup of
        // that text is not repeated.
        if (sprite->textWidth < 0)
            continue;
        const auto box = Geo::eventLabelBox (x, sprite->textWidth, plot);
        // Only a label in a rounded corner needs the shape as its clip.
        const auto inCorner = box.getX() < plot.getX() + radius || box.getRight() > plot.getRight() - radius;
        // Restores the clip at the end of each pass, including on continue, so a corner label's
        // clip does not reach the next event.
        juce::Graphics::ScopedSaveState save (g);
        if (inCorner && ! g.reduceClipRegion (shape))
            continue;
        if (plain)
        {
            g.setOpacity (1.0f); // an image takes the context's opacity
            const auto labelY = (int) std::floor (plot.getY());
            if (! DirectImageDraw::drawAt (g, sprite->image, (int) box.getX(), labelY))
                g.drawImageAt (sprite->image, (int) box.getX(), labelY);
        }
        else
            drawEventLabel (g, sprite->text, box, colour);
    }
}

// Returns the cached picture for the key or builds it. The reference points into dashColumns and
// holds until the next call, which may clear or grow the vector.
const WaveformAdaptTimelineOverlay::DashColumn& WaveformAdaptTimelineOverlay::dashColumn (uint64_t key, juce::Colour colour,
    const juce::RectangleList<int>& dashes, int x)
{
    for (const auto& c : dashColumns)
        if (c.key == key)
            return c;
    if (dashColumns.size() >= 32)
        dashColumns.clear();
    const auto bounds = dashes.getBounds();
    DashColumn c;
    c.key = key;
    c.top = bounds.getY();
    // Filled over nothing, each pixel holds the colour itself: placed, it blends as the fill would.
    c.image = juce::Image (juce::Image::ARGB, 1, juce::jmax (1, bounds.getHeight()), true, juce::SoftwareImageType());
    {
        juce::Graphics cg (c.image);
        cg.setColour (colour);
        auto moved = dashes;
        // Moves the dashes to the image's own origin. They share a single x, so one column of
        // pixels holds them.
        moved.offsetAll (-x, -bounds.getY());
        cg.fillRectList (moved);
    }
    dashColumns.push_back (std::move (c));
    return dashColumns.back();
}

// The pointer is into eventLabels and holds until makeEventLabel next changes that vector.
WaveformAdaptTimelineOverlay::EventLabelSprite* WaveformAdaptTimelineOverlay::findEventLabel (uint64_t key)
{
    for (auto& s : eventLabels)
        if (s.key == key)
            return &s;
    return nullptr;
}

WaveformAdaptTimelineOverlay::EventLabelSprite& WaveformAdaptTimelineOverlay::makeEventLabel (uint64_t key, const juce::String& label,
    juce::Colour colour, float fractionY)
{
    // Labels come from a few texts; a long run of changing ones starts the set again.
    if (eventLabels.size() >= 64)
        eventLabels.clear();
    EventLabelSprite s;
    s.key = key;
    s.text = label;
    // An empty text is stored with width -1 and no image, which paintEvents takes as nothing to
    // draw.
    s.textWidth = label.isEmpty() ? -1 : (int) std::ceil (eventLabelFont().getStringWidthFloat (label));
    if (s.textWidth >= 0)
    {
        // Laid out in a wide dummy plot just to learn the box's width, as the real position is
        // applied when the sprite is placed.
        const auto box = Geo::eventLabelBox (0.0f, s.textWidth, { 0.0f, 0.0f, 1000.0f, 100.0f });
        s.image = juce::Image (juce::Image::ARGB, (int) box.getWidth(), 14, true, juce::SoftwareImageType());
        juce::Graphics sg (s.image);
        // Drawn 1 pixel plus the fraction below the image's top, because paintEvents places the
        // image at the plot's y rounded down.
        drawEventLabel (sg, label, box.withPosition (0.0f, 1.0f + fractionY), colour);
    }
    eventLabels.push_back (std::move (s));
    return eventLabels.back();
}

void WaveformAdaptTimelineOverlay::drawEventLabel (juce::Graphics& g, const juce::String& label, juce::Rectangle<float> box, juce::Colour colour)
{
    g.setColour (TimelineColours::eventLabelFill.get());
    // The corner radius is half the width for narrow boxes and stops at 6 once the box is 12 wide.
    g.fillRoundedRectangle (box, juce::jmin (15.0f, juce::jmin (12.0f, box.getWidth()) * 0.5f));
    g.setColour (colour);
    g.fillRect (box.withWidth (2.0f));
    g.setColour (TimelineColours::evidenceLabelText.get());
    g.setFont (eventLabelFont());
    // The text starts 4 pixels in, past the 2-pixel colour stripe, and ends 2 pixels before the
    // right edge. Text that does not fit is shortened with an ellipsis.
    g.drawText (label, box.withTrimmedLeft (4.0f).withWidth (box.getWidth() - 6.0f), juce::Justification::centredLeft, true);
}

// Shared by measuring and drawing, so the box width matches the text put into it.
juce::Font WaveformAdaptTimelineOverlay::eventLabelFont()
{
    return juce::Font (9.0f, juce::Font::bold);
}

// Builds the clip and roundedInsets together and keeps both until the plot or radius changes. The
// insets run from the outermost row inwards and do not increase, which the margin search in
// paintEvents depends on.
const juce::RectangleList<int>& WaveformAdaptTimelineOverlay::roundedPlotClip (juce::Rectangle<float> plot, float radius)
{
    uint64_t key = TimelinePaintLayer::emptyKey;
    TimelinePaintLayer::mix (key, plot);
    TimelinePaintLayer::mix (key, radius);
    if (key == roundedClipKey)
        return roundedClip;

    // The plot's rounded shape as rows of whole pixels: a pixel belongs when its centre does.
    roundedClip.clear();
    roundedInsets.clear();
    const auto area = plot.getSmallestIntegerContainer();
    // The radius is held to half of each side so that opposite corners do not overlap.
    const auto r = juce::jmin (radius, (float) area.getWidth() * 0.5f, (float) area.getHeight() * 0.5f);
    const auto rows = (int) std::ceil (r);
    for (int y = 0; y < rows; ++y)
    {
        const auto dy = r - ((float) y + 0.5f);
        // Circle equation at the row's centre. With a radius of 8, the first row has dy = 7.5, and
        // 8 - sqrt(64 - 56.25) is about 5.2, an inset of 5.
        const auto inset = juce::jmax (0, juce::roundToInt (r - std::sqrt (juce::jmax (0.0f, r * r - dy * dy))));
        roundedInsets.push_back (inset);
        const auto width = area.getWidth() - 2 * inset;
        if (width <= 0)
            continue;
        // The same inset serves the matching row at the bottom, as the shape is symmetric.
        roundedClip.addWithoutMerging ({ area.getX() + inset, area.getY() + y, width, 1 });
        roundedClip.addWithoutMerging ({ area.getX() + inset, area.getBottom() - 1 - y, width, 1 });
    }
    // The rows between the corners have full width and go in as one rectangle.
    if (area.getHeight() > 2 * rows)
        roundedClip.addWithoutMerging (area.withTrimmedTop (rows).withTrimmedBottom (rows));
    roundedClipKey = key;
    return roundedClip;
}
