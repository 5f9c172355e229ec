#pragma once

#include <cstdint>

/** The view of a waveform display: how many seconds it shows, whether it is frozen and how far
    a frozen view lies before the newest column. Pure arithmetic; the hosts forward its values
    to their toolbar, peak table and timeline overlay. Message thread.
*/
class WaveformTransport
{
public:
    static constexpr double defaultWindowSeconds = 4.98;
    static constexpr double minWindowSeconds = 0.5;
    static constexpr double maxWindowSeconds = 60.0;
    /** A frozen view looks back at most this far past one full window. */
    static constexpr double maxLookBackSeconds = 5.0;

    static double clampWindow (double seconds) noexcept;
    /** How far back a frozen view may scroll with `columns` of history. */
    static double maxOffsetFor (int64_t columns, double columnsPerSecond, double windowSeconds) noexcept;

    double getWindowSeconds() const noexcept { return clampWindow (windowSeconds); }
    bool isPaused() const noexcept { return paused; }
    /** The offset that applies: the scroll offset while paused, 0 while live. */
    double getEffectiveOffsetSeconds() const noexcept { return paused ? scrollOffsetSeconds : 0.0; }
    double getScrollOffsetSeconds() const noexcept { return scrollOffsetSeconds; }
    double getMaxOffsetSeconds() const noexcept { return maxOffsetSeconds; }
    /** Stepping toward live is possible. */
    bool canStepForward() const noexcept { return paused && scrollOffsetSeconds > 0.0 && maxOffsetSeconds > 0.0; }

    /** Shortens (in) or lengthens the window by a quarter, within 0.5..60 s. */
    void zoom (bool in) noexcept;
    /** Moves a frozen view by 6 % of the window (at least 0.02 s), pausing a live one; nothing
        while less than a window of history exists. Reaching offset 0 stays paused. */
    bool step (bool towardLive) noexcept;
    /** Resuming puts the view back at the newest column. */
    void setPaused (bool shouldPause) noexcept;

    /** A paused tick: the limit follows the history and the offset stays inside it. */
    void refreshPaused (int64_t columns, double columnsPerSecond) noexcept;
    /** A live tick: the limit follows the history and the view stays at the newest column. */
    void refreshLive (int64_t columns, double columnsPerSecond) noexcept;
    /** Recomputes only the limit (for a step before the next tick). */
    void refreshLimit (int64_t columns, double columnsPerSecond) noexcept;

    /** Live at offset 0; the window goes back to its default only when asked. */
    void reset (bool resetWindow) noexcept;

private:
    double windowSeconds = defaultWindowSeconds;
    bool paused = false;
    double scrollOffsetSeconds = 0.0;
    double maxOffsetSeconds = 0.0;
};
