#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

/** A value that moves linearly to its target over a fixed number of steps.

    A new target equal to the current one within float tolerance restarts nothing. One thread.
*/
class LevelRamp
{
public:
    /** Sets value and target at once, with no ramp in progress, and the ramp length in steps. */
    void reset (float value, int steps) noexcept
    {
        current = target = value;
        countdown = 0;
        stepsToTarget = std::max (0, steps);
    }

    void setTarget (float newTarget) noexcept
    {
        if (nearlyEqual (newTarget, target))
            return;

        if (stepsToTarget <= 0)
        {
            jumpTo (newTarget);
            return;
        }

        target = newTarget;
        countdown = stepsToTarget;
        step = (target - current) / (float) countdown;
    }

    /** Current and target become the value at once. */
    void jumpTo (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    /** Advances one step and returns the new value. */
    float next() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown == 0 ? target : current + step;
        return current;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }

private:
    static bool nearlyEqual (float a, float b) noexcept
    {
        const auto diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
               || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0, stepsToTarget = 0;
};
