/*
 * Checks the mapping from frequency, level and time to screen points, as plain arithmetic without
 * a component. Frequency is first warped to a position from 0 to 1, rows become a time depth, and
 * a point is then projected in the classic or the 3D manner. compute fits the resulting box into
 * an area, and toScreen applies that fit. Y grows downwards, so points above the floor have
 * negative y before fitting.
 */
#include "ui/displays/spectrogram/SpectrogramViewTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>

using T = SpectrogramViewTransform;

TEST (SpectrogramViewTransform, TheWarpMovesOneKilohertzAndKeepsTheEnds)
{
    struct Case
    {
        float warp, oneKilohertz;
    };
    // The expected positions fit 0.35 - 0.34 x warp, held between 0.05 and 0.95. Warp 1 would give
    // 0.01 and becomes 0.05; warp -3 would give 1.37 and becomes 0.95.
    for (const auto c : { Case { 0.0f, 0.35f }, Case { -1.0f, 0.69f }, Case { 1.0f, 0.05f }, Case { 3.0f, 0.05f }, Case { -3.0f, 0.95f } })
    {
        EXPECT_NEAR (T::frequencyToX (1000.0f, c.warp), c.oneKilohertz, 1.0e-4f) << c.warp;
        EXPECT_NEAR (T::frequencyToX (20.0f, c.warp), 0.0f, 1.0e-6f);
        EXPECT_NEAR (T::frequencyToX (20000.0f, c.warp), 1.0f, 1.0e-5f);
        auto previous = -1.0f;
        for (auto f = 20.0f; f <= 20000.0f; f *= 1.05f)
        {
            const auto x = T::frequencyToX (f, c.warp);
            ASSERT_GE (x, previous) << "monotonic at " << f << " Hz, warp " << c.warp;
            previous = x;
        }
    }

    struct Edge
    {
        float frequency, x;
    };
    // Zero, negative, NaN and infinite frequencies go to the left edge, so infinity does not count
    // as very high. A finite 50000 Hz is held to the right edge.
    for (const auto e : { Edge { 0.0f, 0.0f }, Edge { -5.0f, 0.0f }, Edge { std::nanf (""), 0.0f }, Edge { INFINITY, 0.0f }, Edge { 10.0f, 0.0f },
             Edge { 50000.0f, 1.0f } })
        EXPECT_NEAR (T::frequencyToX (e.frequency, 0.0f), e.x, 1.0e-5f) << e.frequency;
}

TEST (SpectrogramViewTransform, TimeDepthCountsOneUnitPer179Rows)
{
    struct Case
    {
        int rows;
        float depth, scale;
    };
    // Depth is (rows - 1) / 179, and 0 for no rows. The scale has a lower limit of 1: 30 rows have
    // a depth of 0.16 but still get 1, while 360 rows get 2.006 for both.
    for (const auto c : { Case { 0, 0.0f, 1.0f }, Case { 1, 0.0f, 1.0f }, Case { 30, 29.0f / 179.0f, 1.0f }, Case { 360, 359.0f / 179.0f, 359.0f / 179.0f },
             Case { 1080, 1079.0f / 179.0f, 1079.0f / 179.0f } })
    {
        EXPECT_FLOAT_EQ (T::timeDepthFor (c.rows), c.depth) << c.rows;
        const auto t = T::compute ({}, { 4.0f, 35.0f, 800.0f, 500.0f }, 700, 300, T::timeDepthFor (c.rows));
        EXPECT_FLOAT_EQ (t.timeScale, c.scale) << c.rows;
    }
}

