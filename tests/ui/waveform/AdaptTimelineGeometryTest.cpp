/*
 * Pins the geometry of the adapt timeline as exact numbers, with no component or graphics context
 * involved. Most tests start from an overlay size: the timeline area follows from it, the control
 * strip sits at the bottom of that area, and the rows and buttons are laid out inside the strip.
 * The rest feed plain values to the helpers for window points, tick labels, phases, notices and
 * events. No state is shared between tests, so each expectation can be worked out from its own
 * inputs.
 */
#include "ui/waveform/AdaptTimelineGeometry.h"

#include <gtest/gtest.h>

namespace Geo = AdaptTimelineGeometry;
using R = juce::Rectangle<int>;

TEST (AdaptTimelineGeometry, BasicStripAt600By300)
{
    EXPECT_EQ (Geo::timelineArea (600, 300), (juce::Rectangle<float> (67.0f, 155.0f, 521.0f, 113.0f)));
    const auto l = Geo::layoutControlStrip (600, 300, false);
    // The strip is in overlay coordinates and ends where the area does (155 + 113 = 268). The
    // boxes inside it are relative to the strip, so its own position never shows up in them.
    EXPECT_EQ (l.strip, R (67, 218, 521, 50));
    ASSERT_TRUE (l.placed);

    // The 521 x 50 strip less 8 px at the sides and 5 px above and below. Six columns of 77 with
    // five gaps of 8 take 502 of the 505 px, and the last column absorbs the other 3.
    const auto columns = Geo::splitSixColumns ({ 8, 5, 505, 40 });
    const int xs[] = { 8, 93, 178, 263, 348, 433 };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (columns[i].getX(), xs[i]) << i;
        EXPECT_EQ (columns[i].getWidth(), i == 5 ? 80 : 77) << i;
    }
    EXPECT_EQ (l.basicRows[0], columns[1]);
    EXPECT_EQ (l.basicRows[3], columns[4]);
    EXPECT_EQ (l.powerToggle, R (8, 13, 24, 24));
    EXPECT_EQ (l.summary, R (37, 5, 48, 40));
    // The three buttons abut from the last column's left edge: 433 + 28 = 461, 461 + 28 = 489. The
    // last ends at 519, past the column's 513 but still within the strip's 521.
    EXPECT_EQ (l.reset, R (433, 11, 28, 28));
    EXPECT_EQ (l.advanced, R (461, 11, 28, 28));
    EXPECT_EQ (l.expand, R (489, 10, 30, 30));
}

TEST (AdaptTimelineGeometry, TooSmallOverlaysGetAnEmptyStrip)
{
    // At 600 x 90 the area would be 8 px high, and at 79 wide nothing is left between the side
    // margins of 67 and 12. One pixel more height, 91, does get a strip, as HalvesRoundToEven
    // shows.
    for (const auto size : { juce::Point<int> (600, 90), juce::Point<int> (79, 300), juce::Point<int> (0, 0) })
    {
        const auto l = Geo::layoutControlStrip (size.x, size.y, false);
        EXPECT_TRUE (l.strip.isEmpty()) << size.toString();
        EXPECT_FALSE (l.placed) << size.toString();
        EXPECT_TRUE (Geo::graphArea (size.x, size.y, false).isEmpty());
    }
}

TEST (AdaptTimelineGeometry, AdvancedBandsShareAShortArea)
{
    // Overlay height H gives an area (H - 70) / 2 - 2 high: 160 for H = 394, 120 for H = 314.
    ASSERT_FLOAT_EQ (Geo::timelineArea (600, 394).getHeight(), 160.0f);
    const auto l = Geo::layoutControlStrip (600, 394, true);
    EXPECT_EQ (l.strip.getHeight(), 160);
    // Top band 0..50, then bands of 40, 40 and the remaining 30.
    EXPECT_EQ (l.tuningRows[0].getY(), 94);
    EXPECT_EQ (l.tuningRows[0].getHeight(), 32);
    EXPECT_EQ (l.weightRows[0].getY(), 134);
    EXPECT_EQ (l.weightRows[0].getHeight(), 22);
    EXPECT_EQ (l.baseline.getHeight(), 30);
    EXPECT_EQ (l.peakGate.getWidth(), 25);
    EXPECT_EQ (Geo::graphArea (600, 394, true).getHeight(), 0.0f);

    // 120 high: the strip takes it all; the bands get 40, 30 and nothing.
    const auto s = Geo::layoutControlStrip (600, 314, true);
    EXPECT_EQ (s.strip.getHeight(), 120);
    EXPECT_EQ (s.tuningRows[0].getHeight(), 22);
    // The row's inset would take an empty band below zero, so the height has to stop at 0.
    EXPECT_EQ (s.weightRows[0].getHeight(), 0);
}

TEST (AdaptTimelineGeometry, RowOfFiveIsCentred)
{
    const auto rows = Geo::layoutRowOfFive ({ 0, 90, 521, 40 });
    const auto g = rows[0].getWidth();
    EXPECT_EQ (g, 77);
    // Five of six columns (417 px) centred in 505: 44 px free on each side.
    EXPECT_EQ (rows[0].getX(), 52);
    EXPECT_EQ (rows[4].getRight(), 521 - 8 - 44);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ (rows[i].getX(), rows[i - 1].getRight() + 8);
}

