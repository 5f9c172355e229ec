/*
 * Opens, closes and toggles the drawers on the right of the editor, whose hosts are built on first
 * use and then kept. An open method hides competing drawers, then passes its host to
 * prepareDrawer, which builds it if needed, places it and shows it. A panel's close request
 * returns through editorActions to the matching hide method. The host's shown and hidden callbacks
 * refresh the overlay order and, for some drawers, button or navigation state. The account drawer
 * is built and shown elsewhere, but is hidden and toggled here.
 */
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include "standalone/AudioSettingsDrawerPanel.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/meters/OptimizationPanel.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/navigation/OptimizationDataPanel.h"
#include "ui/settings/SettingsGeneralPanel.h"
#include "ui/theme/ColorPanel.h"

namespace
{
// The account drawer sets the same inset of 40 and width of 420 itself when it is built, so a
// change to these constants has to be repeated there to keep the drawers aligned.
constexpr int drawerTopInset = 40;
constexpr int drawerWidth = 420;
} // namespace

// A drawer that has not been built yet counts as closed, so a null host is a normal argument.
bool YSRALimiterAudioProcessorEditorV2::isDrawerOpen (const RightSlidePanelHost* host)
{
    return host != nullptr && host->isOpen();
}

// Accepting a null host lets an open method hide its competitors without knowing which of them
// have been built.
void YSRALimiterAudioProcessorEditorV2::hideDrawer (RightSlidePanelHost* host)
{
    if (host != nullptr)
        host->hide();
}

void YSRALimiterAudioProcessorEditorV2::closeLibraryIfOpen()
{
    if (libraryPanel != nullptr && libraryPanel->isOpen())
        libraryPanel->hide();
}

// First use: the host with its callbacks and content, added hidden. Every time: placed just
// beyond the right edge (at its current progress) and shown.
RightSlidePanelHost* YSRALimiterAudioProcessorEditorV2::prepareDrawer (std::unique_ptr<RightSlidePanelHost>& host,
    const std::function<std::unique_ptr<juce::Component>()>& makeContent, const std::function<void (RightSlidePanelHost&)>& installHostCallbacks)
{
    // The library is closed on each call, so callers need not add it to their own lists of drawers
    // to hide.
    closeLibraryIfOpen();

    if (host == nullptr)
    {
        host = std::make_unique<RightSlidePanelHost>();
        host->topInset = drawerTopInset;
        host->panelWidth = drawerWidth;
        // The callbacks go in before the host is shown, so that the first opening already reports
        // its end.
        if (installHostCallbacks)
            installHostCallbacks (*host);
        // makeContent runs once per host, inside this call, and the host takes ownership of the
        // result. Whatever has to be renewed on later openings must be set outside it.
        host->setContent (makeContent());
        addChildComponent (*host);
    }

    // The bounds are renewed on each opening, since the editor may have changed size while the
    // drawer was hidden.
    host->updateBoundsInParent();
    host->show();
    restoreOverlayOrder();
    // A null result means that the host has no content, and tells the caller to skip preparing its
    // panel. The host itself has been shown by then.
    return host->getContent() != nullptr ? host.get() : nullptr;
}

void YSRALimiterAudioProcessorEditorV2::restoreOverlayOrder()
{
    refreshOverlayPlacement (false);
}

//==============================================================================
void YSRALimiterAudioProcessorEditorV2::showColorPanelPopup()
{
    // When postedToMessageThread takes the call over, this run stops and the lambda calls the
    // method again later. The test comes first so that no component is touched before the
    // hand-over.
    if (postedToMessageThread ([] (auto& e)
            { e.showColorPanelPopup(); }))
        return;

    hideAccountPanelPopup();
    hideAudioSettingsDrawer();
    hideOptimizationDataDrawer();
    hideSettingsGeneralDrawer();

    // A height of 699 gives the compact layout and 700 the full one. An existing panel is updated
    // here, because the content lambda below, which sets the same value, runs on the first opening
    // only.
    const auto compact = getHeight() < 700;
    if (colorPanel != nullptr)
        colorPanel->setCompactLayout (compact);

    prepareDrawer (
        colorPanelHost,
        [this, compact]
        {
            auto panel = std::make_unique<ColorPanel> (apvts);
            panel->hostedInDrawer = true;
            panel->setCompactLayout (compact);
            panel->repaint();
            // The close request is assigned when the panel is built, so refilling editorActions
            // later does not reach this panel.
            panel->onCloseRequested = editorActions.hideColorPanelPopup;
            // The pointer is stored before the move, which hands the panel over and leaves the
            // local one empty.
            colorPanel = panel.get();
            return std::unique_ptr<juce::Component> (std::move (panel));
        },
        [this] (RightSlidePanelHost& host)
        {
            // The host keeps this callback and runs it later, so it holds a weak reference. The
            // enclosing lambda can use this, because prepareDrawer calls it at once.
            host.onFullyShown = [safe = weakSelf]
            {
                if (auto* e = safe.getComponent())
                    e->restoreOverlayOrder();
            };
            host.onFullyHidden = host.onFullyShown;
        });
}

