/*
 * Brings together the owned panels, the flags and widths that say which of them show and how large
 * they are, and the parameters and state tree that outlast the window. Setters for routes and
 * regions work on the flags, and the layout pass places the panels. Column widths are kept as
 * requests, apart from what the window has room for. Drawers sit in hosts of their own, each
 * paired with a raw pointer to its content. Work from other threads comes in as messages that hold
 * a weak pointer to the editor.
 */
#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/editor/EditorSizing.h"
#include "ui/foundation/EditorActions.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"
#include "ui/navigation/NavigationPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// Declaring the panel classes is enough here because they are held by pointer. A unique_ptr needs
// the full type to delete, so the destructor has to be defined where the panels' headers are
// included.
class DynamicBackgroundContainer;
class TopBarPanel;
class BottomBarPanel;
class NavigationMasterPanel;
class NowPlayingStatusPanel;
class MeterContainerWithSliders;
class ReservePanel;
class LimiterSlotPanel;
class WindowButtonPanel;
class OptimizationPanel;
class HelpPanel;
class GraphPanel;
class GraphInspectorPanel;
class ColumnResizeDividerComponent;
class LibraryPanel;
class PresetPanel;
class MeterRowWithSliders;
class WaveformContainer;
class MultibandEditorPanel;
class EventDrivenTooltip;
class RightSlidePanelHost;
class AccountPanelComponent;
class ColorPanel;
class AudioSettingsDrawerPanel;
class SettingsGeneralPanel;
class OptimizationDataPanel;
class VersionManager;
class CustomErrorDialog;
class TargetRegistry;

