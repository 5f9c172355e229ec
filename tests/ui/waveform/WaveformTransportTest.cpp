/*
 * Checks the arithmetic behind the waveform view: the zoom window and look-back offset, the
 * mapping between levels, floor positions and pixel rows, and the choice of peaks to mark. No
 * component is drawn; each test calls the classes with column counts and rates and compares the
 * numbers. The transport relies on being refreshed with the history's length before a step,
 * because that sets how far back it may go. The markers keep state between updates, so their tests
 * mostly feed a growing history one column at a time.
 */
#include "ui/waveform/WaveformPeakMarkers.h"
#include "ui/waveform/WaveformScale.h"
#include "ui/waveform/WaveformTransport.h"

#include <gtest/gtest.h>

#include <cmath>

// Zooming in multiplies the window by 0.75 and zooming out by 4/3, so the two undo each other away
// from the limits. From 4.98 s the eighth step in would give 0.499 s and is held at 0.5; 30 steps
// are more than enough to reach either end.
TEST (WaveformTransport, ZoomStaysWithinHalfASecondAndAMinute)
{
    WaveformTransport t;
    EXPECT_DOUBLE_EQ (t.getWindowSeconds(), 4.98);
    t.zoom (true);
    EXPECT_DOUBLE_EQ (t.getWindowSeconds(), 4.98 * 0.75);
    for (int i = 0; i < 30; ++i)
        t.zoom (true);
    EXPECT_DOUBLE_EQ (t.getWindowSeconds(), 0.5);
    t.zoom (false);
    EXPECT_DOUBLE_EQ (t.getWindowSeconds(), 0.5 * 4.0 / 3.0);
    for (int i = 0; i < 30; ++i)
        t.zoom (false);
    EXPECT_DOUBLE_EQ (t.getWindowSeconds(), 60.0);
}

TEST (WaveformTransport, LookBackLimitFollowsTheHistory)
{
    struct Case
    {
        int64_t columns;
        double cps, window, expected;
    };
    for (const auto& c : { Case { 0, 46.875, 4.98, 0.0 }, Case { 200, 46.875, 4.98, 0.0 }, // less than a window
             Case { 400, 46.875, 4.98, 400 / 46.875 - 4.98 }, Case { 100000, 46.875, 4.98, 5.0 }, Case { 100000, 0.0, 4.98, 0.0 },
             Case { 1000, 93.75, 100.0, 0.0 } }) // the window counts clamped to 60 s
        EXPECT_NEAR (WaveformTransport::maxOffsetFor (c.columns, c.cps, c.window), c.expected, 1.0e-9) << c.columns;
}

TEST (WaveformTransport, StepsPauseAndOnlyThePauseButtonResumes)
{
    WaveformTransport t;
    // 200 columns are 4.27 s, less than the 4.98 s window. A step that cannot move returns false
    // and must not pause the view either.
    t.refreshLive (200, 46.875); // under a window of history: no step
    EXPECT_FALSE (t.step (false));
    EXPECT_FALSE (t.isPaused());

    // 46875 columns are 1000 s of history, so the 5 s cap decides the limit.
    t.refreshLive (46875, 46.875);
    ASSERT_DOUBLE_EQ (t.getMaxOffsetSeconds(), 5.0);
    EXPECT_FALSE (t.canStepForward());
    EXPECT_TRUE (t.step (false));
    EXPECT_TRUE (t.isPaused());
    // One step is 6 % of the window, here 0.2988 s, so steps grow and shrink with the zoom.
    EXPECT_DOUBLE_EQ (t.getEffectiveOffsetSeconds(), 0.06 * 4.98);
    EXPECT_TRUE (t.canStepForward());

    // 17 steps of 0.2988 s already pass 5 s; the rest must leave the offset on the limit.
    for (int i = 0; i < 100; ++i)
        t.step (false);
    EXPECT_DOUBLE_EQ (t.getScrollOffsetSeconds(), 5.0);

    for (int i = 0; i < 100; ++i)
        t.step (true);
    EXPECT_DOUBLE_EQ (t.getScrollOffsetSeconds(), 0.0);
    EXPECT_TRUE (t.isPaused()) << "stepping forward to the newest column stays paused";
    EXPECT_FALSE (t.canStepForward());

    // Leaves an offset behind on purpose, to show that resuming clears it instead of keeping it
    // for the next pause.
    t.step (false);
    t.setPaused (false);
    EXPECT_FALSE (t.isPaused());
    EXPECT_DOUBLE_EQ (t.getScrollOffsetSeconds(), 0.0);
    t.setPaused (true);
    EXPECT_DOUBLE_EQ (t.getEffectiveOffsetSeconds(), 0.0) << "pausing again starts at the newest column";
}

