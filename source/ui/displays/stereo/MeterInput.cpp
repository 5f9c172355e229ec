#include "ui/displays/stereo/MeterInput.h"

#include <algorithm>
#include <cmath>

namespace SharedMetering
{
float finiteMeterSample (float x) noexcept
{
    // An infinite square would turn a meter's running sums into NaN for good.
    return std::isfinite (x) ? std::clamp (x, -1.0e6f, 1.0e6f) : 0.0f;
}

double meterTickIntervalMs (double& lastTickMs, double nowMs) noexcept
{
    const auto dt = lastTickMs > 0.0 ? nowMs - lastTickMs : 16.0;
    lastTickMs = nowMs;
    return std::clamp (dt, 1.0, 100.0);
}
} // namespace SharedMetering
