#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include "ui/bars/TopBarPanel.h"
#include "ui/navigation/LibraryPanel.h"

namespace
{
// The page id of the preset browser, the program's preset folder name.
const juce::String presetPageId { "presets" };
} // namespace

// The library with its hooks; the preset browser becomes its first page ("presets", titled by
// "presetpanel_title") when it exists.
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
        if (auto* e = safe.getComponent(); e != nullptr && e->topBar != nullptr && e->topBar->isVisible())
            e->topBar->toFront (false);
    };

    if (topBar != nullptr)
        topBar->onPresetButtonClicked = editorActions.togglePresetLibrary;
}

void YSRALimiterAudioProcessorEditorV2::togglePresetLibrary()
{
    if (libraryPanel == nullptr)
        return;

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
