#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

/** The (kind, payload) listener registry of a dispatcher. Any thread. */
class DispatcherListeners
{
public:
    using Listener = std::function<void (int kind, const juce::var& payload)>;

    /** Adds a listener and returns its id (1, 2, 3 …). */
    int add (Listener listener);
    /** Removes a listener; unknown ids are ignored. */
    void remove (int listenerId);

    /** Calls every listener, in id order, on the message thread: at once when called there,
        else through one posted message per listener. Without a message manager nothing is
        called. Listeners added or removed meanwhile do not affect this call. */
    void notify (int kind, const juce::var& payload) const;

private:
    juce::CriticalSection lock;
    std::map<int, Listener> listeners;
    int nextId = 1;
};
