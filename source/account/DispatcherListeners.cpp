/*
 * Keeps listeners by id and calls them on the message thread, whichever thread raised the event.
 * notify copies the current ids under the lock, then deliver walks that list, at once or from a
 * posted message, and fetches each listener afresh. The registry is a shared object so that a
 * posted message can tell whether it still exists.
 */
#include "account/DispatcherListeners.h"

DispatcherListeners::DispatcherListeners()
    : registry (std::make_shared<Registry>())
{
}

int DispatcherListeners::add (Listener listener)
{
    const juce::ScopedLock sl (registry->lock);
    // Ids are not reused, so an old id in a posted list cannot reach a later listener.
    const int id = registry->nextId++;
    registry->listeners[id] = std::move (listener);
    return id;
}

void DispatcherListeners::remove (int listenerId)
{
    const juce::ScopedLock sl (registry->lock);
    registry->listeners.erase (listenerId);
}

void DispatcherListeners::notify (int kind, const juce::var& payload) const
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return;

    std::vector<int> ids;
    {
        const juce::ScopedLock sl (registry->lock);
        for (const auto& entry : registry->listeners)
            ids.push_back (entry.first);
    }

    if (ids.empty())
        return;

    if (mm->isThisTheMessageThread())
    {
        deliver (*registry, ids, kind, payload);
        return;
    }

    juce::MessageManager::callAsync ([weakRegistry = std::weak_ptr<Registry> (registry), ids = std::move (ids), kind, payload]
        {
            // The locked pointer keeps the registry alive until the last listener has returned,
            // even if one of them destroys this object.
            if (const auto alive = weakRegistry.lock())
                deliver (*alive, ids, kind, payload); });
}

void DispatcherListeners::deliver (const Registry& registry, const std::vector<int>& ids, int kind, const juce::var& payload)
{
    for (const auto id : ids)
    {
        // A copy, taken under the lock and called outside it: a listener may add or remove
        // listeners (itself too) while it runs.
        Listener listener;
        {
            const juce::ScopedLock sl (registry.lock);
            if (const auto found = registry.listeners.find (id); found != registry.listeners.end())
                listener = found->second;
        }

        if (listener)
            listener (kind, payload);
    }
}