TEST (WaveformTransport, PausedTicksKeepTheOffsetInsideAShrinkingLimit)
{
    WaveformTransport t;
    t.refreshLive (46875, 46.875);
    // 20 steps would come to 5.98 s, so the offset now rests at the 5 s limit.
    for (int i = 0; i < 20; ++i)
        t.step (false);
    ASSERT_GT (t.getScrollOffsetSeconds(), 4.0);
    // Zooming out while frozen leaves less to look back on.
    for (int i = 0; i < 3; ++i)
        t.zoom (false);
    // Three zooms out widen the window to 4.98 x 64/27 = 11.8 s, while 515 columns hold 10.99 s.
    // Nothing is left to look back on, and the refresh has to pull the offset in along with the
    // limit.
    t.refreshPaused (468 + 47, 46.875);
    EXPECT_DOUBLE_EQ (t.getMaxOffsetSeconds(), 0.0);
    EXPECT_DOUBLE_EQ (t.getScrollOffsetSeconds(), 0.0);

    // The argument decides whether the zoom is reset too: false resumes but keeps the widened
    // window, true also restores 4.98 s.
    t.reset (false);
    EXPECT_FALSE (t.isPaused());
    EXPECT_NE (t.getWindowSeconds(), 4.98);
    t.reset (true);
    EXPECT_DOUBLE_EQ (t.getWindowSeconds(), 4.98);
}

TEST (WaveformScale, FloorAndPositionAreInversesOverTheTable)
{
    const float floors[] = { -8, -12, -16, -20, -24, -30, -36, -42, -50, -60 };
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_FLOAT_EQ (WaveformScale::yRangeToFloorDb ((float) i), floors[i]);
        EXPECT_NEAR (WaveformScale::floorDbToYRange (floors[i]), (float) i, 1.0e-5f);
    }
    // Positions between two entries are interpolated linearly: 2.5 lies halfway between -16 and
    // -20 dB.
    EXPECT_FLOAT_EQ (WaveformScale::yRangeToFloorDb (2.5f), -18.0f);
    for (float v = 0.0f; v <= 9.0f; v += 0.13f)
        EXPECT_NEAR (WaveformScale::floorDbToYRange (WaveformScale::yRangeToFloorDb (v)), v, 1.0e-4f) << v;
    // Values beyond either end of the table are held at its first or last entry, in both
    // directions.
    EXPECT_EQ (WaveformScale::floorDbToYRange (-2.0f), 0.0f);
    EXPECT_EQ (WaveformScale::floorDbToYRange (-80.0f), 9.0f);
    EXPECT_FLOAT_EQ (WaveformScale::yRangeToFloorDb (-3.0f), -8.0f);
    EXPECT_FLOAT_EQ (WaveformScale::yRangeToFloorDb (12.0f), -60.0f);
}

TEST (WaveformScale, WheelZoomScalesTheSpanAndStaysWithin10And62Db)
{
    // The plot's top is fixed at +2 dB, so the span is the distance from there down to the floor:
    // position 2 is -16 dB and gives 18 dB.
    const auto spanAt = [] (float position) { return 2.0f - WaveformScale::yRangeToFloorDb (position); };
    // 18 dB span at the default floor; one notch up narrows it by exp(-0.1).
    EXPECT_NEAR (spanAt (WaveformScale::wheelPosition (2.0f, 1.0f)), 18.0f * std::exp (-0.1f), 1.0e-3f);
    EXPECT_NEAR (spanAt (WaveformScale::wheelPosition (2.0f, -1.0f)), 18.0f * std::exp (0.1f), 1.0e-3f);
    // The limits are the table's ends: 2 - (-8) = 10 dB and 2 - (-60) = 62 dB.
    EXPECT_NEAR (spanAt (WaveformScale::wheelPosition (2.0f, 100.0f)), 10.0f, 1.0e-4f);
    EXPECT_NEAR (spanAt (WaveformScale::wheelPosition (2.0f, -100.0f)), 62.0f, 1.0e-4f);
}

// The row is 40 + height x (2 - level) / (2 - floor). For -6 dB over a -16 dB floor that is 40 +
// 250 x 8 / 18 = 151.1, and the floor itself lands on 40 + 250 = 290.
TEST (WaveformScale, LevelsMapOntoThePlotFromTopToFloor)
{
    EXPECT_FLOAT_EQ (WaveformScale::yForDb (2.0f, -16.0f, 250.0f), 40.0f);
    EXPECT_FLOAT_EQ (WaveformScale::yForDb (-16.0f, -16.0f, 250.0f), 290.0f);
    EXPECT_NEAR (WaveformScale::yForDb (-6.0f, -16.0f, 250.0f), 40.0f + 250.0f * 8.0f / 18.0f, 1.0e-4f);
}

namespace
{
/** A history of output columns at 100 per second on a falling slope (no local maxima of its
    own), with peaks where a test puts them, fed to the markers one column at a time. */
struct MarkerRun
{
    static constexpr double cps = 100.0, window = 1.0;
    std::vector<float> all;
    std::vector<std::pair<int, float>> peaks;
    WaveformPeakMarkers markers;

