#include "ui/waveform/WaveformAdaptTimelineOverlay.h"

#include "ui/waveform/TimelineColours.h"
#include "ui/waveform/AdaptTimelineGeometry.h"
#include "ui/waveform/TimelineCard.h"

#include <cmath>
#include <limits>
#include <optional>

namespace Geo = AdaptTimelineGeometry;

namespace
{
struct LaneStyle
{
    const Theme::ColourSlot& colour;
    float lineAlpha, thickness;
    std::vector<float> dashes;
    float accelOffset, accelAlpha, accelThickness;
};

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
        default: return TimelineColours::phaseBaselineBand;
    }
}

juce::Colour eventColour (const TimelineEvent& e)
{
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
    juce::Image::BitmapData* pixels = nullptr;
    juce::Point<int> origin;
    juce::Rectangle<int> clip; // overlay coordinates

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
        const auto level = juce::jlimit (0, 255, (int) (coverage * 255.0f + 0.5f));
        if (level == 0)
            return;
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels->getPixelPointer (x - origin.x, y - origin.y));
        pixel->blend (source, (juce::uint32) level);
    }

    std::vector<float> carryCoverage;
};

/** A trace drawn as one vertical span per plot column (from the previous column's y to this
    one's, widened by the thickness), dashed along x. One rectangle list per trace keeps a full
    window cheap where stroking and dashing a path of a thousand points was not. `yAt` returns
    false where the trace has a gap. */
template <typename YAt>
void fillColumnTrace (SpanTarget& target, juce::Colour colour, juce::RectangleList<float>& spans, juce::Rectangle<float> plot, int shown,
    float xOffset, float thickness, const std::vector<float>& dashes, YAt&& yAt)
{
    spans.clear();
    spans.ensureStorageAllocated (shown);
    auto dashLength = 0.0f;
    for (const auto d : dashes)
        dashLength += d;
    const auto step = plot.getWidth() / (float) juce::jmax (1, shown);
    const auto half = thickness * 0.5f;
    auto previous = 0.0f;
    auto open = false;
    for (int i = 0; i < shown; ++i)
    {
        float y = 0.0f;
        if (! yAt (i, y) || ! std::isfinite (y))
        {
            open = false;
            continue;
        }
        const auto from = open ? previous : y;
        previous = y;
        open = true;
        const auto x = plot.getX() + (float) i * step + xOffset;
        if (dashLength > 0.0f)
        {
            auto along = std::fmod (x - plot.getX(), dashLength);
            auto on = true;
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
        const auto top = juce::jmin (from, y) - half, bottom = juce::jmax (from, y) + half;
        spans.addWithoutMerging ({ x, top, juce::jmax (1.0f, step), bottom - top });
    }
    target.fill (spans, colour);
}
} // namespace

void WaveformAdaptTimelineOverlay::paint (juce::Graphics& g)
{
    // Painting only reads the model: the delayed fold and its discard run from the timer.
    if (! model.flags.overlayEnabled)
        return;
    paintTimeline (g);
}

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
    const auto pointsPerSecond = (sampleRate > 0.0 ? sampleRate : 48000.0) / 1024.0;
    const auto offset = paused ? (int64_t) std::lround (scrollOffsetSeconds * pointsPerSecond) : (int64_t) 0;
    const auto columns = juce::jmax (1, juce::roundToInt (plot.getWidth()));
    const auto needed = (size_t) juce::jmin (juce::jmax (1, n), columns);
    for (auto& s : scratch)
        if (s.size() < needed)
            s.resize (needed);
    if (scratchPhase.size() < needed)
        scratchPhase.resize (needed);

    int shown = 0, avail = 0;
    Geo::EventWindow window;
    {
        std::unique_lock<std::mutex> lock (model.historyLock);
        const auto pointCount = model.getPointCount();
        // A paused view far back shows only the points that exist before its offset.
        avail = (int) juce::jlimit<int64_t> (0, n, juce::jmin<int64_t> (pointCount, AdaptTimelineModel::capacity) - offset);
        if (avail < 2)
        {
            paintEmptyForm (g, graph, plot);
            return;
        }
        shown = Geo::shownPoints (avail, plot.getWidth());
        const auto end = (int64_t) model.getWriteIndex() - offset;
        window.firstCounter = model.historyCounter (AdaptTimelineModel::wrap (end - avail));
        window.lastCounter = model.historyCounter (AdaptTimelineModel::wrap (end - 1));
        window.pointCount = pointCount;
        window.offset = offset;
        window.available = avail;
        for (int i = 1; i <= shown; ++i)
        {
            const auto slot = AdaptTimelineModel::wrap (end - avail + Geo::resampledIndex (i, avail, shown));
            const auto k = (size_t) (i - 1);
            scratch[0][k] = model.historyValue (AdaptTimelineModel::driveColumn, slot);
            for (int c = 0; c < 12; ++c)
                scratch[1 + c][k] = model.historyValue (AdaptTimelineModel::laneDriveColumn + c, slot);
            scratchPhase[k] = Geo::phaseCode (model.historyValue (AdaptTimelineModel::phaseColumn, slot));
        }
        eventCopy = model.getEvents();
    }

    // The plot moves every frame: drawn over a copy of the kept card, cut to the plot's rounded
    // shape as a clip would, and composited in one blit; the decorations above are kept too.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    paintCachedCard (graph, plot, scale);
    frameLayer.cover (graph, scale);
    if (! frameLayer.copyFrom (cardLayer))
        return;
    frameLayer.paintInto ([&] (juce::Graphics& fg)
        {
        fg.reduceClipRegion (plot.getSmallestIntegerContainer());
        paintPlotContent (fg, plot, shown, window); });
    frameLayer.clipToRoundedShape (plot, TimelineCard::cornerRadius (graph.getWidth(), graph.getHeight()), cardLayer);
    frameLayer.drawTo (g);
    paintCachedDecorations (g, graph, plot, scale);
    paintCachedStatusBlock (g, plot, scale);
}