TEST (SpectrogramViewTransform, ClassicShiftsOlderSlicesByAFixedVectorAndIgnoresPerspective)
{
    SpectrogramViewSettings s;
    s.projection3D = false;
    s.yaw = -60.0f;
    s.pitch = 25.0f;
    s.depth = 320.0f;
    for (const auto perspective : { 0.5f, 1.15f, 2.5f })
    {
        s.perspective = perspective;
        const auto front = T::projectPoint (s, 0.3f, -40.0f, 0.0f, 700, 300, -100.0f, 2.0f);
        const auto older = T::projectPoint (s, 0.3f, -40.0f, 1.0f, 700, 300, -100.0f, 2.0f);
        // With a depth of 320, one unit of time shifts a slice right by 320 x sin 60° = 277.13 and
        // up by 320 x sin 25° = 135.24. The loop changes the perspective, and neither number may
        // move.
        EXPECT_NEAR (older.x - front.x, 277.13f, 0.01f) << "right";
        EXPECT_NEAR (older.y - front.y, -135.24f, 0.01f) << "up";
        EXPECT_FLOAT_EQ (front.x, 0.3f * 700.0f);
        EXPECT_FLOAT_EQ (front.y, -0.6f * 300.0f) << "-40 dB is 60 % of the box above the floor";
    }
}

TEST (SpectrogramViewTransform, PlacementsTurnAboutTheBoxCentreOrItsFrontLowerLeftCorner)
{
    std::optional<juce::Point<float>> firstCentre;
    for (const auto [yaw, pitch, roll] : { std::tuple { -60.0f, 25.0f, 0.0f }, std::tuple { 30.0f, -70.0f, 45.0f }, std::tuple { 170.0f, 10.0f, 300.0f } })
    {
        SpectrogramViewSettings s;
        s.yaw = yaw, s.pitch = pitch, s.roll = roll;
        s.placement = 2;
        const auto corner = T::projectPoint (s, 0.0f, -100.0f, 0.0f, 700, 300, -100.0f, 2.0f);
        EXPECT_NEAR (corner.x, 0.0f, 1.0e-3f);
        EXPECT_NEAR (corner.y, 0.0f, 1.0e-3f);

        s.placement = 0; // the centre of the box stays put whatever the angles
        // The box is 2 units deep in time, so position 0.5, level -50 and time 1 mark its middle.
        const auto centre = T::projectPoint (s, 0.5f, -50.0f, 1.0f, 700, 300, -100.0f, 2.0f);
        // Before perspective the centre is at (350, -150). Perspective may scale both coordinates
        // by one factor, so their ratios to 350 and -150 must agree.
        EXPECT_NEAR (centre.x / 350.0f, centre.y / -150.0f, 1.0e-5f) << "on the line through the view origin";
        // The first set of angles supplies the reference point, and the later ones must land on
        // it.
        if (! firstCentre.has_value())
            firstCentre = juce::Point<float> (centre.x, centre.y);
        EXPECT_NEAR (centre.x, firstCentre->x, 1.0e-2f) << yaw;
        EXPECT_NEAR (centre.y, firstCentre->y, 1.0e-2f) << yaw;
    }
}

