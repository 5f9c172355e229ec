/*
 * Stateless functions that place the timeline, its graph and its control strip, and map points and
 * events onto the plot. graphArea and layoutControlStrip both start from timelineArea and use the
 * same strip height, so the graph ends where the strip begins, up to rounding. Sizes too small for
 * a layout give empty rectangles or, for the strip, placed left false.
 */
#include "ui/waveform/AdaptTimelineGeometry.h"

#include <cmath>

namespace AdaptTimelineGeometry
{
int roundEven (double v) noexcept
{
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return (int) std::nearbyint (v);
}

juce::Rectangle<float> timelineArea (int W, int H) noexcept
{
    if (! ((float) W - 75.0f > 4.0f && (float) H - 70.0f > 20.0f))
        return {};
    // The timeline takes the lower half of the height left after the margins. For 800 by 400 the
    // top is 205 and the area is 721 by 163.
    const auto top = 40.0f + ((float) H - 70.0f) * 0.5f;
    const juce::Rectangle<float> area { 67.0f, top, (float) W - 79.0f, (float) H - 32.0f - top };
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f ? area : juce::Rectangle<float> {};
}

juce::Rectangle<float> graphArea (int W, int H, bool advanced) noexcept
{
    const auto area = timelineArea (W, H);
    if (area.isEmpty())
        return {};
    // The strip may take the whole area: of a height of 163, the advanced strip leaves the graph
    // 0, the basic one 113.
    const auto strip = juce::jmin (area.getHeight(), advanced ? 170.0f : 50.0f);
    return area.withHeight (area.getHeight() - strip);
}

juce::Rectangle<float> plotArea (juce::Rectangle<float> graph) noexcept
{
    return { graph.getX() + 8.0f, graph.getY() + 8.0f, juce::jmax (0.0f, graph.getWidth() - 16.0f), juce::jmax (0.0f, graph.getHeight() - 16.0f) };
}

std::array<juce::Rectangle<int>, 6> splitSixColumns (juce::Rectangle<int> r) noexcept
{
    std::array<juce::Rectangle<int>, 6> c {};
    // Five gaps of 8 make the 40, and the last column takes the division's remainder. A width of
    // 300 gives five columns of 43 and a last one of 45. In a narrow rectangle room runs down to
    // 0, so later columns get no width rather than a negative one.
    const auto w = juce::jmax (1, (r.getWidth() - 40) / 6);
    auto x = r.getX();
    auto room = r.getWidth();
    for (int i = 0; i < 6; ++i)
    {
        const auto cw = i == 5 ? juce::jmax (0, room) : juce::jmin (w, juce::jmax (0, room));
        c[(size_t) i] = { x, r.getY(), cw, r.getHeight() };
        x += cw;
        room -= cw;
        if (i < 5)
        {
            const auto gap = juce::jmin (8, juce::jmax (0, room));
            x += gap;
            room -= gap;
        }
    }
    return c;
}

std::array<juce::Rectangle<int>, 5> layoutRowOfFive (juce::Rectangle<int> band) noexcept
{
    const auto iw = band.getWidth() - 16 < 1 ? 0 : band.getWidth() - 16;
    const auto ih = band.getHeight() - 8 < 1 ? 0 : band.getHeight() - 8;
    const juce::Rectangle<int> inner { band.getX() + 8, band.getY() + 4, iw, ih };
    // Cells are as wide as the first of six columns, so they match the row above in size, and are
    // centred with four gaps of 8. A band 316 wide has cells of 43, a total of 247 and its first
    // cell at x = 34.
    const auto g = splitSixColumns (inner)[0].getWidth();
    const auto total = 5 * g + 32;
    auto x = band.getX() + 8 + (inner.getWidth() - total) / 2;
    auto room = inner.getRight() - x;
    std::array<juce::Rectangle<int>, 5> rows {};
    for (size_t i = 0; i < 5; ++i)
    {
        const auto w = juce::jmax (0, juce::jmin (g, room));
        rows[i] = { x, inner.getY(), w, inner.getHeight() };
        x += w;
        room -= w;
        const auto gap = juce::jmin (8, juce::jmax (0, room));
        x += gap;
        room -= gap;
    }
    return rows;
}

StripLayout layoutControlStrip (int W, int H, bool advanced) noexcept
{
    StripLayout out;
    const auto area = timelineArea (W, H);
    if (area.isEmpty())
        return out;
    const auto stripHeight = juce::jmin (area.getHeight(), advanced ? 170.0f : 50.0f);
    // Only this rectangle is in the coordinates of W and H; the ones below are relative to the
    // strip's top left corner.
    out.strip = { roundEven (67.0), roundEven (area.getBottom() - stripHeight), roundEven (W - 79.0), roundEven (stripHeight) };

    const auto u = out.strip.getWidth(), t = out.strip.getHeight();
    // The basic row has the first 50 pixels, and up to three bands of 40 share the rest, which
    // makes the full 170. A strip of 163 has bands of 40, 40 and 33.
    const auto b = juce::jmin (t, 50);
    const juce::Rectangle<int> inner { 8, 5, juce::jmax (0, u - 16), juce::jmax (0, b - 10) };
    if (inner.isEmpty())
        return out;
    out.placed = true;

    const auto c = splitSixColumns (inner);
    const auto& c0 = c[0];
    const auto toggleW = juce::jmin (24, c0.getWidth());
    // The toggle keeps its 24 pixels in a narrower column and is centred on it, overhanging both
    // sides.
    out.powerToggle = { c0.getX() + (toggleW - 24) / 2, c0.getY() + (c0.getHeight() - 24) / 2, 24, 24 };
    const auto room = c0.getWidth() - toggleW;
    const auto gap = juce::jmin (5, room);
    out.summary = { c0.getX() + toggleW + gap, c0.getY(), room - gap, c0.getHeight() };
    for (size_t i = 0; i < 4; ++i)
        out.basicRows[i] = c[i + 1];
    const auto& c5 = c[5];
    // The buttons are 28, 28 and 30 wide, 86 together, and the spare width is split into four
    // equal gaps. A column of 106 has gaps of 5 and buttons at 5, 38 and 71. Below 86 the gaps are
    // 0 and the buttons run past the column.
    const auto m = juce::jmax (0.0f, (float) (c5.getWidth() - 86) * 0.25f);
    const auto buttonY = c5.getY() + c5.getHeight() / 2;
    out.reset = { roundEven (c5.getX() + m), buttonY - 14, 28, 28 };
    out.advanced = { roundEven (c5.getX() + 2.0f * m + 28.0f), buttonY - 14, 28, 28 };
    out.expand = { roundEven (c5.getX() + 3.0f * m + 56.0f), buttonY - 15, 30, 30 };

    auto rest = t - b;
    auto nextBand = [&] (int top)
    {
        // Each call uses up part of rest, so the bands have to be made from top to bottom.
        const auto h = juce::jmin (juce::jmax (0, rest), 40);
        rest -= h;
        return juce::Rectangle<int> (0, top, u, h);
    };
    const auto band1 = nextBand (b);
    const auto band2 = nextBand (band1.getBottom());
    const auto band3 = nextBand (band2.getBottom());

    const juce::Rectangle<int> inner1 { 8, b + 5, juce::jmax (0, u - 16), juce::jmax (0, band1.getHeight() - 10) };
    const auto c1 = splitSixColumns (inner1);
    // V spans two columns and the gap between them. With an inner width of 300, V is 94 and the
    // free width 112: a quarter of it, 28, goes on each side and half, 56, is the middle slot.
    // place advances x, so the calls must run from left to right.
    const auto V = c1[1].getRight() - c1[0].getX();
    const auto freeWidth = juce::jmax (0, inner1.getWidth() - 2 * V);
    auto x = 8 + freeWidth / 4;
    auto place = [&] (int slotWidth, int w, int h)
    {
        // An item keeps its size; one wider than its slot is centred on the slot.
        const auto left = x + (slotWidth - w) / 2;
        x += slotWidth;
        return juce::Rectangle<int> (left, inner1.getY() + (inner1.getHeight() - h) / 2, w, h);
    };
    out.baseline = place (V, V, 30);
    out.peakGate = place (freeWidth / 2, 25, 25);
    out.shadowMode = place (V, V, 30);

    out.tuningRows = layoutRowOfFive (band2);
    out.weightRows = layoutRowOfFive (band3);
    return out;
}

//==============================================================================
int pointsInWindow (double windowSeconds, double sampleRate) noexcept
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // One point stands for 1024 samples: 10 seconds at 48000 is 468.75, rounded to 469.
    return (int) std::lround (juce::jlimit (0.5, 60.0, windowSeconds) * rate / 1024.0);
}

