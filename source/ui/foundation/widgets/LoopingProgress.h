#pragma once

/** The progress of a widget animation that loops: it grows by a step per timer tick from 0
    to 1, then rests a number of ticks before the next cycle. The widget owns the timer. */
class LoopingProgress
{
public:
    constexpr LoopingProgress (float stepPerTick, int restTicks) noexcept
        : step (stepPerTick), rest (restTicks) {}

    /** One tick: false while resting (nothing to repaint), true when the progress moved. */
    bool advance() noexcept
    {
        if (pauseTicks > 0)
        {
            --pauseTicks;
            return false;
        }

        progress += step;

        // A whole number of steps may add up to a hair under 1 in single precision.
        if (progress >= 1.0f - 1.0e-4f)
        {
            progress = 0.0f;
            pauseTicks = rest;
        }

        return true;
    }

    /** Back to the start of a cycle; the rest left, if any, still runs. */
    void restart() noexcept { progress = 0.0f; }

    float getProgress() const noexcept { return progress; }
    int getPauseTicks() const noexcept { return pauseTicks; }

private:
    float step;
    int rest;
    float progress = 0.0f;
    int pauseTicks = 0;
};