TEST (SpectrogramViewTransform, TheFittedBoxIsCentredInsideItsArea)
{
    struct Case
    {
        bool projection3D;
        int placement;
        int width, height;
    };
    const Case cases[] = { { true, 0, 900, 560 }, { false, 0, 900, 560 }, { true, 2, 532, 400 }, { true, 3, 340, 250 } };
    for (const auto& c : cases)
    {
        SpectrogramViewSettings s;
        s.projection3D = c.projection3D;
        s.placement = c.placement;
        s.componentWidth = c.width;
        s.componentHeight = c.height;
        // At 900 x 560 this gives an area of 892 x 495 starting at (4, 35), with a plot of 760 x
        // 387. The lower limits keep the sizes positive for tiny components.
        const juce::Rectangle<float> area (4.0f, 35.0f, (float) std::max (c.width - 4, 5) - 4.0f, (float) std::max (c.height - 30, 36) - 35.0f);
        const auto plotW = std::max (1, c.width - 140), plotH = std::max (1, c.height - 173);
        const auto t = T::compute (s, area, plotW, plotH, T::timeDepthFor (360));

        float minX = 1.0e9f, minY = 1.0e9f, maxX = -1.0e9f, maxY = -1.0e9f;
        // Projects the eight corners of the box: both frequency ends, the reference and top
        // levels, and the front and back in time. Their extremes are the bounds to be fitted.
        for (const auto u : { 0.0f, 1.0f })
            for (const auto level : { t.referenceLevel, s.maxDb })
                for (const auto time : { t.timeOrigin, t.timeOrigin + t.timeScale })
                {
                    const auto p = t.toScreen (s, u, level, time);
                    // Must come before the extremes are updated: std::min and std::max, called in
                    // this order, keep the old value when the new one is NaN, so a bad point would
                    // go unnoticed.
                    ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));
                    minX = std::min (minX, p.x), maxX = std::max (maxX, p.x);
                    minY = std::min (minY, p.y), maxY = std::max (maxY, p.y);
                }
        const juce::Rectangle<float> box (minX, minY, maxX - minX, maxY - minY);
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + (c.projection3D ? " 3D" : " classic"));
        const auto margin = std::clamp (4.0f * s.getUiScale(), 2.0f, 6.0f);
        // The left limit is the larger of four label heights and the plain margin, so the free
        // space is not symmetric and the horizontal centre is taken between left and the right
        // margin.
        const auto left = std::max (4.0f * s.getLabelFontHeight(), area.getX() + margin);
        EXPECT_GE (box.getX(), left - 0.01f) << "room for the level labels";
        EXPECT_LE (box.getRight(), area.getRight() - margin + 0.01f);
        EXPECT_GE (box.getY(), area.getY() + margin - 0.01f);
        EXPECT_LE (box.getBottom(), area.getBottom() - margin + 0.01f);
        // Fitted: it touches both sides in at least one direction.
        const auto fillsWidth = std::abs (box.getWidth() - (area.getRight() - margin - left)) < 0.05f;
        const auto fillsHeight = std::abs (box.getHeight() - (area.getHeight() - 2.0f * margin)) < 0.05f;
        EXPECT_NEAR (box.getCentreX(), (left + area.getRight() - margin) / 2.0f, 0.05f);
        EXPECT_NEAR (box.getCentreY(), area.getCentreY(), 0.05f);
        // The width or the height is enough, because a box fitted without distortion usually
        // reaches its limits in one direction first.
        EXPECT_TRUE (fillsWidth || fillsHeight) << box.toString() << " in " << area.toString() << " scale " << t.scale;
    }
}

TEST (SpectrogramViewTransform, AFloorBelowMinus100KeepsTheReferenceThereAndPointsBehindTheCameraStayFinite)
{
    SpectrogramViewSettings s;
    s.minDb = -120.0f;
    const auto t = T::compute (s, { 4.0f, 35.0f, 892.0f, 495.0f }, 760, 387, 2.0f);
    EXPECT_FLOAT_EQ (t.referenceLevel, -100.0f);
    // -100 lies 20 dB above the bottom of a 120 dB range, so the floor is at 387 x 100 / 120 =
    // 322.5, while -120 itself maps to 387.
    EXPECT_NEAR (t.floorY, (1.0f - 20.0f / 120.0f) * 387.0f, 1.0e-3f) << "the floor lies above the lowest level";
    EXPECT_FLOAT_EQ (s.levelToY (-120.0f, 387), 387.0f);
    // NaN is drawn at the bottom like the lowest level, and a level above the maximum is held at
    // the top, y = 0.
    EXPECT_FLOAT_EQ (s.levelToY (std::nanf (""), 387), 387.0f);
    EXPECT_FLOAT_EQ (s.levelToY (30.0f, 387), 0.0f);

    s.depth = 540.0f;
    s.pitch = -90.0f;
    s.perspective = 2.5f;
    // The box is 6 units deep here, so -50 and 400 lie far outside it on either side. With the
    // steep pitch and strong perspective, the division by distance must still give finite points.
    for (const auto z : { -50.0f, 0.0f, 3.0f, 400.0f })
    {
        const auto p = T::projectPoint (s, 0.2f, -30.0f, z, 760, 387, -100.0f, 6.0f);
        EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y)) << z;
    }
}