void YSRALimiterAudioProcessorEditorV2::hideColorPanelPopup()
{
    if (postedToMessageThread ([] (auto& e)
            { e.hideColorPanelPopup(); }))
        return;

    hideDrawer (colorPanelHost.get());
}

void YSRALimiterAudioProcessorEditorV2::toggleColorPanelPopup()
{
    if (postedToMessageThread ([] (auto& e)
            { e.toggleColorPanelPopup(); }))
        return;

    // The open state is read after the hand-over, so a posted toggle acts on the state at the time
    // it runs, not at the time it was requested.
    if (isColorPanelOpen())
        hideColorPanelPopup();
    else
        showColorPanelPopup();
}

bool YSRALimiterAudioProcessorEditorV2::isColorPanelOpen() const
{
    return isDrawerOpen (colorPanelHost.get());
}

//==============================================================================
void YSRALimiterAudioProcessorEditorV2::openAudioSettingsDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.openAudioSettingsDrawer(); }))
        return;

    hideAccountPanelPopup();
    hideColorPanelPopup();
    hideOptimizationDataDrawer();
    hideSettingsGeneralDrawer();

    // The button changes at the start of the opening and is set again when the host reports itself
    // fully shown.
    if (topBar != nullptr)
        topBar->setAudioSettingsButtonToggled (true);

    const auto* host = prepareDrawer (
        audioSettingsHost,
        [this]
        {
            auto panel = std::make_unique<AudioSettingsDrawerPanel> (apvts);
            panel->onCloseRequested = editorActions.hideAudioSettingsDrawer;
            audioSettingsPanel = panel.get();
            return std::unique_ptr<juce::Component> (std::move (panel));
        },
        [this] (RightSlidePanelHost& h)
        {
            h.onFullyShown = [safe = weakSelf]
            {
                if (auto* e = safe.getComponent())
                {
                    if (e->topBar != nullptr)
                        e->topBar->setAudioSettingsButtonToggled (true);
                    e->restoreOverlayOrder();
                }
            };
            // Covers a host that closes without hideAudioSettingsDrawer. After a close through
            // that method, prepareToHide and the button update run a second time here.
            h.onFullyHidden = [safe = weakSelf]
            {
                if (auto* e = safe.getComponent())
                {
                    if (e->audioSettingsPanel != nullptr)
                        e->audioSettingsPanel->prepareToHide();
                    if (e->topBar != nullptr)
                        e->topBar->setAudioSettingsButtonToggled (false);
                    e->restoreOverlayOrder();
                }
            };
        });

    // prepareToShow runs on each opening, after the panel has been built, placed and shown. It
    // cannot go into the content lambda, which runs just once.
    if (host != nullptr && audioSettingsPanel != nullptr)
        audioSettingsPanel->prepareToShow();
}

void YSRALimiterAudioProcessorEditorV2::hideAudioSettingsDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.hideAudioSettingsDrawer(); }))
        return;

    // This also runs when another drawer opens while this one is already closed, so prepareToHide
    // has to cope with repeated calls and a panel that is not showing.
    if (audioSettingsPanel != nullptr)
        audioSettingsPanel->prepareToHide();
    if (topBar != nullptr)
        topBar->setAudioSettingsButtonToggled (false);
    hideDrawer (audioSettingsHost.get());
}

void YSRALimiterAudioProcessorEditorV2::toggleAudioSettingsDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.toggleAudioSettingsDrawer(); }))
        return;

    if (isAudioSettingsDrawerOpen())
        hideAudioSettingsDrawer();
    else
        openAudioSettingsDrawer();
}

bool YSRALimiterAudioProcessorEditorV2::isAudioSettingsDrawerOpen() const
{
    return isDrawerOpen (audioSettingsHost.get());
}

//==============================================================================
// The general settings drawer leaves the optimisation data drawer open: the latter is raised
// last and stays above it.
void YSRALimiterAudioProcessorEditorV2::openSettingsGeneralDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.openSettingsGeneralDrawer(); }))
        return;

    // optimizationDataHost is left out of this list on purpose, whereas openOptimizationDataDrawer
    // does close the general settings drawer. Adding it here would end their being open together.
    hideAccountPanelPopup();
    hideColorPanelPopup();
    hideAudioSettingsDrawer();

    prepareDrawer (
        settingsGeneralHost,
        [this]
        {
            auto panel = std::make_unique<SettingsGeneralPanel> (apvts);
            panel->onCloseRequested = editorActions.hideSettingsGeneralDrawer;
            settingsGeneralPanel = panel.get();
            return std::unique_ptr<juce::Component> (std::move (panel));
        },
        [this] (RightSlidePanelHost& host)
        {
            host.onFullyShown = [safe = weakSelf]
            {
                if (auto* e = safe.getComponent())
                    e->restoreOverlayOrder();
            };
            host.onFullyHidden = host.onFullyShown;
        });
}