void WaveformAdaptTimelineOverlay::paintCachedStatusBlock (juce::Graphics& g, juce::Rectangle<float> plot, float scale)
{
    // Line by line: a running view changes the drive line every frame, the rest seldom.
    const auto lines = statusLines();
    const auto width = juce::jmin (360.0f, juce::jmax (0.0f, plot.getWidth() - 16.0f));
    auto room = juce::jmax (0.0f, plot.getHeight() - 12.0f);
    auto y = plot.getY() + 6.0f;
    if (statusLineLayers.size() < (size_t) lines.size())
        statusLineLayers.resize ((size_t) lines.size());
    const auto colour = TimelineColours::softText.get();
    for (int i = 0; i < lines.size(); ++i)
    {
        if (room < 11.0f)
            break;
        const auto box = juce::Rectangle<float> (plot.getX() + 8.0f, y, width, 11.0f).toNearestInt();
        auto& layer = statusLineLayers[(size_t) i];
        uint64_t key = TimelinePaintLayer::emptyKey;
        TimelinePaintLayer::mix (key, box.toFloat());
        TimelinePaintLayer::mix (key, colour);
        TimelinePaintLayer::mix (key, lines[i]);
        layer.cover (box.toFloat(), scale);
        if (! layer.holds (key))
        {
            layer.clear();
            layer.paintInto ([&] (juce::Graphics& lg)
                {
                lg.setFont (juce::Font (10.0f));
                lg.setColour (colour);
                lg.drawFittedText (lines[i], box, juce::Justification::centredLeft, 1); });
            layer.setHeld (key);
        }
        layer.drawTo (g);
        y += 11.0f;
        room -= 11.0f;
    }
}

void WaveformAdaptTimelineOverlay::paintCachedCard (juce::Rectangle<float> graph, juce::Rectangle<float> plot, float scale)
{
    uint64_t key = TimelinePaintLayer::emptyKey;
    TimelinePaintLayer::mix (key, graph);
    TimelinePaintLayer::mix (key, layerGeneration);
    for (const auto* c : { &TimelineColours::panelGradientStart, &TimelineColours::panelGradientEnd })
        TimelinePaintLayer::mix (key, c->get());
    cardLayer.cover (graph, scale);
    if (! cardLayer.holds (key))
    {
        cardLayer.clear();
        cardLayer.paintInto ([&] (juce::Graphics& cg)
            {
            const auto radius = TimelineCard::cornerRadius (graph.getWidth(), graph.getHeight());
            TimelineCard::fill (cg, graph, TimelineCard::Form::roundedTop, 0.48f);
            juce::Graphics::ScopedSaveState save (cg);
            juce::Path clip;
            clip.addRoundedRectangle (plot, radius);
            cg.reduceClipRegion (clip);
            cg.setGradientFill (TimelineCard::makeFillGradient (plot, 0.18f));
            cg.fillRoundedRectangle (plot, radius); });
        cardLayer.setHeld (key);
    }
}

