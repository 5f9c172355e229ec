/*
 * Gives the account client's time from the system clock, or from a process-wide stopped time. Each
 * override saves the state it found and restores it, so nested ones must end in reverse order.
 */
#include "account/AccountClock.h"

#include <atomic>

namespace
{
std::atomic<bool> stopped { false };
std::atomic<juce::int64> stoppedAt { 0 };
} // namespace

juce::int64 accountNowMs()
{
    if (stopped.load())
        return stoppedAt.load();
    return juce::Time::currentTimeMillis();
}

ScopedAccountClock::ScopedAccountClock (juce::int64 nowMs)
    : current (nowMs)
    , previous (stoppedAt.load())
    , hadPrevious (stopped.load())
{
    // The time is stored before the flag, so a thread that sees the clock stopped reads this time.
    stoppedAt = nowMs;
    stopped = true;
}

ScopedAccountClock::~ScopedAccountClock()
{
    stoppedAt = previous;
    stopped = hadPrevious;
}

void ScopedAccountClock::set (juce::int64 nowMs)
{
    current = nowMs;
    stoppedAt = nowMs;
}
