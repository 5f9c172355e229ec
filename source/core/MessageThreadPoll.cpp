/*
 * Runs a juce::Timer from construction to destruction and calls the stored function on each tick.
 */
#include "core/MessageThreadPoll.h"

MessageThreadPoll::MessageThreadPoll (std::function<void()> pollFunction, int intervalMs)
    : poll (std::move (pollFunction))
{
    startTimer (intervalMs);
}

MessageThreadPoll::~MessageThreadPoll()
{
    stopTimer();
}

// An existing poll is left as it is: a different function or interval passed later has no effect.
void MessageThreadPoll::keepWhile (std::unique_ptr<MessageThreadPoll>& poll, bool wanted, const std::function<void()>& function, int intervalMs)
{
    if (! wanted)
        poll.reset();
    else if (poll == nullptr)
        poll = std::make_unique<MessageThreadPoll> (function, intervalMs);
}

void MessageThreadPoll::timerCallback()
{
    if (poll)
        poll();
}