void WaveformAdaptTimelineOverlay::paintCachedDecorations (juce::Graphics& g, juce::Rectangle<float> graph, juce::Rectangle<float> plot, float scale)
{
    const auto advanced = model.flags.advancedShown;
    uint64_t key = TimelinePaintLayer::emptyKey;
    TimelinePaintLayer::mix (key, graph);
    TimelinePaintLayer::mix (key, layerGeneration);
    TimelinePaintLayer::mix (key, advanced);
    TimelinePaintLayer::mix (key, maxDriveDb());
    TimelinePaintLayer::mix (key, LocaleManager::getInstance().getCurrentLanguage());
    for (const auto* c : { &TimelineColours::panelBorderStart, &TimelineColours::panelBorderEnd, &TimelineColours::panelBorderHighlight,
             &TimelineColours::panelBorderShade, &TimelineColours::faintLine, &TimelineColours::axisTickColour, &TimelineColours::softText,
             &TimelineColours::evidenceCoverageColour, &TimelineColours::evidenceRmsBendColour, &TimelineColours::evidenceMomBendColour,
             &TimelineColours::laneBRmsColour, &TimelineColours::laneBMomentaryColour, &TimelineColours::laneCRmsColour,
             &TimelineColours::laneCMomentaryColour })
        TimelinePaintLayer::mix (key, c->get());
    decorationLayer.cover (graph.expanded (1.0f), scale);
    if (! decorationLayer.holds (key))
    {
        decorationLayer.clear();
        decorationLayer.paintInto ([&] (juce::Graphics& dg)
            {
            TimelineCard::strokeBorder (dg, graph, TimelineCard::Form::roundedTop, 0.72f, 1.4f);
            paintAxis (dg, plot);
            if (! advanced)
                paintLegend (dg, plot);
            paintNotice (dg, plot); });
        decorationLayer.setHeld (key);

        // Only where something was drawn: the card's edges, the axis, legend and notice rows.
        const auto area = graph.expanded (1.0f).getSmallestIntegerContainer();
        const auto edge = (int) std::ceil (TimelineCard::cornerRadius (graph.getWidth(), graph.getHeight())) + 3;
        decorationParts.clear();
        decorationParts.add (area.withHeight (edge));
        decorationParts.add (area.withTrimmedTop (area.getHeight() - 3));
        decorationParts.add (area.withWidth (3));
        decorationParts.add (area.withTrimmedLeft (area.getWidth() - 3));
        const auto p = plot.getSmallestIntegerContainer();
        decorationParts.add (p.withTrimmedLeft (juce::jmax (0, p.getWidth() - 72)).expanded (1));
        decorationParts.add (p.withTrimmedTop (juce::jmax (0, p.getHeight() - 47)).expanded (1));
    }
    decorationLayer.drawTo (g, decorationParts);
}