void YSRALimiterAudioProcessorEditorV2::hideSettingsGeneralDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.hideSettingsGeneralDrawer(); }))
        return;

    hideDrawer (settingsGeneralHost.get());
}

void YSRALimiterAudioProcessorEditorV2::toggleSettingsGeneralDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.toggleSettingsGeneralDrawer(); }))
        return;

    if (isSettingsGeneralDrawerOpen())
        hideSettingsGeneralDrawer();
    else
        openSettingsGeneralDrawer();
}

bool YSRALimiterAudioProcessorEditorV2::isSettingsGeneralDrawerOpen() const
{
    return isDrawerOpen (settingsGeneralHost.get());
}

//==============================================================================
void YSRALimiterAudioProcessorEditorV2::openOptimizationDataDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.openOptimizationDataDrawer(); }))
        return;

    hideAccountPanelPopup();
    hideColorPanelPopup();
    hideAudioSettingsDrawer();
    hideSettingsGeneralDrawer();

    // The drawer replaces optimizationPanel: the flag is cleared and the panel hidden before
    // resized, so that the layout pass already works with the new state.
    optimisationPanelShown = false;
    if (optimizationPanel != nullptr)
        optimizationPanel->setVisible (false);
    resized();
    // The navigation state is switched on before the drawer exists, so the failure branch at the
    // end has to switch it off again.
    setOptimizationNavState (true);

    const auto* host = prepareDrawer (
        optimizationDataHost,
        [this]
        {
            auto panel = std::make_unique<OptimizationDataPanel> (apvts, audioProcessor);
            panel->onCloseRequested = editorActions.hideOptimizationDataDrawer;
            optimizationDataPanel = panel.get();
            return std::unique_ptr<juce::Component> (std::move (panel));
        },
        [this] (RightSlidePanelHost& h)
        {
            h.onFullyShown = [safe = weakSelf]
            {
                if (auto* e = safe.getComponent())
                {
                    e->setOptimizationNavState (true);
                    e->restoreOverlayOrder();
                }
            };
            // Switches the navigation state off even when the host closes without
            // hideOptimizationDataDrawer.
            h.onFullyHidden = [safe = weakSelf]
            {
                if (auto* e = safe.getComponent())
                {
                    e->setOptimizationNavState (false);
                    e->restoreOverlayOrder();
                }
            };
        });

    // With no content there is nothing to prepare, so the navigation state set above is taken
    // back.
    if (host == nullptr || optimizationDataPanel == nullptr)
    {
        setOptimizationNavState (false);
        return;
    }

    optimizationDataPanel->prepareToShow();
}

void YSRALimiterAudioProcessorEditorV2::hideOptimizationDataDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.hideOptimizationDataDrawer(); }))
        return;

    // The state goes off as soon as closing starts; the hidden callback repeats this once the host
    // reports itself fully hidden.
    setOptimizationNavState (false);
    hideDrawer (optimizationDataHost.get());
}

void YSRALimiterAudioProcessorEditorV2::toggleOptimizationDataDrawer()
{
    if (postedToMessageThread ([] (auto& e)
            { e.toggleOptimizationDataDrawer(); }))
        return;

    if (isOptimizationDataDrawerOpen())
        hideOptimizationDataDrawer();
    else
        openOptimizationDataDrawer();
}

bool YSRALimiterAudioProcessorEditorV2::isOptimizationDataDrawerOpen() const
{
    return isDrawerOpen (optimizationDataHost.get());
}

//==============================================================================
void YSRALimiterAudioProcessorEditorV2::hideAccountPanelPopup()
{
    if (postedToMessageThread ([] (auto& e)
            { e.hideAccountPanelPopup(); }))
        return;

    // The host is null until showConsolidatedAccountPopup has built it, and hiding does nothing
    // until then.
    hideDrawer (accountPanelHost.get());
}

void YSRALimiterAudioProcessorEditorV2::toggleAccountPanelPopup()
{
    if (postedToMessageThread ([] (auto& e)
            { e.toggleAccountPanelPopup(); }))
        return;

    // Opening goes through showAccountPanelPopup rather than straight to the host, so that the
    // other overlays are closed and the session values read again.
    if (isAccountPanelOpen())
        hideAccountPanelPopup();
    else
        showAccountPanelPopup();
}

bool YSRALimiterAudioProcessorEditorV2::isAccountPanelOpen() const
{
    return isDrawerOpen (accountPanelHost.get());
}
