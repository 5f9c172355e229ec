#pragma once

#include "ui/settings/VersionCheckService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class NoUpdateDialog;
class UpdateDialog;

/** The update checks of one editor: a silent one when the editor comes up and once a day after,
    and a manual one on request.

    A check runs on the account pool; its result comes back to the message thread through a weak
    reference and is dropped once the manager has gone. A newer version opens the update dialog;
    a manual check that finds none shows the up-to-date card; a failed check is never taken for
    "up to date": it reaches onError, for a manual check only. Both dialogs are children of the
    parent, owned here. Message thread only.
*/
class VersionManager : private juce::Timer
{
public:
    static constexpr int automaticCheckPeriodMs = 24 * 60 * 60 * 1000;

    VersionManager();
    ~VersionManager() override;

    /** Called with the reply when a check finds a newer version. */
    std::function<void (const VersionCheckService::VersionInfo&)> onUpdateAvailable;
    /** Called when a check finds no newer version. */
    std::function<void()> onNoUpdate;
    /** Called with the error text when a manual check fails (a silent one stays silent). */
    std::function<void (const juce::String&)> onError;
    /** When set, the area of the parent the update dialog is placed in. */
    std::function<juce::Rectangle<int>()> getDialogArea;

    /** A silent check now and every day after (calling again restarts the period). */
    void startAutomaticVersionChecks (juce::Component* parent);
    /** A manual check now; the daily period is not touched. */
    void checkForUpdatesNow (juce::Component* parent);

    void showUpdateDialog (const VersionCheckService::VersionInfo& info, bool expandNotes);
    void showNoUpdateDialog();

    UpdateDialog* getUpdateDialog() const noexcept { return activeDialog.get(); }
    NoUpdateDialog* getNoUpdateDialog() const noexcept { return upToDateCard.get(); }
    juce::Component* getParentComponent() const noexcept { return parentComponent.getComponent(); }
    bool areAutomaticChecksRunning() const { return isTimerRunning(); }
    /** Checks queued and not yet handled (or dropped). */
    int getNumChecksInFlight() const noexcept { return checksInFlight; }

private:
    struct Result
    {
        juce::Component::SafePointer<juce::Component> parent;
        bool manual = false;
        bool succeeded = false;
        VersionCheckService::VersionInfo info;
        juce::String errorText;
    };

    void timerCallback() override;
    void performVersionCheck (bool manual);
    void handleVersionCheckResult (const Result& result);
    void closeUpdateDialog (UpdateDialog* which);
    void closeNoUpdateDialog (NoUpdateDialog* which);
    bool canShowOver (juce::Component* parent) const;

    juce::Component::SafePointer<juce::Component> parentComponent;
    std::unique_ptr<UpdateDialog> activeDialog;
    std::unique_ptr<NoUpdateDialog> upToDateCard;
    int checksInFlight = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VersionManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionManager)
};
