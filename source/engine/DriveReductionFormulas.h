#pragma once

/** The fixed closed-form drive-to-reduction functions of the four limiter types, used in place
    of the six-point curves when math functions are selected. Drive in dB, result a reduction
    amount; single precision; pure, any thread. The pieces deliberately do not join. */
namespace DriveReductionFormulas
{
float ysraPass1ReductionFormula (float driveDb) noexcept;
float simpleReductionFormula (float driveDb) noexcept;
float standardReductionFormula (float driveDb) noexcept;
float enhancedReductionFormula (float driveDb) noexcept;

/** The formula of a limiter type (0 YSRA PASS1, 1 SIMPLE, 2 STANDARD, 3 ENHANCED; others 0). */
float reductionFormulaForType (int type, float driveDb) noexcept;
} // namespace DriveReductionFormulas
