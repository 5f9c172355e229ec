/*
 * An exponential approach whose time constant shrinks as the remaining gap grows.
 */
#include "ui/displays/stereo/SmoothTowards.h"

#include <algorithm>
#include <cmath>

float smoothTowards (float current, float target, double dtMs, float fastMs, float slowMs, float fullScale) noexcept
{
    const float diff = target - current;
    if (std::abs (diff) < 1.0e-4f)
        return target;

    const float w = std::clamp (std::abs (diff) / std::max (fullScale, 1.0e-6f), 0.0f, 1.0f);
    const float tau = std::max (1.0f, slowMs + (fastMs - slowMs) * w);
    // With dtMs equal to tau, k is about 0.37, so 63 % of the gap closes.
    const float k = std::exp (-(float) dtMs / tau);
    return current + (1.0f - k) * diff;
}
