/*
 * Adds four threads and a listener list to TaskDispatcher. The destructor clears the weak
 * references first and then waits for running tasks, so a late task finds null instead of a
 * half-destroyed dispatcher.
 */
#pragma once

#include "account/DispatcherListeners.h"
#include "account/TaskDispatcher.h"

/** The general web-request dispatcher: four "Pool" threads. Nothing queues work on it yet. */
class NetworkTaskDispatcher : public TaskDispatcher
{
public:
    static constexpr int numThreads = 4;

    NetworkTaskDispatcher();
    ~NetworkTaskDispatcher() override;

    int addListener (DispatcherListeners::Listener listener) { return listeners.add (std::move (listener)); }
    void removeListener (int listenerId) { listeners.remove (listenerId); }
    void notifyListeners (int kind, const juce::var& payload) { listeners.notify (kind, payload); }

private:
    /* Destroyed only after the destructor body has waited for running tasks. */
    DispatcherListeners listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NetworkTaskDispatcher)
};
