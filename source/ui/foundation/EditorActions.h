#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The operations of the full editor that its panels may ask for: the navigation of its
    regions and routes, its drawers and its library.

    The editor fills every member; each call holds a weak reference to the editor and does
    nothing once it has gone, so a panel may keep a copy. A member a panel finds empty does
    nothing through call() and answer(). Panels never include the editor's header: they get a
    copy at construction or find the set of the editor above them (EditorActionsHolder).
    Message thread, unless a member's editor operation says it posts itself.
*/
struct EditorActions
{
    using Action = std::function<void()>;
    using Switch = std::function<void (bool)>;
    using Query = std::function<bool()>;

    // Routes and regions (the navigation rail, the control panel, the meter panels).
    Switch setGraphPanelVisible, setLimiterColumnOpen, setDrivePanelOpen, setTestColumnOpen, setHelpPanelOpen,
        setMeterPanelVisible, setRightColumnOpen, setInputRouteOpen, setGraphInspectorPanelVisible;
    Action showInputRoute, toggleMeterLayout;

    // Right-hand drawers and the account popup (the bottom menu, the top bar).
    Action showColorPanelPopup, hideColorPanelPopup, toggleColorPanelPopup;
    Action openAudioSettingsDrawer, hideAudioSettingsDrawer, toggleAudioSettingsDrawer;
    Action openSettingsGeneralDrawer, hideSettingsGeneralDrawer, toggleSettingsGeneralDrawer;
    Action openOptimizationDataDrawer, hideOptimizationDataDrawer, toggleOptimizationDataDrawer;
    Action showAccountPanelPopup, hideAccountPanelPopup, toggleAccountPanelPopup;
    Query isColorPanelOpen, isAudioSettingsDrawerOpen, isSettingsGeneralDrawerOpen, isOptimizationDataDrawerOpen,
        isAccountPanelOpen;

    // The library drawer (the top bar's preset button).
    Action showPresetLibrary, togglePresetLibrary;

    static void call (const Action& action)
    {
        if (action)
            action();
    }

    static void call (const Switch& action, bool on)
    {
        if (action)
            action (on);
    }

    /** The query's answer; false when it is empty. */
    static bool answer (const Query& query) { return query ? query() : false; }
};

/** Mixed into the full editor: the editor's actions, for panels deep in its tree (a menu popup
    added to the editor, a control inside a column) that were not handed a copy. */
class EditorActionsHolder
{
public:
    virtual ~EditorActionsHolder() = default;

    const EditorActions& getEditorActions() const noexcept { return editorActions; }

    /** The actions of the nearest holder among the component's parents; an empty set when
        there is none (the component is not inside an editor). Message thread. */
    static const EditorActions& findFor (const juce::Component* component);

protected:
    EditorActions editorActions;
};
