/*
 * Keeps the arithmetic of a scrolling view: a window length, a pause flag and an offset back from
 * the newest column. The refresh calls derive the offset's limit from the column count, and step()
 * clamps against the stored limit, so the limit has to be refreshed before a step can move.
 */
#include "ui/waveform/WaveformTransport.h"

#include <algorithm>
#include <cmath>

double WaveformTransport::clampWindow (double seconds) noexcept
{
    return std::isfinite (seconds) ? std::clamp (seconds, minWindowSeconds, maxWindowSeconds) : defaultWindowSeconds;
}

double WaveformTransport::maxOffsetFor (int64_t columns, double columnsPerSecond, double window) noexcept
{
    // Written as a negated test so that a NaN rate also ends here.
    if (! (columnsPerSecond > 0.0))
        return 0.0;
    // At 46.875 columns per second, 375 columns are 8 s; less a 4.98 s window that leaves 3.02 s.
    return std::clamp ((double) columns / columnsPerSecond - clampWindow (window), 0.0, maxLookBackSeconds);
}

void WaveformTransport::zoom (bool in) noexcept
{
    // The factors are reciprocal, so zooming in and out again restores the window unless a limit
    // was hit.
    windowSeconds = clampWindow (windowSeconds * (in ? 0.75 : 4.0 / 3.0));
}

bool WaveformTransport::step (bool towardLive) noexcept
{
    if (maxOffsetSeconds <= 0.0)
        return false;

    paused = true;
    const auto stepSeconds = std::max (0.06 * getWindowSeconds(), 0.02);
    scrollOffsetSeconds = std::clamp (scrollOffsetSeconds + (towardLive ? -stepSeconds : stepSeconds), 0.0, maxOffsetSeconds);
    return true;
}

void WaveformTransport::setPaused (bool shouldPause) noexcept
{
    paused = shouldPause;
    if (! paused)
        scrollOffsetSeconds = 0.0;
}

void WaveformTransport::refreshLimit (int64_t columns, double columnsPerSecond) noexcept
{
    maxOffsetSeconds = maxOffsetFor (columns, columnsPerSecond, windowSeconds);
}

void WaveformTransport::refreshPaused (int64_t columns, double columnsPerSecond) noexcept
{
    refreshLimit (columns, columnsPerSecond);
    scrollOffsetSeconds = std::clamp (scrollOffsetSeconds, 0.0, maxOffsetSeconds);
}

void WaveformTransport::refreshLive (int64_t columns, double columnsPerSecond) noexcept
{
    refreshLimit (columns, columnsPerSecond);
    scrollOffsetSeconds = 0.0;
}

void WaveformTransport::reset (bool resetWindow) noexcept
{
    paused = false;
    scrollOffsetSeconds = 0.0;
    maxOffsetSeconds = 0.0;
    if (resetWindow)
        windowSeconds = defaultWindowSeconds;
}
