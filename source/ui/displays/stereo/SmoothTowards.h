#pragma once

/** Moves a meter's shown value toward its target over one tick of dtMs: small differences
    with the slow time constant, differences of at least fullScale with the fast one, linearly
    between. Differences below 1e-4 snap to the target. Any thread. */
float smoothTowards (float current, float target, double dtMs, float fastMs, float slowMs, float fullScale) noexcept;
