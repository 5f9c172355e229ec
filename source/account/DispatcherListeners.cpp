#include "account/DispatcherListeners.h"

int DispatcherListeners::add (Listener listener)
{
    const juce::ScopedLock sl (lock);
    const int id = nextId++;
    listeners[id] = std::move (listener);
    return id;
}

void DispatcherListeners::remove (int listenerId)
{
    const juce::ScopedLock sl (lock);
    listeners.erase (listenerId);
}

void DispatcherListeners::notify (int kind, const juce::var& payload) const
{
    std::map<int, Listener> snapshot;
    {
        const juce::ScopedLock sl (lock);
        snapshot = listeners;
    }

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    for (const auto& [id, listener] : snapshot)
    {
        if (! listener)
            continue;

        if (mm->isThisTheMessageThread())
            listener (kind, payload);
        else
            juce::MessageManager::callAsync ([listener, kind, payload]
                { listener (kind, payload); });
    }
}
