#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>

/** A meter panel the processor resets after a hard engine reset. The processor knows panels
    only through this interface, and only by weak reference. */
class MeterResetTarget
{
public:
    virtual ~MeterResetTarget() = default;

    /** Message thread: the panel's levels back to their reset values. */
    virtual void resetMeters() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MeterResetTarget)
};

/** The editor's meter container and the newest meter row, held by weak reference.

    Registration and resets run on the message thread only. The processor shares this object
    with the reset it posts, so the posted call never touches the processor itself.
*/
class MeterPanelRegistry
{
public:
    enum Slot
    {
        container,
        row
    };

    /** Message thread: the panel in that slot from now on (replacing an earlier one). */
    void registerPanel (Slot slot, MeterResetTarget* panel) { panels[slot] = panel; }

    /** Message thread: empties the slot, if it still holds this panel. */
    void unregisterPanel (Slot slot, MeterResetTarget* panel)
    {
        if (panels[slot].get() == panel)
            panels[slot] = nullptr;
    }

    /** Message thread: null when the slot is empty or its panel has gone. */
    MeterResetTarget* get (Slot slot) const { return panels[slot].get(); }

    /** Message thread: resets every registered panel that still exists. */
    void resetAll()
    {
        for (auto& panel : panels)
            if (auto* p = panel.get())
                p->resetMeters();
    }

    /** Any thread: posts one resetAll to the message thread; the shared pointer keeps the
        registry alive until the call has run. */
    static void postReset (std::shared_ptr<MeterPanelRegistry> registry)
    {
        if (registry == nullptr)
            return;
        juce::MessageManager::callAsync ([r = std::move (registry)]
            { r->resetAll(); });
    }

private:
    juce::WeakReference<MeterResetTarget> panels[2];
};
