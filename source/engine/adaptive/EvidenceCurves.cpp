/*
 * Averages the drive and acceleration curves of runs of different lengths by stretching each
 * history over the same 256 points and folding it into running means, with curveCount as the
 * weight of what is already there.
 */
#include "engine/adaptive/EvidenceCurves.h"

#include <algorithm>

void EvidenceCurves::clear() noexcept
{
    runNumber = 0;
    curveCount = 0;
    drive.fill (0.0f);
    acceleration.fill (0.0f);
    meanFinalDriveDb = 0.0f;
}

namespace
{
float sampleAt (const std::array<float, ShadowTrendHistory::capacity>& source, int n, int i) noexcept
{
    if (n == 1)
        return source[0];
    // Maps the first point to the first sample and the last to sample n - 1; with 511 samples,
    // point 1 reads sample 2.
    const auto position = (double) i * (double) (n - 1) / (double) (EvidenceCurves::points - 1);
    const auto lower = std::min ((int) position, n - 1);
    const auto upper = std::min (lower + 1, n - 1);
    const auto t = (float) (position - lower);
    return source[(size_t) lower] + (source[(size_t) upper] - source[(size_t) lower]) * t;
}
} // namespace

void EvidenceCurves::accumulate (const ShadowTrendHistory& h) noexcept
{
    const auto n = std::min (h.count, (int32_t) ShadowTrendHistory::capacity);
    if (n <= 0)
        return;

    // The k curves so far weigh k against 1: a mean of 4 over two curves and a new 7 give 5.
    const auto k = (float) curveCount;
    for (int i = 0; i < points; ++i)
    {
        drive[(size_t) i] = (drive[(size_t) i] * k + sampleAt (h.drive, n, i)) / (k + 1.0f);
        acceleration[(size_t) i] = (acceleration[(size_t) i] * k + sampleAt (h.acceleration, n, i)) / (k + 1.0f);
    }
    meanFinalDriveDb = (meanFinalDriveDb * k + h.finalDriveDb) / (k + 1.0f);
    ++curveCount;
}
