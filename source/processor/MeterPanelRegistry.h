#pragma once

#include <juce_core/juce_core.h>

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
    Registration and resets run on the message thread only. */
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

private:
    juce::WeakReference<MeterResetTarget> panels[2];
};
