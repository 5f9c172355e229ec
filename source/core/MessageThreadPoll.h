#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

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

    /** Makes `poll` exist exactly while `wanted` holds: created with the function and interval
        when missing, destroyed when not wanted. */
    static void keepWhile (std::unique_ptr<MessageThreadPoll>& poll, bool wanted, const std::function<void()>& function, int intervalMs);

private:
    void timerCallback() override;

    std::function<void()> poll;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadPoll)
};
