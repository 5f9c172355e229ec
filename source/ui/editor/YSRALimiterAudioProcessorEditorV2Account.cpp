/*
 * Shows the account drawer, fills it from the current sign-in session and handles the actions it
 * sends back. The session comes from the landing overlay of the surrounding MasterEditor when
 * there is one, otherwise from stored token data. The drawer and its panel are built on first use
 * and reused, with fresh values written before each showing. A signed-in session is then checked
 * asynchronously, and a rejected token signs the user out and empties the open panel. Callbacks
 * that may run later hold a weak reference to the editor.
 */
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include "account/TokenDataFile.h"
#include "ui/account/AccountPanelComponent.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/settings/VersionManager.h"
#include "ui/signin/AuthLandingOverlay.h"

#include <cmath>

namespace
{
constexpr int logInStage = 3;

// Searches upwards through the component tree and gives nullptr when the editor is hosted
// elsewhere, so callers test the result.
MasterEditor* findHostEditor (const juce::Component& editor)
{
    return editor.findParentComponentOfClass<MasterEditor>();
}
} // namespace

void YSRALimiterAudioProcessorEditorV2::showAccountPanelPopup()
{
    if (postedToMessageThread ([] (auto& e)
            { e.showAccountPanelPopup(); }))
        return;

    closeOverlaysForAccountPopup();
    showConsolidatedAccountPopup();
}

void YSRALimiterAudioProcessorEditorV2::showConsolidatedAccountPopup()
{
    // A posted call may run after the editor has been taken out of its parent; nothing is built or
    // shown then.
    if (getParentComponent() == nullptr)
        return;

    if (accountPanelHost == nullptr)
    {
        accountPanelHost = std::make_unique<RightSlidePanelHost>();
        accountPanelHost->topInset = 40;
        accountPanelHost->panelWidth = 420;
        accountPanelHost->onFullyShown = [safe = weakSelf]
        {
            if (auto* e = safe.getComponent())
                e->restoreOverlayOrder();
        };
        accountPanelHost->onFullyHidden = accountPanelHost->onFullyShown;

        auto panel = std::make_unique<AccountPanelComponent> (&apvts);
        panel->useSectionCards = true;
        panel->resized();

        // Each action does nothing once the editor has gone or has no parent.
        const auto action = [safe = weakSelf] (void (YSRALimiterAudioProcessorEditorV2::*operation)())
        {
            return [safe, operation]
            {
                if (auto* e = safe.getComponent(); e != nullptr && e->getParentComponent() != nullptr)
                    (e->*operation)();
            };
        };
        panel->onClose = action (&YSRALimiterAudioProcessorEditorV2::hideAccountPanelPopup);
        panel->onLogout = action (&YSRALimiterAudioProcessorEditorV2::handleAccountSignOut);
        panel->onSignIn = action (&YSRALimiterAudioProcessorEditorV2::handleAccountSignIn);
        panel->onCheckForUpdates = action (&YSRALimiterAudioProcessorEditorV2::handleAccountCheckForUpdates);

        if (targetRegistry != nullptr)
            panel->registerDemoTargets (*targetRegistry);

        // accountPanel is set before the move, since panel is empty afterwards. From then on the
        // host owns the component.
        accountPanel = panel.get();
        accountPanelHost->setContent (std::move (panel));
        addChildComponent (*accountPanelHost);
    }

    auto* host = findHostEditor (*this);
    auto* overlay = host != nullptr ? host->getLandingOverlay() : nullptr;

    closeOverlaysForAccountPopup();

    // The session is read again on each showing, because the panel outlives a closing and would
    // otherwise display the previous values.
    const auto data = collectAccountPopupData();
    accountPanel->accountFullName = data.userFullName;
    accountPanel->updateStatusTexts();
    accountPanel->accountEmail = data.userEmailAddress;
    accountPanel->updateStatusTexts();
    accountPanel->loggedIn = data.signedIn;
    accountPanel->updateStatusTexts();
    accountPanel->repaint();

    accountPanelHost->updateBoundsInParent();
    accountPanelHost->show();
    restoreOverlayOrder();

    // The result goes through callAsync, so handleTokenCheck touches components on the message
    // thread whichever thread reports it. The weak reference is tested there, as the editor may
    // have been deleted meanwhile. Without an overlay no check is made.
    if (data.signedIn && overlay != nullptr)
    {
        // Only a refusal by the service signs out: no connection leaves the session alone.
        overlay->validateTokenAsync ([safe = weakSelf] (LoginUtilities::TokenCheck check)
            { juce::MessageManager::callAsync ([safe, check]
                  {
                        if (auto* e = safe.getComponent())
                            e->handleTokenCheck (check == LoginUtilities::TokenCheck::rejected); }); });
    }
}

