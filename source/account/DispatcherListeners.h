#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/** The (kind, payload) listener registry of a dispatcher. Any thread. */
class DispatcherListeners
{
public:
    using Listener = std::function<void (int kind, const juce::var& payload)>;

    DispatcherListeners();

    /** Adds a listener and returns its id (1, 2, 3 …). */
    int add (Listener listener);
    /** Removes a listener; unknown ids are ignored. Once this returns on the message thread the
        listener is never called again, even for notifications posted before. */
    void remove (int listenerId);

    /** Calls the listeners registered now, in id order, on the message thread: at once when
        called there, else through one posted message. Each listener is looked up again just
        before its call, so one removed meanwhile (or whose registry has gone) is skipped;
        listeners added meanwhile are not called. Without a message manager nothing is called. */
    void notify (int kind, const juce::var& payload) const;

private:
    struct Registry
    {
        juce::CriticalSection lock;
        std::map<int, Listener> listeners;
        int nextId = 1;
    };

    static void deliver (const Registry& registry, const std::vector<int>& ids, int kind, const juce::var& payload);

    // Shared with posted notifications, which hold it only weakly.
    std::shared_ptr<Registry> registry;
};