void WaveformAdaptTimelineOverlay::paintPlotContent (juce::Graphics& g, juce::Rectangle<float> plot, int shown, const Geo::EventWindow& window)
{
    const auto maxDrive = maxDriveDb();
    const auto right = plot.getRight(), bottom = plot.getBottom();
    auto xFor = [&] (int i) { return plot.getX() + (float) i * plot.getWidth() / (float) juce::jmax (1, shown); };
    auto yFor = [&] (float v) { return bottom - juce::jlimit (0.0f, 1.0f, v / maxDrive) * plot.getHeight(); };

    for (int i = 0; i < shown;)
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
    g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) (plot.getY() + plot.getHeight() * 0.5f), plot.getWidth(), 1.0f));

    // Drawn into the frame at one pixel per unit, the traces go straight into its pixels.
    SpanTarget target { g };
    std::optional<juce::Image::BitmapData> pixels;
    const auto frameArea = Geo::graphArea (getWidth(), getHeight(), model.flags.advancedShown).getSmallestIntegerContainer();
    const auto& frame = frameLayer.getImage();
    if (! frame.isNull() && frame.getWidth() == frameArea.getWidth() && frame.getHeight() == frameArea.getHeight())
    {
        pixels.emplace (frame, juce::Image::BitmapData::readWrite);
        target.pixels = &*pixels;
        target.origin = frameArea.getPosition();
        target.clip = plot.getSmallestIntegerContainer().getIntersection (frameArea);
    }
    juce::RectangleList<float> spans;

    const auto length = juce::jlimit (5.0f, 14.0f, plot.getHeight() * 0.16f);
    const auto& styles = laneStyles();
    for (size_t lane = 0; lane < 6; ++lane)
    {
        const auto& st = styles[lane];
        const auto& drives = scratch[1 + lane];
        const auto& accels = scratch[7 + lane];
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
        fillColumnTrace (target, TimelineColours::evidenceRmsAccelColour.get().withAlpha (alpha), spans, plot, shown, st.accelOffset, st.accelThickness,
            {}, [&] (int i, float& y) { return tip (i, y, true); });
        fillColumnTrace (target, TimelineColours::evidenceMomAccelColour.get().withAlpha (alpha), spans, plot, shown, st.accelOffset, st.accelThickness,
            {}, [&] (int i, float& y) { return tip (i, y, false); });
    }

    for (size_t lane = 0; lane < 6; ++lane)
    {
        const auto& st = styles[lane];
        const auto& drives = scratch[1 + lane];
        fillColumnTrace (target, st.colour.get().withAlpha (st.lineAlpha), spans, plot, shown, 0.0f, st.thickness, st.dashes, [&] (int i, float& y)
            {
            const auto v = drives[(size_t) i];
            y = yFor (v);
            return v > 0.01f; });
    }

    auto driveAt = [&] (int i, float& y)
    {
        const auto v = scratch[0][(size_t) i];
        y = yFor (std::isfinite (v) ? v : 0.0f);
        return true;
    };
    const auto coverage = TimelineColours::evidenceCoverageColour.get();
    fillColumnTrace (target, coverage.withAlpha (0.25f), spans, plot, shown, 0.0f, 4.0f, {}, driveAt);
    fillColumnTrace (target, coverage, spans, plot, shown, 0.0f, 2.0f, {}, driveAt);
    const juce::Point<float> last { xFor (shown - 1), yFor (std::isfinite (scratch[0][(size_t) shown - 1]) ? scratch[0][(size_t) shown - 1] : 0.0f) };
    g.setColour (TimelineColours::primaryText.get());
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (last));
    g.setColour (coverage);
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (last));

    const juce::Font labelFont (9.0f, juce::Font::bold);
    juce::RectangleList<float> dashes;
    for (const auto& e : eventCopy)
    {
        const auto pos = Geo::eventPosition (window, e.flag, e.sampleCounter, e.pointIndex);
        if (! pos.has_value())
            continue;
        const auto x = plot.getX() + *pos * plot.getWidth();
        const auto colour = eventColour (e);
        g.setColour (colour);
        const auto ix = (int) x;
        // One list per marker: a fill per dash cost more than a whole lane's trace.
        dashes.clear();
        for (auto y = plot.getY(); y < bottom; y += 5.0f)
            dashes.addWithoutMerging (juce::Rectangle<float> ((float) ix, y, 1.0f, juce::jmin (3.0f, bottom - y)));
        g.fillRectList (dashes);

        const auto label = model.eventLabel (e);
        if (label.isEmpty())
            continue;
        g.setFont (labelFont);
        const auto box = Geo::eventLabelBox (x, (int) std::ceil (labelFont.getStringWidthFloat (label)), plot);
        g.setColour (TimelineColours::eventLabelFill.get());
        g.fillRoundedRectangle (box, juce::jmin (15.0f, juce::jmin (12.0f, box.getWidth()) * 0.5f));
        g.setColour (colour);
        g.fillRect (box.withWidth (2.0f));
        g.setColour (TimelineColours::evidenceLabelText.get());
        g.drawText (label, box.withTrimmedLeft (4.0f).withWidth (box.getWidth() - 6.0f), juce::Justification::centredLeft, true);
    }
}

void WaveformAdaptTimelineOverlay::paintEmptyForm (juce::Graphics& g, juce::Rectangle<float> graph, juce::Rectangle<float> plot)
{
    const auto radius = TimelineCard::cornerRadius (graph.getWidth(), graph.getHeight());
    TimelineCard::fill (g, graph, TimelineCard::Form::roundedTop, 0.48f);
    {
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (plot, radius);
        g.reduceClipRegion (clip);
        g.setGradientFill (TimelineCard::makeFillGradient (plot, 0.18f));
        g.fillRoundedRectangle (plot, radius);
        g.setColour (TimelineColours::faintLine.get().withMultipliedAlpha (0.58f));
        for (int k = 0; k <= 4; ++k)
            g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) (plot.getY() + (float) k * plot.getHeight() * 0.25f), plot.getWidth(), 1.0f));
        if (model.flags.engaged)
        {
            const auto v = juce::jlimit (0.0f, 1.0f, model.current().drive / maxDriveDb());
            g.setColour (TimelineColours::evidenceCoverageColour.get().withAlpha (0.86f));
            g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) (plot.getBottom() - v * plot.getHeight()), plot.getWidth(), 1.0f));
        }
    }
    TimelineCard::strokeBorder (g, graph, TimelineCard::Form::roundedTop, 0.72f, 1.4f);
    paintStatusBlock (g, plot);
    paintNotice (g, plot);
}

