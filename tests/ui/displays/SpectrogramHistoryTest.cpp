/*
 * Checks the row store, the index tables and the analysis behind the spectrogram without a window
 * or a processor. Rows are clamped to the dB range given with them and come back oldest first. The
 * index functions turn stored choices into values and must cope with indices outside their tables.
 * The last test feeds a sine to the analysis and reads its coefficients, hop and level.
 */
#include "ui/displays/spectrogram/SpectrogramHistory.h"
#include "analysis/SpectrumAnalysis.h"
#include "ui/displays/spectrogram/SpectrogramSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (SpectrogramHistory, KeepsTheNewestRowsOldestFirstClampedToTheRangeOfTheirTime)
{
    SpectrogramHistory history (4, 3, -100.0f);
    EXPECT_TRUE (history.newest (10).empty());

    // Five rows go into a store of four, so the first drops out and the NaN row becomes the oldest
    // kept.
    const float rows[][3] = { { -120.0f, -50.0f, 5.0f }, { std::numeric_limits<float>::quiet_NaN(), -10.0f, -99.0f }, { -1.0f, -2.0f, -3.0f },
        { -4.0f, -5.0f, -6.0f }, { -7.0f, -8.0f, -9.0f } };
    for (const auto& r : rows)
        history.push (r, 3, 3, -100.0f, 0.0f);

    EXPECT_EQ (history.getCount(), 4) << "at most the capacity";
    const auto all = history.newest (10);
    ASSERT_EQ (all.size(), 4u);
    EXPECT_EQ (all.front(), (std::vector<float> { -100.0f, -10.0f, -99.0f })) << "the oldest kept; NaN stores the floor";
    EXPECT_EQ (all.back(), (std::vector<float> { -7.0f, -8.0f, -9.0f }));
    const auto two = history.newest (2);
    ASSERT_EQ (two.size(), 2u);
    EXPECT_EQ (two.front(), (std::vector<float> { -4.0f, -5.0f, -6.0f }));

    // A narrower range later does not touch what is stored; the new row is clamped to it.
    history.push (rows[0], 3, 3, -40.0f, -20.0f);
    // -120 and -50 rise to the new floor of -40, and 5 falls to the new ceiling of -20.
    EXPECT_EQ (history.newest (1).front(), (std::vector<float> { -40.0f, -40.0f, -20.0f }));
    // These values lie above the new -20 ceiling, so finding them unchanged shows that old rows
    // are not clamped again.
    EXPECT_EQ (history.newest (2).front(), (std::vector<float> { -7.0f, -8.0f, -9.0f }));

    // Another width (a new FFT size) rebuilds the rows at the floor, keeping the count.
    const float wide[] = { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    history.push (wide, 5, 5, -100.0f, 0.0f);
    EXPECT_EQ (history.getRowWidth(), 5);
    EXPECT_EQ (history.getCount(), 4);
    EXPECT_EQ (history.newest (1).front().size(), 5u);

    history.clear (5, -100.0f);
    EXPECT_EQ (history.getCount(), 0);
    EXPECT_TRUE (history.newest (100).empty());
}

TEST (SpectrogramSettings, ChoicesMapOntoTheirValues)
{
    using namespace SpectrogramSettings;
    struct RowsCase
    {
        int index, capacity, rows;
    };
    // Index 20 is held to 13 and -3 to 0. With a capacity of 100, the 540 rows of index 13 are cut
    // to 100.
    for (const auto c : { RowsCase { 0, 1080, 30 }, RowsCase { 13, 1080, 540 }, RowsCase { 10, 1080, 360 }, RowsCase { 20, 1080, 540 }, RowsCase { -3, 1080, 30 },
             RowsCase { 13, 100, 100 } })
        EXPECT_EQ (visibleRowsFor (c.index, c.capacity), c.rows) << c.index;

    EXPECT_EQ (slicesFor (0), 40);
    EXPECT_EQ (slicesFor (5), 160);
    EXPECT_EQ (slicesFor (99), 360);
    EXPECT_FLOAT_EQ (fadeFor (7), 0.38f);
    EXPECT_FLOAT_EQ (fadeFor (15), 1.0f);
    EXPECT_FLOAT_EQ (intensityFor (0), 0.4f);
    EXPECT_FLOAT_EQ (averagingSecondsFor (0), 0.02f);
    // A negative result stands for no change, so it must be tested for before it is used as a
    // time.
    EXPECT_LT (averagingSecondsFor (8), 0.0f) << "index 8 changes nothing";
    EXPECT_FLOAT_EQ (releaseSecondsFor (1), 0.05f);
    EXPECT_LT (releaseSecondsFor (11), 0.0f);

    struct FloorCase
    {
        int index;
        float floor;
    };
    // Unlike the row index, 5 and -1 do not move to the nearest entry: both give -100, the value
    // of index 3.
    for (const auto c : { FloorCase { 0, -40.0f }, FloorCase { 3, -100.0f }, FloorCase { 4, -120.0f }, FloorCase { 5, -100.0f }, FloorCase { -1, -100.0f } })
        EXPECT_FLOAT_EQ (floorDbFor (c.index), c.floor) << c.index;

    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ (windowTypeFromItemId (id), id - 1);
    for (const auto id : { 0, 9, -1 })
        EXPECT_EQ (windowTypeFromItemId (id), 2) << id;
}

TEST (SpectrogramSettings, TheSpectrogramsAnalysisReadsAOneKilohertzSineWhereStated)
{
    // The spectrogram analyses as the spectrum does at its two sizes; its levels start from the
    // same frame form and gain.
    SpectrumAnalysis a;
    a.setFftOrder (10, 2);
    a.setSampleRate (44100.0);
    a.setAveragingTime (0.3f);
    a.setAttackTime (0.01f);
    a.setReleaseTime (0.05f);
    // The expected values match 1 - exp(-1 / (60 T)), a step of a sixtieth of a second and not the
    // hop: T = 0.3 gives 1 - exp(-0.0556) = 0.0540.
    EXPECT_NEAR (a.getAveragingCoefficient(), 0.0540f, 5.0e-5f);
    EXPECT_NEAR (a.getAttackCoefficient(), 0.8111f, 5.0e-5f);
    EXPECT_NEAR (a.getReleaseCoefficient(), 0.2835f, 5.0e-5f);
    EXPECT_EQ (a.getHopSize(), 768);
    // Three seconds are ten averaging times, which lets the levels settle before the peak is read.
    for (int i = 0; i < 44100 * 3; ++i)
    {
        const auto s = (float) std::sin (2.0 * 3.141592653589793 * 1000.0 * i / 44100.0);
        a.pushSample (s, s);
    }
    auto peak = -1000.0f;
    for (int k = 0; k < a.getPointCount(); ++k)
        peak = std::max (peak, a.getLevels (SpectrumAnalysis::stereo)[k]);
    EXPECT_GE (peak, -10.0f);
    EXPECT_LE (peak, -8.0f);

    a.setFftOrder (11, 2);
    // The hop stays at three quarters of the FFT size: 768 of 1024 and 1536 of 2048.
    EXPECT_EQ (a.getHopSize(), 1536);
}
