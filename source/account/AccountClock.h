#pragma once

#include <juce_core/juce_core.h>

/** The account client's "now": milliseconds since the Unix epoch from the system clock, unless
    a ScopedAccountClock is alive. Any thread. */
juce::int64 accountNowMs();

/** Stops the account client's clock at a given time while it lives (tests). Overrides nest. */
class ScopedAccountClock
{
public:
    explicit ScopedAccountClock (juce::int64 nowMs);
    ~ScopedAccountClock();

    /** Moves the stopped clock. */
    void set (juce::int64 nowMs);
    void advance (juce::int64 deltaMs) { set (current + deltaMs); }
    juce::int64 now() const noexcept { return current; }

private:
    juce::int64 current = 0;
    juce::int64 previous = 0;
    bool hadPrevious = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedAccountClock)
};