void YSRALimiterAudioProcessorEditorV2::closeOverlaysForAccountPopup()
{
    hideColorPanelPopup();
    hideAudioSettingsDrawer();
    hideOptimizationDataDrawer();
    hideSettingsGeneralDrawer();
    closeLibraryIfOpen();
}

void YSRALimiterAudioProcessorEditorV2::handleTokenCheck (bool tokenRejected)
{
    // The check finishes some time after the drawer was shown, so a rejection is acted on only if
    // the drawer is still open.
    if (! tokenRejected || accountPanel == nullptr || ! isAccountPanelOpen())
        return;

    if (auto* host = findHostEditor (*this))
        host->signOut();

    accountPanel->setLoggedIn (false);
    accountPanel->accountFullName.clear();
    accountPanel->updateStatusTexts();
    accountPanel->accountEmail.clear();
    accountPanel->updateStatusTexts();
}

void YSRALimiterAudioProcessorEditorV2::handleAccountSignOut()
{
    // The session ends first, then the panel is emptied, since it has its own name and address
    // fields. Without a MasterEditor just the panel changes.
    if (auto* host = findHostEditor (*this))
        host->signOut();

    if (accountPanel == nullptr)
        return;

    accountPanel->loggedIn = false;
    accountPanel->updateStatusTexts();
    accountPanel->repaint();
    accountPanel->accountFullName.clear();
    accountPanel->updateStatusTexts();
    accountPanel->accountEmail.clear();
    accountPanel->updateStatusTexts();
    accountPanel->repaint();
}

void YSRALimiterAudioProcessorEditorV2::handleAccountSignIn()
{
    // The drawer is told to close first, so it is not left open when the landing overlay appears.
    hideAccountPanelPopup();
    if (auto* host = findHostEditor (*this))
        host->showLandingOverlay (logInStage);
}

void YSRALimiterAudioProcessorEditorV2::handleAccountCheckForUpdates()
{
    if (versionManager == nullptr)
        return;

    versionManager->checkForUpdatesNow (this);
}

void YSRALimiterAudioProcessorEditorV2::showVersionCheckError (const juce::String& message)
{
    // The dialog is held in versionCheckError until its callback resets it; a further error
    // replaces the one held.
    versionCheckError = CustomErrorDialog::show (*this, LocaleManager::getInstance().getText ("update_title"), message,
        [safe = weakSelf]
        {
            if (auto* editor = safe.getComponent())
                editor->versionCheckError.reset();
        });
}

YSRALimiterAudioProcessorEditorV2::AccountPopupData YSRALimiterAudioProcessorEditorV2::collectAccountPopupData() const
{
    AccountPopupData data;

    if (auto* host = findHostEditor (*this))
    {
        if (auto* overlay = host->getLandingOverlay())
        {
            // An existing overlay settles the answer even when its session is empty: a missing or
            // expired token gives signedIn as false, and the stored data is not consulted.
            const auto& session = overlay->getSession();
            data.userFullName = session.userFullName;
            data.userEmailAddress = session.userEmailAddress;
            data.signedIn = session.token.isNotEmpty() && ! session.isTokenExpired();
            return data;
        }
    }

    const auto stored = readTokenDataObject();
    if (! stored.has_value())
        return data;

    // A field that is not a string reads as empty text, so a token of another type counts as
    // signed out.
    const auto text = [&stored] (const char* name)
    {
        const auto& value = (*stored)[name];
        return value.isString() ? value.toString() : juce::String();
    };

    data.userFullName = text ("userFullName");
    data.userEmailAddress = text ("userEmailAddress");
    const auto& expiry = (*stored)["expirationTime"];
    // An expiry that is not a number becomes 0.0, which the test below rejects. Times are
    // milliseconds since 1970: with the clock at 5000, a stored 5000 still counts as signed in and
    // 4999 does not.
    const auto expiresMs = expiry.isInt() || expiry.isInt64() || expiry.isDouble() ? (double) expiry : 0.0;
    data.signedIn = text ("token").isNotEmpty() && std::isfinite (expiresMs) && expiresMs > 0.0
                    && expiresMs >= (double) juce::Time::currentTimeMillis();
    return data;
}
