/*
 * Turns a list of drive and reduction points into a natural cubic spline and reads values off it.
 * Points are filtered and sorted first, then merged into knots with strictly rising drives, and a
 * tridiagonal solve gives the second derivative at each knot. Evaluation uses only the fitted
 * knots, so new points have no effect until the next fit.
 */
#include "engine/DriveReductionCurve.h"

#include <algorithm>
#include <cmath>

void DriveReductionCurve::initDefaults()
{
    setPoints ({ { 0.0f, 0.1f }, { 4.0f, 0.1f }, { 8.0f, 0.1f }, { 12.0f, 0.1f }, { 16.0f, 0.15f }, { 20.0f, 0.2f } });
    fit();
}

void DriveReductionCurve::setPoints (std::vector<Point> newPoints)
{
    // Non-finite drives would break the ordering the sort relies on; they are never fitted.
    newPoints.erase (std::remove_if (newPoints.begin(), newPoints.end(),
                         [] (const Point& p)
                         { return ! std::isfinite (p.driveDb) || ! std::isfinite (p.reduction); }),
        newPoints.end());

    std::stable_sort (newPoints.begin(), newPoints.end(),
        [] (const Point& a, const Point& b)
        { return a.driveDb < b.driveDb; });
    points = std::move (newPoints);
}

void DriveReductionCurve::fit()
{
    knotX.clear();
    knotY.clear();

    for (size_t i = 0; i < points.size();)
    {
        // Points sharing one drive become one knot: a spline cannot take two values there.
        size_t j = i;
        double sum = 0.0;
        while (j < points.size() && points[j].driveDb == points[i].driveDb)
            sum += points[j++].reduction;

        knotX.push_back (points[i].driveDb);
        // Points (4, 0.1) and (4, 0.3) give one knot at 4 with value 0.2. Only neighbours are
        // merged, so this relies on the sorted order.
        knotY.push_back (sum / (double) (j - i));
        i = j;
    }

    const auto n = knotX.size();
    secondDerivatives.assign (n, 0.0);
    if (n < 3)
        return;

    // Natural end conditions (zero curvature at both ends); Thomas algorithm on the interior.
    std::vector<double> c (n, 0.0), d (n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const auto h0 = knotX[i] - knotX[i - 1];
        const auto h1 = knotX[i + 1] - knotX[i];
        const auto a = h0;
        const auto b = 2.0 * (h0 + h1);
        const auto cc = h1;
        // Six times the change of slope at the knot: slopes 0 and 0.0125 on either side give
        // 0.075.
        const auto r = 6.0 * ((knotY[i + 1] - knotY[i]) / h1 - (knotY[i] - knotY[i - 1]) / h0);

        // Stays positive because the knots rise strictly and each earlier c is below one half.
        const auto denom = b - a * c[i - 1];
        c[i] = cc / denom;
        d[i] = (r - a * d[i - 1]) / denom;
    }

    for (size_t i = n - 2; i >= 1; --i)
    {
        secondDerivatives[i] = d[i] - c[i] * secondDerivatives[i + 1];
        if (i == 1)
            break;
    }
}

float DriveReductionCurve::evaluate (float driveDb) const noexcept
{
    const auto n = knotX.size();
    if (n == 0)
        return 0.0f;
    // The negated comparison also catches a NaN drive, which gets the first knot's value.
    if (n == 1 || ! (driveDb > knotX.front()))
        return (float) knotY.front();
    if (driveDb >= knotX.back())
        return (float) knotY.back();

    // The drive lies strictly inside the knots here, so upper is between 1 and n - 1 and both
    // neighbours exist.
    const auto upper = (size_t) (std::upper_bound (knotX.begin(), knotX.end(), (double) driveDb) - knotX.begin());
    const auto i = upper - 1;
    const auto h = knotX[i + 1] - knotX[i];
    const auto a = (knotX[i + 1] - driveDb) / h;
    const auto b = (driveDb - knotX[i]) / h;
    const auto& m = secondDerivatives;

    return (float) (a * knotY[i] + b * knotY[i + 1]
                    + ((a * a * a - a) * m[i] + (b * b * b - b) * m[i + 1]) * h * h / 6.0);
}