juce::StringArray WaveformAdaptTimelineOverlay::statusLines() const
{
    const auto& c = model.current();
    juce::StringArray lines;
    lines.add (localText (AdaptTimelineTexts::phasePrefix) + model.phaseLabel (c.phase));
    lines.add (localText (AdaptTimelineTexts::drivePrefix) + juce::String (c.drive, 1) + "dB");
    static const char* const rewindWords[] = { "idle", "requested", "active", "ready", "applied", "blocked:no commit", "blocked:no history",
        "skipped:invalid" };
    lines.add (juce::String ("rewind: ") + rewindWords[c.rewindStatus >= 1 && c.rewindStatus <= 7 ? c.rewindStatus : 0]);

    auto anyLane = false;
    for (const auto v : c.lastLaneDrive)
        anyLane = anyLane || std::abs (v) > 0.0001f;
    if (c.shadowStart || c.laneBWaiting || c.shadowLaneB || c.analysing || anyLane)
    {
        const char* ids[] = { "adaptWeightA1Momentary", "adaptWeightBRms", "adaptWeightBMomentary", "adaptWeightCRms", "adaptWeightCMomentary" };
        const float defaults[] = { 1.0f, 0.7f, 1.0f, 1.5f, 1.0f };
        float w[5], sum = 0.0f;
        for (int i = 0; i < 5; ++i)
        {
            const auto v = parameterValue (ids[i], defaults[i]);
            w[i] = std::isfinite (v) ? juce::jlimit (0.0f, 2.0f, v) : 0.0f;
            sum += w[i];
        }
        const auto s = juce::jmax (0.0001f, sum);
        auto list = [] (const float* v, int decimals)
        {
            juce::StringArray parts;
            for (int i = 0; i < 5; ++i)
                parts.add (juce::String (v[i], decimals));
            return "[" + parts.joinIntoString (", ") + "]";
        };
        float contributions[5], avg = 0.0f;
        for (int i = 0; i < 5; ++i)
        {
            contributions[i] = w[i] * c.lastLaneDrive[i] / s;
            avg += contributions[i];
        }
        lines.add ("drv " + list (c.lastLaneDrive, 1));
        lines.add ("[am, br, bm, cr, cm]");
        lines.add ("wgt " + list (w, 2));
        lines.add ("con " + list (contributions, 1) + " avg=" + juce::String (avg, 1));
    }
    if (c.laneBWaiting)
        lines.add ("LaneB: " + localText (AdaptTimelineTexts::laneBWait));
    else if (c.shadowLaneB)
        lines.add ("ev=" + juce::String (c.grEngagementCount));
    return lines;
}

void WaveformAdaptTimelineOverlay::paintStatusBlock (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto lines = statusLines();
    g.setFont (juce::Font (10.0f));
    g.setColour (TimelineColours::softText.get());
    const auto width = juce::jmin (360.0f, juce::jmax (0.0f, plot.getWidth() - 16.0f));
    auto room = juce::jmax (0.0f, plot.getHeight() - 12.0f);
    auto y = plot.getY() + 6.0f;
    for (const auto& line : lines)
    {
        if (room < 11.0f)
            break;
        g.drawFittedText (line, juce::Rectangle<float> (plot.getX() + 8.0f, y, width, 11.0f).toNearestInt(), juce::Justification::centredLeft, 1);
        y += 11.0f;
        room -= 11.0f;
    }
}

