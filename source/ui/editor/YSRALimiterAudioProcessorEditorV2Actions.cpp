/*
 * Fills editorActions with callables that forward to the editor's own methods, so that other
 * components can drive it without holding a plain pointer to it. Three bind overloads cover
 * commands, on/off switches and state queries, and the compiler picks one from the signature of
 * the method passed in. The drawer code assigns some of these callables to its panels when they
 * are built, so makeEditorActions has to run before those drawers are first opened.
 */
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

namespace
{
using Editor = YSRALimiterAudioProcessorEditorV2;
using SafeEditor = juce::Component::SafePointer<Editor>;

// Each action holds a weak reference to the editor and does nothing once it has gone.
EditorActions::Action bind (const SafeEditor& safe, void (Editor::*operation)())
{
    // The SafePointer is captured by value, so the callable has its own copy and can still be
    // called after the editor has been deleted.
    return [safe, operation]
    {
        if (auto* editor = safe.getComponent())
            (editor->*operation)();
    };
}

EditorActions::Switch bind (const SafeEditor& safe, void (Editor::*operation) (bool))
{
    return [safe, operation] (bool on)
    {
        if (auto* editor = safe.getComponent())
            (editor->*operation) (on);
    };
}

EditorActions::Query bind (const SafeEditor& safe, bool (Editor::*query)() const)
{
    return [safe, query]
    {
        // With the editor gone the answer is false, so a query such as isColorPanelOpen reports a
        // closed panel.
        auto* editor = safe.getComponent();
        return editor != nullptr && (editor->*query)();
    };
}
} // namespace

void YSRALimiterAudioProcessorEditorV2::makeEditorActions()
{
    auto& a = editorActions;
    // weakSelf must already point at the editor here: bind copies it, and a copy taken while it is
    // empty would never reach the editor.
    const auto& s = weakSelf;

    a.setGraphPanelVisible = bind (s, &Editor::setGraphPanelVisible);
    a.setLimiterColumnOpen = bind (s, &Editor::setLimiterColumnOpen);
    a.setDrivePanelOpen = bind (s, &Editor::setDrivePanelOpen);
    a.setTestColumnOpen = bind (s, &Editor::setTestColumnOpen);
    a.setHelpPanelOpen = bind (s, &Editor::setHelpPanelOpen);
    a.setMeterPanelVisible = bind (s, &Editor::setMeterPanelVisible);
    a.setRightColumnOpen = bind (s, &Editor::setRightColumnOpen);
    a.setInputRouteOpen = bind (s, &Editor::setInputRouteOpen);
    a.setGraphInspectorPanelVisible = bind (s, &Editor::setGraphInspectorPanelVisible);
    a.showInputRoute = bind (s, &Editor::showInputRoute);
    a.toggleMeterLayout = bind (s, &Editor::toggleMeterLayout);

    // Adding an int parameter to hideColorPanelPopup, for example, would leave no bind overload
    // that accepts it, even if the parameter had a default value.
    a.showColorPanelPopup = bind (s, &Editor::showColorPanelPopup);
    a.hideColorPanelPopup = bind (s, &Editor::hideColorPanelPopup);
    a.toggleColorPanelPopup = bind (s, &Editor::toggleColorPanelPopup);
    a.openAudioSettingsDrawer = bind (s, &Editor::openAudioSettingsDrawer);
    a.hideAudioSettingsDrawer = bind (s, &Editor::hideAudioSettingsDrawer);
    a.toggleAudioSettingsDrawer = bind (s, &Editor::toggleAudioSettingsDrawer);
    a.openSettingsGeneralDrawer = bind (s, &Editor::openSettingsGeneralDrawer);
    a.hideSettingsGeneralDrawer = bind (s, &Editor::hideSettingsGeneralDrawer);
    a.toggleSettingsGeneralDrawer = bind (s, &Editor::toggleSettingsGeneralDrawer);
    a.openOptimizationDataDrawer = bind (s, &Editor::openOptimizationDataDrawer);
    a.hideOptimizationDataDrawer = bind (s, &Editor::hideOptimizationDataDrawer);
    a.toggleOptimizationDataDrawer = bind (s, &Editor::toggleOptimizationDataDrawer);
    a.showAccountPanelPopup = bind (s, &Editor::showAccountPanelPopup);
    a.hideAccountPanelPopup = bind (s, &Editor::hideAccountPanelPopup);
    a.toggleAccountPanelPopup = bind (s, &Editor::toggleAccountPanelPopup);
    a.isColorPanelOpen = bind (s, &Editor::isColorPanelOpen);
    a.isAudioSettingsDrawerOpen = bind (s, &Editor::isAudioSettingsDrawerOpen);
    a.isSettingsGeneralDrawerOpen = bind (s, &Editor::isSettingsGeneralDrawerOpen);
    a.isOptimizationDataDrawerOpen = bind (s, &Editor::isOptimizationDataDrawerOpen);
    a.isAccountPanelOpen = bind (s, &Editor::isAccountPanelOpen);

    a.showPresetLibrary = bind (s, &Editor::showPresetLibrary);
    a.togglePresetLibrary = bind (s, &Editor::togglePresetLibrary);
}
