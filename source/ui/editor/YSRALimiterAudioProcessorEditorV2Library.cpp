/*
 * Builds the sliding library with its preset page, and opens, closes or switches it.
 * createLibraryPanel() links library, page and top bar through callbacks that hold weak pointers,
 * so a call that comes after its target is gone does nothing. The show and toggle methods end with
 * restoreOverlayOrder(), because opening or hiding the library disturbs the stacking.
 */
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include "ui/bars/TopBarPanel.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/presets/PresetPanel.h"

namespace
{
// The page id of the preset browser, the program's preset folder name.
const juce::String presetPageId { "presets" };
} // namespace

// The library with its hooks and its preset page ("presets", titled by "presetpanel_title").
void YSRALimiterAudioProcessorEditorV2::createLibraryPanel()
{
    libraryPanel = std::make_unique<LibraryPanel>();
    libraryPanel->topInset = 40;

    libraryPanel->onOpened = [safe = weakSelf]
    {
        if (auto* e = safe.getComponent())
            e->restoreOverlayOrder();
    };
    libraryPanel->onClosed = libraryPanel->onOpened;
    libraryPanel->onSlideStep = [safe = weakSelf]
    {
        // Lifting the top bar at each step lets the library slide beneath it.
        if (auto* e = safe.getComponent(); e != nullptr && e->topBar != nullptr && e->topBar->isVisible())
            e->topBar->toFront (false);
    };

    auto page = std::make_unique<PresetPanel> (apvts, audioProcessor);
    page->resetToHidden();
    page->onCloseRequested = [safe = weakSelf]
    {
        if (auto* e = safe.getComponent(); e != nullptr && e->libraryPanel != nullptr)
            e->libraryPanel->hide();
    };

    // Taken while page still owns the object, as the std::move below leaves page null.
    const juce::Component::SafePointer<PresetPanel> weakPage (page.get());
    LibraryPanel::PageHooks hooks;
    hooks.onShow = [weakPage]
    {
        if (auto* p = weakPage.getComponent())
            p->showAnimated();
    };
    hooks.onHide = [weakPage]
    {
        if (auto* p = weakPage.getComponent())
            p->hideAnimated();
    };
    presetPanel = dynamic_cast<PresetPanel*> (libraryPanel->addPage (presetPageId, "presetpanel_title", std::move (page), std::move (hooks)));

    if (topBar != nullptr)
    {
        topBar->presetPage = presetPanel;
        topBar->libraryPanel = libraryPanel.get();
        topBar->onPresetButtonClicked = editorActions.togglePresetLibrary;
    }
}

void YSRALimiterAudioProcessorEditorV2::togglePresetLibrary()
{
    if (libraryPanel == nullptr)
        return;

    // Hides only when presets are on view; a library open on another page stays open and switches
    // to them.
    if (libraryPanel->isOpen() && libraryPanel->getCurrentPageId() == presetPageId)
    {
        libraryPanel->hide();
        restoreOverlayOrder();
        return;
    }

    showPresetLibrary();
}

void YSRALimiterAudioProcessorEditorV2::showPresetLibrary()
{
    if (libraryPanel == nullptr)
        return;

    libraryPanel->showPageById (presetPageId);

    // Popups and drawers are closed only when the library is about to open; a mere page switch
    // leaves them alone.
    if (! libraryPanel->isOpen())
    {
        hideAccountPanelPopup();
        hideColorPanelPopup();
        hideAudioSettingsDrawer();
        hideOptimizationDataDrawer();
        hideSettingsGeneralDrawer();
        libraryPanel->show();
    }

    restoreOverlayOrder();
}
