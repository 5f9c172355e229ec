/*
 * Compares the fitted drive-to-reduction curve with an independent spline solver and with values
 * simple enough to work out by hand. A test loads points with setPoints, calls fit and then reads
 * evaluate; the defaults are read straight after initDefaults. The cases cover unsorted,
 * coinciding, single and absent points, and drives outside the knots.
 */
#include "engine/DriveReductionCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Point = DriveReductionCurve::Point;

/** Plain reference: the natural cubic spline solved as a dense linear system. */
double referenceSpline (std::vector<Point> pts, double x)
{
    std::sort (pts.begin(), pts.end(), [] (const Point& a, const Point& b)
        { return a.driveDb < b.driveDb; });
    // Needs at least two points with distinct drives, since the steps between neighbours are
    // divisors below.
    const auto n = pts.size();
    std::vector<std::vector<double>> a (n, std::vector<double> (n + 1, 0.0));
    // The unknowns are the second derivatives at the knots. The first and last rows set theirs to
    // zero, which makes the spline natural.
    a[0][0] = 1.0;
    a[n - 1][n - 1] = 1.0;
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const double h0 = pts[i].driveDb - pts[i - 1].driveDb;
        const double h1 = pts[i + 1].driveDb - pts[i].driveDb;
        a[i][i - 1] = h0;
        a[i][i] = 2.0 * (h0 + h1);
        a[i][i + 1] = h1;
        // With the shuffled points below, row 1 has h0 = 4 and h1 = 2, so it reads 4, 12, 2 with
        // right side 6 * (-0.085 + 0.1375) = 0.315.
        a[i][n] = 6.0 * ((pts[i + 1].reduction - pts[i].reduction) / h1 - (pts[i].reduction - pts[i - 1].reduction) / h0);
    }
    for (size_t c = 0; c < n; ++c) // Gauss-Jordan, the matrix is diagonally dominant
        for (size_t r = 0; r < n; ++r)
            if (r != c)
            {
                // Taken before the inner loop, which overwrites a[r][c] with zero on its first
                // pass.
                const auto f = a[r][c] / a[c][c];
                for (size_t k = c; k <= n; ++k)
                    a[r][k] -= f * a[c][k];
            }

    size_t i = 0;
    // Stops at the last segment at the latest, so i + 1 stays a valid index. An x exactly on an
    // inner knot uses the segment to its left.
    while (i + 2 < n && x > pts[i + 1].driveDb)
        ++i;
    const double h = pts[i + 1].driveDb - pts[i].driveDb;
    const double m0 = a[i][n] / a[i][i], m1 = a[i + 1][n] / a[i + 1][i + 1];
    // The weights sum to 1. At a knot one is 1 and the other 0, so the cubic terms vanish and the
    // curve meets the point.
    const double t0 = (pts[i + 1].driveDb - x) / h, t1 = (x - pts[i].driveDb) / h;
    return t0 * pts[i].reduction + t1 * pts[i + 1].reduction + ((t0 * t0 * t0 - t0) * m0 + (t1 * t1 * t1 - t1) * m1) * h * h / 6.0;
}
} // namespace

TEST (DriveReductionCurve, DefaultsAreSixSortedPoints)
{
    DriveReductionCurve c;
    c.initDefaults();
    ASSERT_EQ (c.getPoints().size(), 6u);
    const float drives[] = { 0, 4, 8, 12, 16, 20 };
    const float reductions[] = { 0.1f, 0.1f, 0.1f, 0.1f, 0.15f, 0.2f };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (c.getPoints()[i].driveDb, drives[i]);
        EXPECT_EQ (c.getPoints()[i].reduction, reductions[i]);
        EXPECT_NEAR (c.evaluate (drives[i]), reductions[i], 1e-6f);
    }
}

TEST (DriveReductionCurve, PointsGivenOutOfOrderAreSortedAndFittedNaturally)
{
    const std::vector<Point> shuffled { { 16, 0.12f }, { 0, 0.34f }, { 11, -0.41f }, { 20, 0.23f }, { 4, -0.21f }, { 6, -0.38f } };

    DriveReductionCurve c;
    c.setPoints (shuffled);
    c.fit();

    const auto& pts = c.getPoints();
    ASSERT_EQ (pts.size(), 6u);
    EXPECT_TRUE (std::is_sorted (pts.begin(), pts.end(), [] (const Point& a, const Point& b)
        { return a.driveDb < b.driveDb; }));

    // Steps of 0.25 are exact in float, so x lands on every knot, 20 included.
    for (float x = 0.0f; x <= 20.0f; x += 0.25f)
        EXPECT_NEAR (c.evaluate (x), referenceSpline (shuffled, x), 1e-5) << x;

    // Zero curvature at the ends: the spline is straight next to the end knots.
    const auto slopeChange = (c.evaluate (0.02f) - c.evaluate (0.01f)) - (c.evaluate (0.01f) - c.evaluate (0.0f));
    // This second difference is about the curvature times 0.01 squared, so the tolerance allows a
    // curvature near 0.01.
    EXPECT_NEAR (slopeChange, 0.0f, 1e-6f);

    // Outside the knots the end values hold.
    EXPECT_NEAR (c.evaluate (-3.0f), 0.34f, 1e-6f);
    EXPECT_NEAR (c.evaluate (25.0f), 0.23f, 1e-6f);
}

TEST (DriveReductionCurve, TwoPointsGiveAStraightLine)
{
    DriveReductionCurve c;
    c.setPoints ({ { 10, 0.5f }, { 0, -0.5f } });
    c.fit();
    for (float x : { 0.0f, 2.5f, 5.0f, 7.5f, 10.0f })
        EXPECT_NEAR (c.evaluate (x), -0.5f + 0.1f * x, 1e-6f);
}

// Regression: two points on one drive made the spline divide by zero and return NaN everywhere.
TEST (DriveReductionCurve, EqualDrivesStayFinite)
{
    DriveReductionCurve c;
    c.setPoints ({ { 0, 0.1f }, { 8, 0.2f }, { 8, 0.4f }, { 12, 0.1f }, { 16, 0.0f }, { 20, 0.2f } });
    c.fit();
    // The fit keeps both points at drive 8 in the list; only the evaluated curve merges them, to
    // (0.2 + 0.4) / 2.
    ASSERT_EQ (c.getPoints().size(), 6u);
    for (float x = 0.0f; x <= 20.0f; x += 0.5f)
        ASSERT_TRUE (std::isfinite (c.evaluate (x))) << x;
    EXPECT_NEAR (c.evaluate (8.0f), 0.3f, 1e-6f); // one knot at the mean
}

TEST (DriveReductionCurve, EmptyAndSinglePointCurves)
{
    DriveReductionCurve c;
    // Fitting without any points must work too, and the curve then reads zero.
    c.fit();
    EXPECT_EQ (c.evaluate (5.0f), 0.0f);
    c.setPoints ({ { 3, 0.7f } });
    c.fit();
    EXPECT_EQ (c.evaluate (-1.0f), 0.7f);
    EXPECT_EQ (c.evaluate (9.0f), 0.7f);
}