void WaveformAdaptTimelineOverlay::paintAxis (juce::Graphics& g, juce::Rectangle<float> plot)
{
    if (plot.getHeight() <= 0.0f)
        return;
    const auto right = plot.getRight();
    g.setColour (TimelineColours::faintLine.get());
    g.fillRect (juce::Rectangle<float> ((float) (int) right, plot.getY(), 1.0f, plot.getHeight()));

    {
        juce::Graphics::ScopedSaveState save (g);
        const juce::Point<float> centre { right - 38.0f, plot.getY() + plot.getHeight() * 0.5f };
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 0xE6));
        g.setFont (juce::Font (9.0f, juce::Font::bold));
        g.drawText (LocaleManager::getInstance().getText ("adapt_timeline_axis_drive"),
            juce::Rectangle<float> (plot.getHeight(), 12.0f).withCentre (centre), juce::Justification::centred, false);
    }

    const auto maxDrive = maxDriveDb();
    const auto labels = Geo::tickLabels (maxDrive);
    g.setFont (juce::Font (14.0f));
    for (int k = 0; k < 5; ++k)
    {
        const auto v = (float) k * maxDrive * 0.25f;
        const auto y = (int) (plot.getBottom() - juce::jlimit (0.0f, 1.0f, v / maxDrive) * plot.getHeight());
        g.setColour (TimelineColours::axisTickColour.get());
        g.fillRect ((int) (right - 9.0f), y, 9, 1);
        auto ly = y - 9;
        if (ly < (int) plot.getY() + 1)
            ly = (int) plot.getY() + 1;
        else if (ly > (int) plot.getBottom() - 19)
            ly = (int) plot.getBottom() - 19;
        g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 0xF2));
        g.drawText (labels[(size_t) k], juce::Rectangle<int> ((int) (right - 66.0f), ly, 54, 18), juce::Justification::centredRight, true);
    }
}

void WaveformAdaptTimelineOverlay::paintLegend (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const juce::Font font (8.5f, juce::Font::bold);
    g.setFont (font);
    struct Entry
    {
        const char* key;
        const Theme::ColourSlot* colour;
    };
    const Entry entries[4][2] = { { { "adapt_timeline_legend_drive", &TimelineColours::evidenceCoverageColour }, { nullptr, nullptr } },
        { { "adapt_timeline_legend_a_rms", &TimelineColours::evidenceRmsBendColour }, { "adapt_timeline_legend_a_mom", &TimelineColours::evidenceMomBendColour } },
        { { "adapt_timeline_legend_b_rms", &TimelineColours::laneBRmsColour }, { "adapt_timeline_legend_b_mom", &TimelineColours::laneBMomentaryColour } },
        { { "adapt_timeline_legend_c_rms", &TimelineColours::laneCRmsColour }, { "adapt_timeline_legend_c_mom", &TimelineColours::laneCMomentaryColour } } };
    auto widest = 0.0f;
    for (const auto& row : entries)
        widest = juce::jmax (widest, font.getStringWidthFloat (LocaleManager::getInstance().getText (row[0].key)));
    const auto leftX = (int) plot.getX() + 6;
    const auto rightX = leftX + (int) std::ceil (widest) + 28;
    const auto limit = (int) plot.getRight() - 6;
    for (int r = 0; r < 4; ++r)
    {
        const auto y = (int) plot.getBottom() - 45 + 11 * r;
        for (int c = 0; c < 2; ++c)
        {
            const auto& e = entries[r][c];
            if (e.key == nullptr)
                continue;
            const auto label = LocaleManager::getInstance().getText (e.key);
            const auto tw = (int) std::ceil (font.getStringWidthFloat (label));
            const auto x = c == 0 ? leftX : rightX;
            if (x + tw + 18 > limit)
                continue;
            g.setColour (e.colour->get());
            g.fillRect (x, y + 3, 8, 2);
            g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 0xE6));
            g.drawText (label, x + 10, y, tw + 4, 10, juce::Justification::centredLeft, true);
        }
    }
}

void WaveformAdaptTimelineOverlay::paintNotice (juce::Graphics& g, juce::Rectangle<float> plot)
{
    const auto [left, right] = Geo::noticeBoxes (plot);
    if (left.isEmpty())
        return;
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.setColour (TimelineColours::evidenceCoverageColour.get().withAlpha ((juce::uint8) 0xF2));
    g.drawText (LocaleManager::getInstance().getText ("adapt_timeline_dev_notice_title"), left, juce::Justification::centredRight, true);
    g.setFont (juce::Font (10.0f));
    g.setColour (TimelineColours::softText.get().withAlpha ((juce::uint8) 0xE6));
    g.drawText (LocaleManager::getInstance().getText ("adapt_timeline_dev_notice_subtitle"), right, juce::Justification::centredLeft, true);
}