int shownPoints (int available, float plotWidth) noexcept
{
    return juce::jmin (available, juce::jmax (1, juce::roundToInt (plotWidth)));
}

int resampledIndex (int i, int available, int shown) noexcept
{
    // The product is taken in 64 bits so that it can't overflow. With 1000 points shown as 250, i
    // = 1 gives 3 and i = 250 gives 999; i = 0 gives -1, which is clamped to 0.
    const auto k = (int) (((int64_t) i * available) / juce::jmax (1, shown)) - 1;
    return juce::jlimit (0, juce::jmax (0, available - 1), k);
}

int phaseCode (float phase) noexcept
{
    // NaN would pass through the clamp below and has no defined integer value.
    if (! std::isfinite (phase))
        return 3;
    // Clamped before rounding: a huge code would overflow the integer and read as RAMP.
    return (int) std::lround (juce::jlimit (0.0f, 3.0f, phase));
}

std::array<juce::String, 5> tickLabels (float maxDrive)
{
    const auto step = juce::jmax (1.0f, maxDrive) * 0.25f;
    // A maximum of 6 has a step of 1.5 and needs one decimal; 8 has a whole step of 2 and needs
    // none.
    const auto decimals = std::abs (step - std::round (step)) > 0.01f ? 1 : 0;
    std::array<juce::String, 5> labels;
    for (int k = 0; k < 5; ++k)
        labels[(size_t) k] = juce::String ((float) k * step, decimals);
    return labels;
}

