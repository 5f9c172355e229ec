/*
 * Computes a reduction from a drive with one piecewise function per limiter type, and a switch
 * picks the function. Each is a chain of rising upper bounds, so the order of the tests matters. A
 * NaN drive fails every comparison and comes out of the last piece as NaN.
 */
#include "engine/DriveReductionFormulas.h"

#include <cmath>

namespace DriveReductionFormulas
{
float ysraPass1ReductionFormula (float x) noexcept
{
    if (x <= 5.42f)
        return 0.0f;
    return 0.82f * (1.0f - std::exp (-0.121f * (x - 5.42f)));
}

float simpleReductionFormula (float x) noexcept
{
    if (x <= 7.0f)
        return 0.0f;
    if (x <= 10.0f)
        return 0.02f * (x - 7.0f) * (x - 7.0f);
    // Restarts from zero: the square above ends at 0.18 for x = 10.
    return 0.8f * (1.0f - std::exp (-0.18f * (x - 10.0f)));
}

float standardReductionFormula (float x) noexcept
{
    // Falls from 0.7 at x = 3 to 0.04 at x = 9.6, so x = 4 gives -0.048.
    const auto b = (10.0f - x) / 10.0f;

    if (x <= 3.0f)
        return 0.0f;
    if (x < 5.0f)
        return -0.08f * b;
    if (x < 7.8f)
        return -0.13f * b;
    if (x < 9.6f)
        return -0.1f * b;
    if (x <= 12.0f)
        return 0.02f * (x - 9.6f) * (x - 9.6f);
    return 0.8f * (1.0f - std::exp (-0.18f * (x - 10.0f)));
}

float enhancedReductionFormula (float x) noexcept
{
    if (x <= 3.0f)
        return -0.07f - 0.1f * x / 3.0f;
    if (x <= 9.0f)
        return -0.1f - 0.49f * (1.0f - std::exp (-3.0f * (x - 3.0f) / 6.0f));
    if (x <= 17.0f)
    {
        // Maps 9 to 17 onto 0 to 1, so the cube climbs from -0.49 to 0.
        const auto t = (x - 9.0f) * 0.125f;
        return 0.49f * t * t * t - 0.49f;
    }
    const auto u = (x - 17.0f) / 3.0f;
    return 0.5f * u * u;
}

float reductionFormulaForType (int type, float driveDb) noexcept
{
    switch (type)
    {
        case 1:
            return simpleReductionFormula (driveDb);
        case 2:
            return standardReductionFormula (driveDb);
        case 3:
            return enhancedReductionFormula (driveDb);
        default:
            return ysraPass1ReductionFormula (driveDb);
    }
}
} // namespace DriveReductionFormulas
