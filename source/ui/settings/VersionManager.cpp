/*
 * Runs each version check as a queued task and turns its answer into callbacks and, at most, one
 * dialog. performVersionCheck packs parent and kind of check into a Result, the task fills in the
 * reply, and a posted call brings it to handleVersionCheckResult. The show methods drop whichever
 * dialog is open before building the next, and closing goes through a method that checks which
 * dialog asked. Checks may overlap, so each Result carries its own parent instead of relying on
 * parentComponent.
 */
#include "ui/settings/VersionManager.h"

#include "account/SharedDispatchers.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/settings/NoUpdateDialog.h"
#include "ui/settings/UpdateDialog.h"

VersionManager::VersionManager() = default;

VersionManager::~VersionManager()
{
    // The timer and the weak references go first: no new check starts, and tasks or posted calls
    // still under way find no manager while the dialogs are deleted.
    stopTimer();
    masterReference.clear();
    activeDialog.reset();
    upToDateCard.reset();
}

void VersionManager::startAutomaticVersionChecks (juce::Component* parent)
{
    parentComponent = parent;
    performVersionCheck (false);
    startTimer (automaticCheckPeriodMs);
}

void VersionManager::checkForUpdatesNow (juce::Component* parent)
{
    parentComponent = parent;
    performVersionCheck (true);
}

void VersionManager::timerCallback()
{
    performVersionCheck (false);
}

void VersionManager::performVersionCheck (bool manual)
{
    Result pending;
    // Copied now, because parentComponent may point elsewhere by the time the reply arrives.
    pending.parent = parentComponent;
    pending.manual = manual;
    const auto languageCode = LocaleManager::getInstance().getCurrentLanguage();
    juce::WeakReference<VersionManager> weakSelf (this);

    auto dispatcher = SharedDispatchers::instance().getAuthDispatcher();
    if (dispatcher == nullptr)
        return;

    // Raised once a dispatcher is known to exist, since handleVersionCheckResult is what lowers
    // it; a check given up above is not counted.
    ++checksInFlight;
    dispatcher->queueTask ([weakSelf, pending, languageCode]() mutable
        {
            // Only a test of existence: the manager is never touched off the message thread.
            if (weakSelf.wasObjectDeleted())
                return;

            pending.succeeded = VersionCheckService::fetchVersionInfo (pending.info, pending.errorText, languageCode);
            juce::MessageManager::callAsync ([weakSelf, pending]
                {
                    if (auto* manager = weakSelf.get())
                        manager->handleVersionCheckResult (pending); }); });
}

// The parent must still sit inside another component; one that has been deleted or taken out of
// its own parent is refused.
bool VersionManager::canShowOver (juce::Component* parent) const
{
    // A dialog whose download runs stays: replacing it would cancel the download.
    const bool downloading = activeDialog != nullptr && activeDialog->isDownloading();
    return parent != nullptr && parent->getParentComponent() != nullptr && ! downloading;
}

void VersionManager::handleVersionCheckResult (const Result& result)
{
    checksInFlight = juce::jmax (0, checksInFlight - 1);

    if (! result.succeeded)
    {
        // A check that failed says nothing about the version: never "up to date", and a silent
        // check keeps quiet.
        if (result.manual && onError)
            onError (result.errorText.isNotEmpty() ? result.errorText
                                                   : LocaleManager::getInstance().getText ("version_check_invalid_response"));
        return;
    }

    if (VersionCheckService::isNewerVersion (VersionCheckService::getCurrentVersion(), result.info.currentVersion))
    {
        // Runs whether or not a dialog can be shown afterwards.
        if (onUpdateAvailable)
            onUpdateAvailable (result.info);
        // The safe pointer is read after the callback, so a parent deleted during it shows up here
        // as null.
        if (canShowOver (result.parent.getComponent()))
        {
            // showUpdateDialog works on parentComponent, which a later check may have changed, so
            // this check's own parent is put back first.
            parentComponent = result.parent.getComponent();
            showUpdateDialog (result.info, result.manual);
        }
        return;
    }

    if (onNoUpdate)
        onNoUpdate();
    if (result.manual && canShowOver (result.parent.getComponent()))
    {
        parentComponent = result.parent.getComponent();
        showNoUpdateDialog();
    }
}

void VersionManager::showUpdateDialog (const VersionCheckService::VersionInfo& info, bool expandNotes)
{
    // Tested here as well, because the method is public and can be called without a check before
    // it.
    auto* parent = parentComponent.getComponent();
    if (! canShowOver (parent))
        return;

    activeDialog.reset();
    upToDateCard.reset();

    auto dialog = std::make_unique<UpdateDialog> (info, expandNotes);
    // The area is passed twice: its value for the first placement, and the function itself so the
    // dialog can ask again.
    if (getDialogArea)
        dialog->setPlacementArea (getDialogArea(), getDialogArea);

    parent->addAndMakeVisible (*dialog);
    dialog->positionInParent();
    dialog->scheduleBackgroundCapture();
    dialog->setAlwaysOnTop (true);
    dialog->toFront (true);

    // Bound to this dialog: a close posted by a dialog that was replaced meanwhile must not
    // take its successor along.
    juce::WeakReference<VersionManager> weakSelf (this);
    auto close = [weakSelf, which = juce::Component::SafePointer<UpdateDialog> (dialog.get())]
    {
        if (auto* manager = weakSelf.get())
            manager->closeUpdateDialog (which.getComponent());
    };
    dialog->onClose = close;
    dialog->onDismiss = close;
    // From here on closeUpdateDialog recognises the dialog; until then the local pointer owns it.
    activeDialog = std::move (dialog);
}

void VersionManager::showNoUpdateDialog()
{
    auto* parent = parentComponent.getComponent();
    if (! canShowOver (parent))
        return;

    activeDialog.reset();
    upToDateCard.reset();

    auto card = std::make_unique<NoUpdateDialog> (VersionCheckService::getCurrentVersion());
    parent->addAndMakeVisible (*card);
    // At most 380 × 200, with 16 pixels free on each side in a smaller parent: one 400 wide gives
    // a card 368 wide.
    card->setSize (juce::jmin (parent->getWidth() - 32, 380), juce::jmin (parent->getHeight() - 32, 200));
    card->setCentrePosition (parent->getWidth() / 2, parent->getHeight() / 2);
    card->toFront (true);

    juce::WeakReference<VersionManager> weakSelf (this);
    card->onClose = [weakSelf, which = juce::Component::SafePointer<NoUpdateDialog> (card.get())]
    {
        if (auto* manager = weakSelf.get())
            manager->closeNoUpdateDialog (which.getComponent());
    };
    upToDateCard = std::move (card);
}

// The pointer is null when the dialog that asked has already gone, and differs from activeDialog
// when it was replaced; neither case closes anything.
void VersionManager::closeUpdateDialog (UpdateDialog* which)
{
    if (which != nullptr && activeDialog.get() == which)
        activeDialog.reset();
}

void VersionManager::closeNoUpdateDialog (NoUpdateDialog* which)
{
    if (which != nullptr && upToDateCard.get() == which)
        upToDateCard.reset();
}
