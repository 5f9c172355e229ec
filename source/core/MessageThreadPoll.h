#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Calls a function on the message thread at a fixed interval for as long as it lives.

    The owner keeps its requests in atomics that any thread, the audio thread included, raises
    without posting, locking or allocating; the polled function takes them on the message
    thread. (Posting a message takes the queue's lock and writes to a pipe.) Construct and
    destroy on the message thread.
*/
class MessageThreadPoll : private juce::Timer
{
public:
    MessageThreadPoll (std::function<void()> poll, int intervalMs);
    ~MessageThreadPoll() override;

private:
    void timerCallback() override;

    std::function<void()> poll;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadPoll)
};