    // Takes a total column count, not a number to add; a count already reached does nothing. The
    // markers are updated after every single column, so each peak passes through every age, as it
    // would in a live view.
    void runTo (int64_t n)
    {
        while ((int64_t) all.size() < n)
        {
            const auto i = (int) all.size();
            auto v = -40.0f - 0.001f * (float) i;
            for (const auto& [at, value] : peaks)
                if (at == i)
                    v = value;
            all.push_back (v);
            // Until a full window exists, only the columns there are get passed on.
            const auto m = std::min<size_t> ((size_t) std::nearbyint (window * cps), all.size());
            const std::vector<float> last (all.end() - (long) m, all.end());
            markers.update (last, (int64_t) all.size(), window, 0, cps);
        }
    }

    // Sorted because the order of the marker slots need not follow the order of the columns; slots
    // not in use are left out.
    std::vector<int64_t> markedColumns() const
    {
        std::vector<int64_t> c;
        for (const auto& m : markers.get())
            if (m.active)
                c.push_back (m.column);
        std::sort (c.begin(), c.end());
        return c;
    }
};
} // namespace

TEST (WaveformPeakMarkers, APeakIsMarkedOnceItIsAFewHundredthsOfTheWindowOld)
{
    MarkerRun run;
    run.peaks = { { 50, -10.0f } };
    // With 55 columns the newest is number 54, so the peak's age is 54 - 50 = 4 columns. One more
    // column makes it 5, or 0.05 s, the first age that is marked.
    run.runTo (55); // 4 columns old: 0.04 s, below 5 % of the window
    EXPECT_TRUE (run.markedColumns().empty());
    run.runTo (56);
    ASSERT_EQ (run.markedColumns(), std::vector<int64_t> { 50 });
    const auto& m = *std::find_if (run.markers.get().begin(), run.markers.get().end(), [] (auto& x) { return x.active; });
    EXPECT_EQ (m.valueDb, -10.0f);
    EXPECT_NEAR (m.ageSeconds, 0.05, 1.0e-9);

    // The newest column is 175 here, which makes the peak 1.25 s old and still marked; the next
    // column takes it to 1.26 s and the marker goes.
    run.runTo (50 + 126); // ages past the window and a quarter second: gone
    EXPECT_EQ (run.markedColumns(), std::vector<int64_t> { 50 });
    run.runTo (50 + 127);
    EXPECT_TRUE (run.markedColumns().empty());
}

TEST (WaveformPeakMarkers, APlateauOfTwoEqualColumnsCountsAsAPeak)
{
    MarkerRun run;
    // A peak has to be allowed an equal neighbour: if it had to stand above both sides, neither of
    // these columns would count.
    run.peaks = { { 50, -10.0f }, { 51, -10.0f } };
    run.runTo (70);
    EXPECT_EQ (run.markedColumns(), std::vector<int64_t> { 50 }) << "one marker: the second is too close to the first";
}

TEST (WaveformPeakMarkers, AFourthPeakReplacesTheOldestOnlyOnceItHasCrossed95PercentOfTheWindow)
{
    {
        MarkerRun run;
        run.peaks = { { 10, -10.0f }, { 30, -11.0f }, { 50, -12.0f }, { 70, -9.0f } };
        run.runTo (200);
        // The fourth peak passed the marking zone while the oldest marker was at most 0.85 s old.
        EXPECT_TRUE (std::find (run.markedColumns().begin(), run.markedColumns().end(), 70) == run.markedColumns().end());
    }
    {
        MarkerRun run;
        // The peak at 95 is 0.09 s old when 105 columns are in, old enough to be marked, but all
        // three markers are taken and the oldest has not yet crossed 0.95 s.
        run.peaks = { { 10, -10.0f }, { 30, -11.0f }, { 50, -12.0f }, { 95, -13.0f } };
        run.runTo (105); // oldest marker 0.94 s old
        EXPECT_EQ (run.markedColumns(), (std::vector<int64_t> { 10, 30, 50 }));
        // The newest column is now 106, so the marker at 10 is 96 columns old and gives up its
        // place to the peak at 95.
        run.runTo (107); // 0.96 s
        EXPECT_EQ (run.markedColumns(), (std::vector<int64_t> { 30, 50, 95 }));
    }
}

TEST (WaveformPeakMarkers, AScrolledViewMarksByTheAgeFromItsOwnRightEdge)
{
    WaveformPeakMarkers markers;
    std::vector<float> last (100);
    for (int i = 0; i < 100; ++i)
        last[(size_t) i] = -40.0f - 0.001f * (float) i;
    last[80] = -5.0f; // 19 columns before the view's right edge
    // The view ends 300 columns before the newest of 1000. Its 100 columns therefore start at
    // number 600, and index 80 is column 680. Age counts from the view's edge, (99 - 80) / 100 =
    // 0.19 s; counted from the newest column it would be 3.19 s, far outside the window.
    markers.update (last, 1000, 1.0, 300, 100.0);
    const auto& m = markers.get()[0];
    ASSERT_TRUE (m.active);
    EXPECT_EQ (m.column, 1000 - 300 - 100 + 80);
    EXPECT_NEAR (m.ageSeconds, 0.19, 1.0e-9);
}