TEST (AdaptTimelineGeometry, HalvesRoundToEven)
{
    // Rounding halves away from zero would give 3 here and shift layouts by a pixel.
    EXPECT_EQ (Geo::roundEven (2.5), 2);
    EXPECT_EQ (Geo::roundEven (3.5), 4);
    EXPECT_EQ (Geo::roundEven (-0.5), 0);
    // H = 91: the area is 8.5 high from y 50.5; both halves go to the even side.
    const auto l = Geo::layoutControlStrip (600, 91, false);
    EXPECT_EQ (l.strip, R (67, 50, 521, 8));
}

TEST (AdaptTimelineGeometry, WindowPointsAtEachRate)
{
    struct Case
    {
        double rate;
        int points;
    };
    // The counts fit seconds times rate over 1024, rounded to nearest: 4.98 * 96000 / 1024 = 466.9
    // gives 467. A rate of 0 is treated as 48000.
    for (const auto c : { Case { 44100.0, 214 }, Case { 48000.0, 233 }, Case { 96000.0, 467 }, Case { 192000.0, 934 }, Case { 0.0, 233 } })
        EXPECT_EQ (Geo::pointsInWindow (4.98, c.rate), c.points) << c.rate;
    // Window lengths are clamped, so 100 s counts like 60 s and 0.1 s like 0.5 s.
    EXPECT_EQ (Geo::pointsInWindow (100.0, 48000.0), Geo::pointsInWindow (60.0, 48000.0));
    EXPECT_EQ (Geo::pointsInWindow (0.1, 48000.0), Geo::pointsInWindow (0.5, 48000.0));

    // At most one point per plot column, each the last of its share.
    EXPECT_EQ (Geo::shownPoints (934, 500.0f), 500);
    EXPECT_EQ (Geo::shownPoints (214, 500.0f), 214);
    // The first argument counts from 1 and the result from 0: 500 * 934 / 500 - 1 = 933, while 1 *
    // 934 / 500 = 1.87 is cut to 1 and gives 0.
    EXPECT_EQ (Geo::resampledIndex (500, 934, 500), 933);
    EXPECT_EQ (Geo::resampledIndex (1, 934, 500), 0);
    EXPECT_EQ (Geo::resampledIndex (1, 214, 214), 0);
}

TEST (AdaptTimelineGeometry, TicksPhasesAndNotice)
{
    const auto twelve = Geo::tickLabels (12.0f);
    // A quarter of 10 is 2.5, so every label gets a decimal, even the whole ones; quarters of 12
    // need none.
    const auto ten = Geo::tickLabels (10.0f);
    const char* t12[] = { "0", "3", "6", "9", "12" };
    const char* t10[] = { "0.0", "2.5", "5.0", "7.5", "10.0" };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (twelve[i], juce::String (t12[i]));
        EXPECT_EQ (ten[i], juce::String (t10[i]));
    }

    EXPECT_EQ (Geo::phaseCode (2.6f), 3);
    EXPECT_EQ (Geo::phaseCode (-1.0f), 0);
    // NaN must be caught before any conversion to int, which would be undefined for it.
    EXPECT_EQ (Geo::phaseCode (std::numeric_limits<float>::quiet_NaN()), 3);

    const auto [left, right] = Geo::noticeBoxes ({ 100.0f, 50.0f, 300.0f, 100.0f });
    // Both boxes sit on the bottom edge, 6 px in from the sides with 42 px between them: (300 - 12
    // - 42) / 2 = 123. A width of 110 would leave 28 each, which is given up as too narrow.
    EXPECT_EQ (left, (juce::Rectangle<float> (106.0f, 125.0f, 123.0f, 25.0f)));
    EXPECT_EQ (right, (juce::Rectangle<float> (271.0f, 125.0f, 123.0f, 25.0f)));
    EXPECT_TRUE (Geo::noticeBoxes ({ 0.0f, 0.0f, 110.0f, 100.0f }).first.isEmpty());
}

TEST (AdaptTimelineGeometry, EventWindow)
{
    Geo::EventWindow w;
    w.firstCounter = 10240;
    w.lastCounter = 20480;
    w.pointCount = 30;
    w.available = 11;
    // The first point also covers the 1023 counts before its own counter, so the window runs from
    // 9217 at position 0 to 20480 at position 1.
    const auto base = 10240 - 1023;
    EXPECT_FALSE (Geo::eventPosition (w, true, (uint64_t) base - 1, 0).has_value());
    EXPECT_FLOAT_EQ (*Geo::eventPosition (w, true, 20480, 0), 1.0f);
    EXPECT_FLOAT_EQ (*Geo::eventPosition (w, true, (uint64_t) base, 0), 0.0f);

    // Counters out of order: placed by point index among the newest 11 points (19..29).
    w.lastCounter = 5;
    EXPECT_FALSE (Geo::eventPosition (w, true, 100, 18).has_value());
    EXPECT_FLOAT_EQ (*Geo::eventPosition (w, true, 100, 29), 1.0f);
    EXPECT_FLOAT_EQ (*Geo::eventPosition (w, false, 0, 19), 0.0f);

    const juce::Rectangle<float> plot { 100.0f, 10.0f, 300.0f, 80.0f };
    // The label is shifted to stay within the plot's 100..400, and its width is held between 16
    // and 120.
    EXPECT_EQ (Geo::eventLabelBox (100.0f, 40, plot).getX(), 100.0f);
    EXPECT_EQ (Geo::eventLabelBox (400.0f, 40, plot).getRight(), 400.0f);
    EXPECT_EQ (Geo::eventLabelBox (250.0f, 400, plot).getWidth(), 120.0f);
    EXPECT_EQ (Geo::eventLabelBox (250.0f, 4, plot).getWidth(), 16.0f);
}
