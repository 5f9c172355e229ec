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

void MessageThreadPoll::timerCallback()
{
    if (poll)
        poll();
}
