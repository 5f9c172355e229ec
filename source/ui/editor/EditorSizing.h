#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/*  The editor window's size rules, shared by the host editor and the full editor: limits, the
    stored size in the processor's state tree ("ui_editor_main_w", "ui_editor_main_h") and the
    debounced save of the current size. Message thread, unless said.
*/
namespace EditorSizing
{
inline constexpr int defaultWidth = 960;
inline constexpr int defaultHeight = 780;
inline constexpr int minimumWidth = 900;
inline constexpr int minimumHeight = 560;
inline constexpr int maximumWidth = 2550;
inline constexpr int maximumHeight = 2040;
/** Taken from the width and the height of the display's user area. */
inline constexpr int displayMargin = 40;
/** A burst of resizes is saved this long after its first resize. */
inline constexpr int saveDelayMs = 250;

inline const juce::Identifier widthProperty { "ui_editor_main_w" };
inline const juce::Identifier heightProperty { "ui_editor_main_h" };

/** An integer property, also from its text form (a state restored from its saved form holds
    text): the fallback when it is missing or not a number; numbers beyond the int range are
    limited to it. */
int readIntProperty (const juce::ValueTree& state, const juce::Identifier& property, int fallback);

/** 900 <= w <= 2550, 560 <= h <= 2040 and 1.0 <= w / h <= 2.4 (in double precision). */
bool isValidEditorSize (int width, int height);

/** The stored size, when both properties hold a valid pair (a missing one reads as 0);
    otherwise false and the arguments are left alone. */
bool readStoredSize (const juce::ValueTree& state, int& width, int& height);

/** Clamps a size to a display's user area less the margin, never below the minimum. */
void clampSizeToArea (juce::Rectangle<int> userArea, int& width, int& height, int minimumWidth, int minimumHeight);

/** The debounced save: one pending save at a time, written when the owner's timer fires. */
class SizeSave
{
public:
    /** True when no save was pending: the caller schedules one. Any thread. */
    bool beginSchedule() noexcept { return ! pending.exchange (true); }

    /** Unless a save is pending, runs the owner's save after the delay; dropped when the owner
        has gone by then. */
    template <typename Owner>
    void schedule (Owner& owner, void (Owner::*save)())
    {
        if (! beginSchedule())
            return;

        juce::Timer::callAfterDelay (saveDelayMs, [safe = juce::Component::SafePointer<Owner> (&owner), save]
            {
                if (auto* o = safe.getComponent())
                    (o->*save)(); });
    }

    /** Clears the pending save, then writes the size (see write). True when it wrote. */
    bool persist (juce::ValueTree state, int width, int height);

    /** Writes the size when both sides are positive and the state does not hold it already (it
        may hold another one after a load or a recalled snapshot, whatever this editor wrote
        last). True when it wrote. */
    static bool write (juce::ValueTree state, int width, int height);

    bool isPending() const noexcept { return pending.load(); }

private:
    std::atomic<bool> pending { false };
};
} // namespace EditorSizing

/** Clamps a size to the display the component is on: the display holding its screen bounds,
    else its parent's, else the one under the mouse, else the main display. Without any display
    only the minimum holds. */
void clampSizeToDisplay (const juce::Component& component, int& width, int& height, int minimumWidth, int minimumHeight);
