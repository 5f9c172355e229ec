#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The update check: asks the update service for the current version once a day and on
    request, and offers a newer one.

    Inert until the check exists: a check only counts itself. The editor's hooks are in
    place: the owner of the dialogs, the manual-check flag and the daily timer.
    Message thread only.
*/
class VersionManager : private juce::Timer
{
public:
    VersionManager();
    ~VersionManager() override;

    /** The component whose window the check's dialogs belong to. */
    void setOwner (juce::Component* owner);
    /** A manual check also reports an installed version that is current. */
    void setManualCheck (bool isManual) noexcept { manualCheck = isManual; }

    void performVersionCheck();
    /** Runs performVersionCheck every period (one day in the editor). */
    void startDailyChecks (int periodMs);

    int getNumChecksStarted() const noexcept { return checksStarted; }
    bool isManualCheck() const noexcept { return manualCheck; }
    bool areDailyChecksRunning() const { return isTimerRunning(); }
    juce::Component* getOwner() const noexcept { return owner.getComponent(); }

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> owner;
    bool manualCheck = false;
    int checksStarted = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionManager)
};