/** The whole user interface, built once by the host editor over its full area.

    Owns every panel of the window and places them in one pass (top bar, bottom bar, the
    navigation column, a content area with the right column and the main view), switches the
    main routes and optional regions that the navigation parameters mirror, opens the
    right-hand drawers and the library, and keeps its sizes and route in the processor's state
    tree. Panels reach it only through the EditorActions it sets.

    Message thread only; the operations documented as posting accept any thread.
*/
class YSRALimiterAudioProcessorEditorV2 : public juce::AudioProcessorEditor,
                                          public juce::Timer,
                                          public juce::AudioProcessorValueTreeState::Listener,
                                          public LocaleListener,
                                          public EditorActionsHolder
{
public:
    /** The main view's occupant, stored by name in "ui_editor_last_main_route". Only input,
        limiter and graphs are ever made active; the others exist for their stored names. */
    enum class MainRoute
    {
        input = 0,
        hearingCorrection = 1,
        limiter = 2,
        crossfeed = 3,
        correctiveEq = 4,
        macro = 5,
        graphs = 6,
        essentials = 7
    };

    // The text ends up in saved state, so changing a name means routes stored under the old one
    // are no longer recognised by parseRouteName.
    static juce::String routeName (MainRoute route);
    /** Exact, case-sensitive; false for any other text. */
    static bool parseRouteName (const juce::String& name, MainRoute& route);

    /** Relays the tooltip under the mouse to the help panel every 50 ms. */
    class TooltipRelay : public juce::Timer
    {
    public:
        // The relay keeps a reference to the editor, so it must not outlive it; the editor owns it
        // and deletes it in its destructor.
        explicit TooltipRelay (YSRALimiterAudioProcessorEditorV2& owner);
        void timerCallback() override;

        YSRALimiterAudioProcessorEditorV2& owner;
        // Not owned, and null until buildPanels sets it; with null a tick does nothing. The relay
        // has to be deleted before the panel it points to.
        HelpPanel* target = nullptr;
        // The text passed on last, compared at each tick so that the help panel is only touched
        // when the tooltip changes.
        juce::String lastTip;
    };

    // Both arguments are kept as references and have to outlive the editor. By the time it returns
    // the panels exist, the start state is set and the stored route has been applied; only the
    // version checks wait for a later message.
    YSRALimiterAudioProcessorEditorV2 (YSRALimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~YSRALimiterAudioProcessorEditorV2() override;

    //==============================================================================
    // Layout and sizes
    void paint (juce::Graphics&) override;
    // Also runs from the constructor before any panel exists, and is called directly when a region
    // changes while the window's size does not.
    void resized() override;
    // Ticks every 16 ms from early in the constructor until the editor is destroyed, and also
    // picks up a tooltip change that arrived on another thread.
    void timerCallback() override;
    void localeChanged() override;

    void layoutColumns();
    // Answers the width the column gets when this much room is available and, being const, leaves
    // the requested width untouched. A drag starts from this answer, not from the request.
    int rightColumnWidthFor (int availableWidth) const;
    int reserveColumnWidthFor (int availableWidth) const;
    void syncInspectorParameter();
    // The rectangle is passed by reference, so what remains for the rest of the content comes back
    // to the caller in the same variable.
    void layoutBottomStrips (juce::Rectangle<int>& content);
    // The constructor calls this before buildPanels, so it may set plain members but cannot count
    // on any panel being there.
    void restoreLayoutFromState();
    // Called at the end of a drag on either divider.
    void persistColumnWidths();
    /** Writes the column widths and the route again when the state holds others (it was
        replaced while the editor was open). */
    void keepLayoutInState();
    void schedulePersistEditorSize();
    void persistEditorSize();
    static bool isValidEditorSize (int width, int height) { return EditorSizing::isValidEditorSize (width, height); }
    // This and the minimum height become the lower resize limits at the end of the constructor,
    // once the start state has decided which columns are open.
    int computeMinimumWidth() const;
    int computeMinimumHeight() const;
    // Works together with the width recorded by the divider's onDragStart; calling it without that
    // step would use the value of an earlier drag, or 600 if there was none.
    void dragRightColumnDivider (int offset);
    void dragReserveColumnDivider (int offset);
    void hideWindowButtonPanel();
    void refreshOverlayPlacement (bool replace);
    void syncMeterActivity();

    //==============================================================================
    // Routes and regions (posting: setActiveMainRoute, setGraphPanelVisible,
    // setRightColumnOpen, setGraphInspectorPanelVisible, parameterChanged)
    void setActiveMainRoute (MainRoute route);
    // Called off the message thread, a posting setter returns before anything has changed, so a
    // getter read straight afterwards can still give the old state.
    void setGraphPanelVisible (bool shouldBeVisible);
    void setLimiterColumnOpen (bool shouldBeOpen);
    void setDrivePanelOpen (bool shouldBeOpen);
    void setTestColumnOpen (bool shouldBeOpen);
    void setHelpPanelOpen (bool shouldBeOpen);
    void setMeterPanelVisible (bool shouldBeVisible);
    void setRightColumnOpen (bool shouldBeOpen);
    void setGraphInspectorPanelVisible (bool shouldBeVisible);
    void showInputRoute();
    void setInputRouteOpen (bool shouldBeOpen);
    void resetMainViewVisibility();
    void updateMeterAutoHide();
    // Both the meter container and the meter row call this, so it has to work in either direction.
    void toggleMeterLayout();
    void setOptimizationNavState (bool on);
    void persistLastMainRoute();
    // The last step of the constructor. It must follow applyStartState, which resets the main
    // view.
    void applyRestoredRoute();
    // JUCE calls this on whichever thread changed the parameter, which may be the audio thread, so
    // it must not touch components directly there. The constructor also calls it by hand to take
    // over the initial value.
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    //==============================================================================
    // Right-hand drawers (all posting)
    void showColorPanelPopup();
    void hideColorPanelPopup();
    void toggleColorPanelPopup();
    void openAudioSettingsDrawer();
    void hideAudioSettingsDrawer();
    void toggleAudioSettingsDrawer();
    void openSettingsGeneralDrawer();
    void hideSettingsGeneralDrawer();
    void toggleSettingsGeneralDrawer();
    void openOptimizationDataDrawer();
    void hideOptimizationDataDrawer();
    void toggleOptimizationDataDrawer();
    void hideAccountPanelPopup();
    void toggleAccountPanelPopup();
    bool isColorPanelOpen() const;
    bool isAccountPanelOpen() const;
    bool isAudioSettingsDrawerOpen() const;
    bool isSettingsGeneralDrawerOpen() const;
    bool isOptimizationDataDrawerOpen() const;
    void restoreOverlayOrder();

    //==============================================================================
    // Library and account popup
    void createLibraryPanel();
    void showPresetLibrary();
    void togglePresetLibrary();

    /** What the account popup shows. */
    struct AccountPopupData
    {
        // The defaults describe a signed-out user: empty texts and signedIn false.
        juce::String userFullName, userEmailAddress;
        bool signedIn = false;
    };

    /** Posting. Closes the other overlays, then opens the account popup. */
    void showAccountPanelPopup();
    void showConsolidatedAccountPopup();
    AccountPopupData collectAccountPopupData() const;

    /** The walkthrough registry panels register with; none is set in this product. */
    void setTargetRegistry (TargetRegistry* registry) noexcept { targetRegistry = registry; }

    //==============================================================================
    // State, for the host editor, tests and benchmarks
    MainRoute getActiveRoute() const noexcept { return activeRoute; }
    bool isRoutePersistenceEnabled() const noexcept { return routePersistenceEnabled; }
    // Answers the editor's own flag, which is separate from the panel component's isVisible.
    bool isGraphPanelVisibleFlag() const noexcept { return graphPanelVisible; }
    bool isRightColumnOpen() const noexcept { return rightColumnOpen; }
    bool isLimiterColumnOpen() const noexcept { return limiterColumnOpen; }
    bool isDrivePanelOpen() const noexcept { return drivePanelOpen; }
    bool isHelpPanelOpen() const noexcept { return helpPanelOpen; }
    bool isTestColumnOpen() const noexcept { return testColumnOpen; }
    bool areMetersVisible() const noexcept { return metersVisible; }
    bool isMeterRowMode() const noexcept { return meterRowMode; }
    bool areMetersAutoHidden() const noexcept { return metersAutoHidden; }
    // The requested width. In a window too narrow for it the column on screen is smaller;
    // rightColumnWidthFor gives that figure.
    int getRightColumnWidth() const noexcept { return rightColumnWidth; }
    int getReserveColumnWidth() const noexcept { return reserveColumnWidth; }

    // The panel getters lend pointers: the editor keeps ownership and deletes the panels in its
    // destructor, so a caller must not hold on to one for longer.
    DynamicBackgroundContainer* getBackground() const noexcept { return dynamicBackground.get(); }
    TopBarPanel* getTopBar() const noexcept { return topBar.get(); }
    BottomBarPanel* getBottomBar() const noexcept { return bottomBar.get(); }
    NavigationMasterPanel* getNavigationMasterPanel() const noexcept { return navigationMasterPanel.get(); }
    NavigationPanel* getNavigationPanel() const noexcept { return navigationPanel.get(); }
    NowPlayingStatusPanel* getNowPlayingPanel() const noexcept { return nowPlayingPanel.get(); }
    MeterContainerWithSliders* getMeterContainer() const noexcept { return meterContainer.get(); }
    MeterRowWithSliders* getMeterRow() const noexcept { return meterRow.get(); }
    ReservePanel* getReservePanel() const noexcept { return reservePanel.get(); }
    LimiterSlotPanel* getLimiterSlotPanel() const noexcept { return limiterSlotPanel.get(); }
    WindowButtonPanel* getWindowButtonPanel() const noexcept { return windowButtonPanel.get(); }
    OptimizationPanel* getOptimizationPanel() const noexcept { return optimizationPanel.get(); }
    HelpPanel* getHelpPanel() const noexcept { return helpPanel.get(); }
    GraphPanel* getGraphPanel() const noexcept { return graphPanel.get(); }
    GraphInspectorPanel* getGraphInspectorPanel() const noexcept { return graphInspectorPanel.get(); }
    ColumnResizeDividerComponent* getRightColumnDivider() const noexcept { return rightColumnDivider.get(); }
    ColumnResizeDividerComponent* getReserveColumnDivider() const noexcept { return reserveColumnDivider.get(); }
    // Can be null even after construction, since buildPanels allows for createLibraryPanel making
    // no panel.
    LibraryPanel* getLibraryPanel() const noexcept { return libraryPanel.get(); }
    WaveformContainer* getWaveformContainer() const noexcept { return waveformContainer.get(); }
    MultibandEditorPanel* getMultibandEditorPanel() const noexcept { return multibandEditorPanel.get(); }
    EventDrivenTooltip* getEventTooltip() const noexcept { return eventTooltip.get(); }
    TooltipRelay* getTooltipRelay() const noexcept { return tooltipRelay.get(); }
    VersionManager* getVersionManager() const noexcept { return versionManager.get(); }
    ZazEzaLookAndFeel& getAppLookAndFeel() noexcept { return appLookAndFeel; }

    // buildPanels makes no drawer hosts, so unlike the panels above these can be null in a fully
    // built editor.
    RightSlidePanelHost* getAccountPanelHost() const noexcept { return accountPanelHost.get(); }
    RightSlidePanelHost* getColorPanelHost() const noexcept { return colorPanelHost.get(); }
    RightSlidePanelHost* getAudioSettingsHost() const noexcept { return audioSettingsHost.get(); }
    RightSlidePanelHost* getSettingsGeneralHost() const noexcept { return settingsGeneralHost.get(); }
    RightSlidePanelHost* getOptimizationDataHost() const noexcept { return optimizationDataHost.get(); }
    // Points at content that the drawer's host owns; null until that drawer has been made.
    AccountPanelComponent* getAccountPanel() const noexcept { return accountPanel; }
    ColorPanel* getColorPanel() const noexcept { return colorPanel; }
    AudioSettingsDrawerPanel* getAudioSettingsPanel() const noexcept { return audioSettingsPanel; }
    SettingsGeneralPanel* getSettingsGeneralPanel() const noexcept { return settingsGeneralPanel; }
    OptimizationDataPanel* getOptimizationDataPanel() const noexcept { return optimizationDataPanel; }

    /** The names of the editor's children from the bottom up (tests of the panel set). */
    juce::StringArray getChildNamesInOrder() const;

private:
    using SafeEditor = juce::Component::SafePointer<YSRALimiterAudioProcessorEditorV2>;

    /** Off the message thread, posts the call with a weak reference (dropped when the editor
        has gone) and answers true; on it, answers false and the caller goes on. */
    template <typename Call>
    bool postedToMessageThread (Call&& call)
    {
        // Meant to be the first line of a method: if it answers true, the method returns.
        if (juce::MessageManager::existsAndIsCurrentThread())
            return false;

        // The call is copied into the message and runs after the caller has returned, so it must
        // capture its arguments by value; a reference to a local would be dead by then.
        juce::MessageManager::callAsync ([safe = weakSelf, call]
            {
                if (auto* editor = safe.getComponent())
                    call (*editor); });
        return true;
    }

    // The constructor runs the next four once and in this order: panels are given the actions,
    // callbacks are attached to existing panels, and the start state shows and hides those panels.
    void makeEditorActions();
    void buildPanels();
    void installCallbacks();
    void applyStartState();
    void postVersionCheckStart();
    void applyTooltipEnabled (bool enabled);
    void takePendingTooltipChange();
    void writeNavParameter (const char* id, bool on);
    // The fallback is chosen by each caller: applyStartState passes true for the limiter column
    // and the meters, and false for the drive, input, test and help regions.
    bool readNavParameter (const char* id, bool fallback) const;
    void setCard (NavigationPanel::Card card, bool on);
    void showMeterPanelsForCurrentMode();
    void clearDrawerCallbacks();

    // The owning pointer comes by reference so that the function can fill it, and the content
    // comes as a factory so that the caller need not build a panel beforehand.
    RightSlidePanelHost* prepareDrawer (std::unique_ptr<RightSlidePanelHost>& host, const std::function<std::unique_ptr<juce::Component>()>& makeContent,
        const std::function<void (RightSlidePanelHost&)>& installHostCallbacks);
    void hideDrawer (RightSlidePanelHost* host);
    // Static and taking a pointer, because the question may be asked about a drawer whose host has
    // not been made.
    static bool isDrawerOpen (const RightSlidePanelHost* host);
    void closeLibraryIfOpen();

    void closeOverlaysForAccountPopup();
    void handleAccountSignOut();
    void handleAccountSignIn();
    void handleAccountCheckForUpdates();
    void showVersionCheckError (const juce::String& message);
    void handleTokenCheck (bool tokenRejected);

    YSRALimiterAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& apvts;
    // Made once, together with the editor on the message thread; another thread that posts work
    // copies this pointer and need not create a weak reference from the component itself.
    const SafeEditor weakSelf { this };

    // "tooltip_enabled" changed off the message thread; the editor's timer takes it.
    std::atomic<bool> tooltipChangePending { false };
    // Made on the message thread; asking the framework which thread this is takes a lock.
    const juce::Thread::ThreadID messageThreadId = juce::Thread::getCurrentThreadId();

    EditorSizing::SizeSave sizeSave;
    // Declared above the panels because members are destroyed in reverse order, and the meter
    // container and meter row are given its address.
    ZazEzaLookAndFeel appLookAndFeel;

    // Lent as a raw pointer to the limiter slot and the multiband editor, so it has to outlive
    // both.
    std::unique_ptr<DynamicBackgroundContainer> dynamicBackground;
    std::unique_ptr<TopBarPanel> topBar;
    std::unique_ptr<BottomBarPanel> bottomBar;
    std::unique_ptr<NavigationMasterPanel> navigationMasterPanel;
    std::unique_ptr<NowPlayingStatusPanel> nowPlayingPanel;
    std::unique_ptr<MeterContainerWithSliders> meterContainer;
    std::unique_ptr<ReservePanel> reservePanel;
    std::unique_ptr<LimiterSlotPanel> limiterSlotPanel;
    // This panel, the window button panel and the now-playing panel are displayed inside the
    // navigation master panel, which holds them without owning them.
    std::unique_ptr<NavigationPanel> navigationPanel;
    std::unique_ptr<WindowButtonPanel> windowButtonPanel;
    std::unique_ptr<OptimizationPanel> optimizationPanel;
    std::unique_ptr<HelpPanel> helpPanel;
    std::unique_ptr<GraphPanel> graphPanel;
    std::unique_ptr<GraphInspectorPanel> graphInspectorPanel;
    std::unique_ptr<ColumnResizeDividerComponent> rightColumnDivider;
    // The request, the width a drag began with, and the room available to the column, where 0
    // means that no layout has recorded it yet. With a request of 600 and space for only 450, a
    // drag begins at 450 while the request is still 600.
    int rightColumnWidth = 600, rightColumnWidthAtDragStart = 600, rightColumnAvailableWidth = 0;
    std::unique_ptr<ColumnResizeDividerComponent> reserveColumnDivider;
    // Used for both the request and the drag start, so the two agree before the first drag.
    static constexpr int initialReserveColumnWidth = 281;
    int reserveColumnWidth = initialReserveColumnWidth, reserveColumnWidthAtDragStart = initialReserveColumnWidth,
        reserveColumnAvailableWidth = 0;
    std::unique_ptr<LibraryPanel> libraryPanel;
    // Not owned; the destructor clears it just before it deletes the library panel.
    PresetPanel* presetPanel = nullptr;
    std::unique_ptr<MeterRowWithSliders> meterRow;
    std::unique_ptr<WaveformContainer> waveformContainer;
    std::unique_ptr<MultibandEditorPanel> multibandEditorPanel;
    std::unique_ptr<EventDrivenTooltip> eventTooltip;
    std::unique_ptr<TooltipRelay> tooltipRelay;

    MainRoute activeRoute = MainRoute::graphs;
    // Means something only while restoredRouteValid is true: graphs is also the default, so the
    // value alone cannot tell a stored route from none.
    MainRoute restoredRoute = MainRoute::graphs;
    bool restoredRouteValid = false;
    bool routePersistenceEnabled = false;
    // The region flags' initial values last only until applyStartState: drivePanelOpen, for
    // example, starts true here and is closed there.
    bool limiterColumnOpen = true;
    bool drivePanelOpen = true;
    // Changed together with the panel's own visibility and followed by a layout; setting only one
    // of the two would leave the flag and the screen in disagreement.
    bool optimisationPanelShown = false;
    bool helpPanelOpen = false;
    bool testColumnOpen = false;
    bool metersVisible = true;
    bool meterRowMode = true;
    bool metersAutoHidden = false;
    bool metersVisibleBeforeAutoHide = false;
    bool graphPanelVisible = false;
    bool inspectorPanelVisible = false;
    bool rightColumnOpen = false;

    // Each host owns its drawer's content, and the raw pointer beside it gives typed access to
    // that content. The pointer is valid only as long as the host keeps the content, so both have
    // to be cleared together.
    std::unique_ptr<RightSlidePanelHost> accountPanelHost;
    AccountPanelComponent* accountPanel = nullptr;
    std::unique_ptr<RightSlidePanelHost> colorPanelHost;
    ColorPanel* colorPanel = nullptr;
    std::unique_ptr<RightSlidePanelHost> audioSettingsHost;
    AudioSettingsDrawerPanel* audioSettingsPanel = nullptr;
    std::unique_ptr<RightSlidePanelHost> settingsGeneralHost;
    SettingsGeneralPanel* settingsGeneralPanel = nullptr;
    std::unique_ptr<RightSlidePanelHost> optimizationDataHost;
    OptimizationDataPanel* optimizationDataPanel = nullptr;

    std::unique_ptr<VersionManager> versionManager;
    std::unique_ptr<CustomErrorDialog> versionCheckError;
    // Not owned, and null unless setTargetRegistry is called, so a use has to test it first.
    TargetRegistry* targetRegistry = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YSRALimiterAudioProcessorEditorV2)
};
