/*
 * Pins the reduction formula of each limiter type to expected values, mostly at the boundaries
 * between its pieces, where a wrong comparison would pick the neighbouring piece. A table drives
 * reductionFormulaForType, two formulas are also called by name, and type numbers outside the
 * table must give the first formula's result.
 */
#include "engine/DriveReductionFormulas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DriveReductionFormulas;

namespace
{
struct FormulaCase
{
    int type;
    float drive;
    float expected;
    const char* why;
};

// Just above a boundary, in float.
float above (float x) { return std::nextafter (x, 100.0f); }
// The nearest float below x; it steps towards -100, so x must lie above that.
float below (float x) { return std::nextafter (x, -100.0f); }
} // namespace

TEST (DriveReductionFormulas, SpotValuesAndExactBoundaries)
{
    // Works in double and rounds once, so the expected values carry little error of their own.
    const auto e = [] (double x)
    { return (float) std::exp (x); };

    // Several pieces do not meet at their boundary, which makes the side testable: type 2 at 7.8
    // gives -0.1 * 2.2 / 10 = -0.022, while the float just below gives about -0.0286.
    const FormulaCase cases[] = {
        { 0, -3.0f, 0.0f, "negative drive: lowest piece" },
        { 0, 5.42f, 0.0f, "5.42 is still the zero piece" },
        { 0, 20.0f, 0.82f * (1.0f - e (-0.121 * (20.0 - 5.42))), "≈ 0.6795" },
        { 1, 7.0f, 0.0f, "≤ 7" },
        { 1, 10.0f, 0.18f, "quadratic piece includes 10" },
        { 1, above (10.0f), 0.0f, "just above 10 falls back to nearly 0" },
        { 1, 12.0f, 0.8f * (1.0f - e (-0.36)), "exponential piece" },
        { 2, 3.0f, 0.0f, "≤ 3" },
        { 2, 4.99f, -0.08f * (10.0f - 4.99f) / 10.0f, "≈ -0.0401" },
        { 2, 5.0f, -0.065f, "5 belongs to the -0.13 piece" },
        { 2, below (7.8f), -0.13f * (10.0f - below (7.8f)) / 10.0f, "below 7.8" },
        { 2, 7.8f, -0.1f * (10.0f - 7.8f) / 10.0f, "7.8 belongs to the -0.1 piece" },
        { 2, 9.6f, 0.0f, "9.6 starts the quadratic" },
        { 2, 12.0f, 0.1152f, "12 still quadratic" },
        { 2, above (12.0f), 0.8f * (1.0f - e (-0.18 * (above (12.0f) - 10.0))), "jump just beyond 12" },
        { 2, -1.0f, 0.0f, "negative drive" },
        { 3, 0.0f, -0.07f, "linear piece" },
        { 3, -3.0f, -0.07f + 0.1f, "negative drive stays on the linear piece" },
        { 3, 3.0f, -0.17f, "3 belongs to the linear piece" },
        { 3, 9.0f, -0.1f - 0.49f * (1.0f - e (-3.0)), "9 belongs to the exponential piece" },
        { 3, 17.0f, 0.0f, "17 is the end of the cubic: 0.49 - 0.49" },
        { 3, 20.0f, 0.5f, "quadratic above 17" },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (reductionFormulaForType (c.type, c.drive), c.expected, 2e-6f)
            << "type " << c.type << " drive " << c.drive << ": " << c.why;

    // The expected values are rounded to four decimals, hence a tolerance of half the last digit.
    EXPECT_NEAR (ysraPass1ReductionFormula (20.0f), 0.6795f, 5e-5f);
    EXPECT_NEAR (standardReductionFormula (4.99f), -0.0401f, 5e-5f);
}

TEST (DriveReductionFormulas, UnknownTypesUseTheFirstFormula)
{
    // At 0 the first formula gives zero, but at 6 and 14 it gives about 0.056 and 0.53, so a
    // fallback returning plain zero would fail.
    for (const float x : { 0.0f, 6.0f, 14.0f })
    {
        EXPECT_EQ (reductionFormulaForType (7, x), ysraPass1ReductionFormula (x));
        EXPECT_EQ (reductionFormulaForType (-1, x), ysraPass1ReductionFormula (x));
    }
}