std::optional<float> eventPosition (const EventWindow& w, bool byCounter, uint64_t sampleCounter, int64_t pointIndex) noexcept
{
    // The first point covers the 1024 samples ending at firstCounter, so the window starts 1023
    // before it; the test keeps the unsigned subtraction from wrapping. With counters 2048 to 5120
    // the base is 1025, and an event at 3072 lands at 2047 / 4095, about 0.5.
    const auto base = w.firstCounter < 1024 ? (uint64_t) 0 : w.firstCounter - 1023;
    if (byCounter && w.lastCounter >= base)
    {
        if (sampleCounter < base || sampleCounter > w.lastCounter)
            return std::nullopt;
        const auto span = w.lastCounter == base ? 1.0 : (double) (w.lastCounter - base);
        return (float) ((double) (sampleCounter - base) / span);
    }
    // offset counts back from the newest point. With 100 points, an offset of 10 and 20 available,
    // the window is 70 to 89, and index 80 lands at 10 / 19.
    const auto newest = w.pointCount - w.offset - 1;
    const auto oldest = newest - (w.available - 1);
    if (pointIndex < oldest || pointIndex > newest)
        return std::nullopt;
    return (float) (pointIndex - oldest) / (float) juce::jmax (1, w.available - 1);
}

std::pair<juce::Rectangle<float>, juce::Rectangle<float>> noticeBoxes (juce::Rectangle<float> plot) noexcept
{
    if (plot.getWidth() < 120.0f || plot.getHeight() < 40.0f)
        return {};
    const auto y = plot.getY() + plot.getHeight() - 25.0f;
    // Both boxes keep 6 pixels from the plot's sides and 42 between them: a plot 200 wide has them
    // at 6 to 79 and 121 to 194.
    const auto w = plot.getWidth() * 0.5f - 27.0f;
    if (w <= 20.0f)
        return {};
    return { { plot.getX() + 6.0f, y, w, 25.0f }, { plot.getX() + plot.getWidth() * 0.5f + 21.0f, y, w, 25.0f } };
}

juce::Rectangle<float> eventLabelBox (float x, int textWidth, juce::Rectangle<float> plot) noexcept
{
    // Text gets 4 pixels on each side up to a box of 120; text narrower than 8 gets a box of 16.
    // The box is centred on x, then moved inside the plot, and the left edge wins if both are
    // crossed.
    const auto boxWidth = textWidth >= 8 ? juce::jmin (120, textWidth + 8) : 16;
    auto boxX = (int) x - boxWidth / 2;
    if ((float) boxX < plot.getX())
        boxX = (int) plot.getX();
    else if ((float) boxX > plot.getRight() - (float) boxWidth)
        boxX = (int) (plot.getRight() - (float) boxWidth);
    return { (float) boxX, plot.getY() + 1.0f, (float) boxWidth, 12.0f };
}
} // namespace AdaptTimelineGeometry
