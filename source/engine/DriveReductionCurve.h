#pragma once

#include <vector>

/** One limiter type's drive-to-reduction curve: (drive dB, reduction) points kept sorted by
    drive and the natural cubic spline through them. Message thread (refits and the curve
    editor); the audio thread never evaluates it. */
class DriveReductionCurve
{
public:
    struct Point
    {
        float driveDb = 0.0f;
        float reduction = 0.0f;
    };

    /** The six default points (0, 0.1) (4, 0.1) (8, 0.1) (12, 0.1) (16, 0.15) (20, 0.2),
        sorted and fitted. */
    void initDefaults();

    /** Replaces the points and sorts them by drive (equal drives keep their order). Call
        `fit` afterwards. */
    void setPoints (std::vector<Point> newPoints);

    /** Fits the natural cubic spline through the current points; two points give a straight
        line. Points with equal drives are fitted as one knot at their mean reduction, and
        non-finite points are left out, so the fit never divides by zero. */
    void fit();

    /** The fitted reduction at a drive; outside the knots the end values hold. 0 without knots. */
    float evaluate (float driveDb) const noexcept;

    const std::vector<Point>& getPoints() const noexcept { return points; }

private:
    std::vector<Point> points;

    // The fitted knots (sorted, distinct drives) and their second derivatives.
    std::vector<double> knotX, knotY, secondDerivatives;
};
