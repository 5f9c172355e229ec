/*
 * Builds the window's panels, connects them, brings them to a fixed start state and takes them
 * down again in a deliberate order. The editor owns the panels; where one panel needs another it
 * gets a raw pointer, which is why creation and deletion order matter. Panel and divider callbacks
 * go through a weak pointer to the editor, and posted work looks the editor up again before
 * touching it. Separately, a small timer object polls the mouse and passes the tooltip found there
 * to the help panel.
 */
#include "ui/editor/YSRALimiterAudioProcessorEditorV2.h"

#include "standalone/AudioSettingsDrawerPanel.h"
#include "standalone/NowPlayingStatusPanel.h"
#include "ui/account/AccountPanelComponent.h"
#include "ui/bars/BottomBarPanel.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/EventDrivenTooltip.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/widgets/ColumnResizeDividerComponent.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/limiter/MultibandEditorPanel.h"
#include "ui/limiter/ReservePanel.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/meters/OptimizationPanel.h"
#include "ui/navigation/HelpPanel.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/navigation/NavigationMasterPanel.h"
#include "ui/navigation/OptimizationDataPanel.h"
#include "ui/settings/SettingsGeneralPanel.h"
#include "ui/foundation/widgets/CustomErrorDialog.h"
#include "ui/settings/VersionManager.h"
#include "ui/theme/ColorPanel.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"
#include "ui/waveform/WaveformContainer.h"

namespace
{

std::unique_ptr<ColumnResizeDividerComponent> makeColumnResizeDivider()
{
    auto divider = std::make_unique<ColumnResizeDividerComponent>();
    // The orientation is set before the cursor is updated, so that the update can take it into
    // account.
    divider->orientation = ColumnResizeDividerComponent::Orientation::Vertical;
    divider->updateMouseCursor();
    return divider;
}
} // namespace

YSRALimiterAudioProcessorEditorV2::YSRALimiterAudioProcessorEditorV2 (YSRALimiterAudioProcessor& p,
    juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (p)
    , audioProcessor (p)
    , apvts (state)
{
    setName ("YSRALimiterAudioProcessorEditorV2");

    // The language "current_language" selects: loading English here would switch every open
    // editor of the process to English until something read the parameter again.
    auto& locale = LocaleManager::getInstance();
    // An index outside the list falls back to English: with three codes, 3 or -1 gives "en".
    const auto codes = LocaleManager::getAvailableLanguageCodes();
    const auto languageIndex = getCurrentLanguageIndex (apvts);
    locale.setLanguage (juce::isPositiveAndBelow (languageIndex, codes.size()) ? codes[languageIndex] : juce::String ("en"));
    // Registered only after the language is set, so a notification from that call cannot reach
    // this editor while its panels do not exist.
    locale.addListener (this);

    // The result of the read is not looked at: the variables start at the defaults, which serve
    // when no stored size replaces them.
    auto width = EditorSizing::defaultWidth, height = EditorSizing::defaultHeight;
    EditorSizing::readStoredSize (apvts.state, width, height);
    // The size changes from zero here, so resized runs before any panel has been built and has to
    // cope with null panel pointers.
    setBounds (getX(), getY(), width, height);

    restoreLayoutFromState();
    // Timer callbacks arrive through the message loop, so the first tick comes after the
    // constructor has given control back.
    startTimer (16);

    // Must precede buildPanels, which hands the actions to the top bar, the navigation panel and
    // the multiband editor.
    makeEditorActions();
    buildPanels();
    installCallbacks();
    applyStartState();

    setLookAndFeel (&appLookAndFeel);
    showMeterPanelsForCurrentMode();
    meterContainer->setRowToggleCallback ([safe = weakSelf]
        {
            if (auto* editor = safe.getComponent())
                editor->toggleMeterLayout(); });

    eventTooltip->attachTo (this);
    // A listener hears only later changes, so the current value is passed through the same handler
    // by hand just below.
    apvts.addParameterListener ("tooltip_enabled", this);
    if (auto* tooltips = apvts.getRawParameterValue ("tooltip_enabled"))
        parameterChanged ("tooltip_enabled", tooltips->load());

    setResizeLimits (computeMinimumWidth(), computeMinimumHeight(), EditorSizing::maximumWidth, EditorSizing::maximumHeight);
    setResizable (true, true);

    versionManager = std::make_unique<VersionManager>();
    // Captures the plain this pointer, unlike the callbacks with a weak one: the editor owns the
    // manager, and the destructor deletes it before the panels.
    versionManager->onError = [this] (const juce::String& message)
    { showVersionCheckError (message); };
    postVersionCheckStart();

    // Comes last because applyStartState resets the main view; applied any earlier, the stored
    // route would be overwritten by it.
    applyRestoredRoute();
}

// Creates the panels first and adds them as children afterwards, since the order of creation
// follows who needs whom and the order of adding decides what covers what. The background comes
// first in both: the limiter slot and the multiband editor are given a pointer to it.
void YSRALimiterAudioProcessorEditorV2::buildPanels()
{
    dynamicBackground = std::make_unique<DynamicBackgroundContainer> (apvts, false);
    addAndMakeVisible (*dynamicBackground);
    if (audioProcessor.getVisualizationHub() != nullptr)
        dynamicBackground->setSourceAndRefresh (audioProcessor.getDisplayState());
    dynamicBackground->setSecondarySource (&audioProcessor.getDisplayRings().spectrumFifo);
    // The hub pointer is read once and kept in the callback; without a hub the rate is answered as
    // 0.
    dynamicBackground->setSampleRateSource ([hub = audioProcessor.getVisualizationHub()]
        { return hub != nullptr ? hub->getSampleRate() : 0.0; });

    topBar = std::make_unique<TopBarPanel> (&apvts, &audioProcessor);
    topBar->onAudioSettingsRequested = editorActions.openAudioSettingsDrawer;
    topBar->onAudioSettingsClosed = editorActions.hideAudioSettingsDrawer;

    bottomBar = std::make_unique<BottomBarPanel> (apvts, audioProcessor);
    // Busy, or with leveling on a restart or reset waiting for the next block; a request left
    // while leveling is off starts nothing, so it is not shown.
    bottomBar->isAdaptiveInputAnalysing = [&p = audioProcessor, leveling = apvts.getRawParameterValue ("inputLevelingEnabled")]
    {
        const auto on = leveling != nullptr && leveling->load() > 0.5f;
        return p.isAdaptiveEvaluationBusy() || (on && (p.isAdaptiveRestartRequested() || p.isInputLevelingResetRequested()));
    };
    // The callback could only be set once the bar existed, so the status is brought up to date
    // here, now that there is something to ask.
    bottomBar->updateAdaptiveInputStatus();
    meterContainer = std::make_unique<MeterContainerWithSliders> (juce::String(), audioProcessor, apvts, &appLookAndFeel,
        MeterContainerWithSliders::Source::editor);
    reservePanel = std::make_unique<ReservePanel> (apvts, audioProcessor);
    limiterSlotPanel = std::make_unique<LimiterSlotPanel> (apvts, audioProcessor, dynamicBackground.get());
    navigationPanel = std::make_unique<NavigationPanel> (apvts, audioProcessor, editorActions);

    navigationMasterPanel = std::make_unique<NavigationMasterPanel>();
    windowButtonPanel = std::make_unique<WindowButtonPanel> (apvts, audioProcessor);
    // Only raw pointers are passed: the navigation and window button panels, and the footer below,
    // are displayed inside the master panel but stay owned by the editor.
    navigationMasterPanel->setContent (navigationPanel.get(), windowButtonPanel.get());

    nowPlayingPanel = std::make_unique<NowPlayingStatusPanel> (audioProcessor);
    navigationMasterPanel->setFooterComponent (nowPlayingPanel.get());

    optimizationPanel = std::make_unique<OptimizationPanel> (apvts, audioProcessor);
    helpPanel = std::make_unique<HelpPanel> (apvts);

    graphPanel = std::make_unique<GraphPanel> (apvts, audioProcessor, "nav1_button", GraphLayout::PanelMode::full);
    graphPanel->setVisible (false);
    graphInspectorPanel = std::make_unique<GraphInspectorPanel> (apvts, audioProcessor);
    graphInspectorPanel->setVisible (false);

    rightColumnDivider = makeColumnResizeDivider();
    rightColumnDivider->setName ("rightColumnDivider");
    // The names given to the dividers are what getChildNamesInOrder reports for them.
    reserveColumnDivider = makeColumnResizeDivider();
    reserveColumnDivider->setName ("reserveColumnDivider");

    eventTooltip = makeEventDrivenTooltip();
    eventTooltip->showDelayMs = 900;

    tooltipRelay = std::make_unique<TooltipRelay> (*this);
    tooltipRelay->startTimer (50);
    // Until this is set the relay's tick returns without doing anything, so starting its timer a
    // line earlier does no harm.
    tooltipRelay->target = helpPanel.get();

    meterRow = std::make_unique<MeterRowWithSliders> (juce::String(), audioProcessor, apvts, &appLookAndFeel,
        MeterRowWithSliders::Source::editor);
    // The meter container gets the same toggle in the constructor, so each of the two meter
    // layouts can switch to the other.
    meterRow->setRowDismissCallback ([safe = weakSelf]
        {
            if (auto* editor = safe.getComponent())
                editor->toggleMeterLayout(); });

    waveformContainer = std::make_unique<WaveformContainer> (apvts, audioProcessor);
    multibandEditorPanel = std::make_unique<MultibandEditorPanel> (apvts, audioProcessor, editorActions, dynamicBackground.get());

    createLibraryPanel();

    // Later children lie above earlier ones; the background was added first and lies below all.
    for (auto* panel : std::initializer_list<juce::Component*> { topBar.get(), bottomBar.get(), meterContainer.get(),
             reservePanel.get(), limiterSlotPanel.get(), navigationMasterPanel.get(), optimizationPanel.get(), helpPanel.get() })
        addAndMakeVisible (*panel);
    // addChildComponent leaves visibility alone, so the graph view and the dividers start hidden,
    // in contrast to the panels added around them.
    addChildComponent (*graphPanel);
    // addAndMakeVisible turns the inspector visible, so its hidden start depends on the
    // setGraphInspectorPanelVisible (false) in applyStartState.
    addAndMakeVisible (*graphInspectorPanel);
    addChildComponent (*rightColumnDivider);
    addChildComponent (*reserveColumnDivider);
    for (auto* panel : std::initializer_list<juce::Component*> { meterRow.get(), waveformContainer.get(), multibandEditorPanel.get() })
        addAndMakeVisible (*panel);
    // Added last, so it lies above the other panels when it opens; the pointer may be null after
    // createLibraryPanel.
    if (libraryPanel != nullptr)
        addChildComponent (*libraryPanel);
}

void YSRALimiterAudioProcessorEditorV2::installCallbacks()
{
    reservePanel->onCloseRequested = [safe = weakSelf]
    {
        if (auto* editor = safe.getComponent())
        {
            // The close button is a user's click: one complete gesture, so the host records
            // the touch and the history an entry.
            if (auto* nav = editor->apvts.getParameter ("nav6_button"))
            {
                nav->beginChangeGesture();
                nav->setValueNotifyingHost (0.0f);
                nav->endChangeGesture();
            }
            // Outside the parameter check, so the column closes even when there is no such
            // parameter to write.
            editor->setTestColumnOpen (false);
        }
    };

    // A drag starts from the width as laid out, which is the requested one unless the window
    // is too narrow for it; starting from a larger request would make the first pixels of the
    // drag move nothing.
    rightColumnDivider->onDragStart = [safe = weakSelf]
    {
        // Before the first layout the available width is still 0, and the requested width is taken
        // as it is.
        if (auto* e = safe.getComponent())
            e->rightColumnWidthAtDragStart = e->rightColumnAvailableWidth > 0 ? e->rightColumnWidthFor (e->rightColumnAvailableWidth)
                                                                              : e->rightColumnWidth;
    };
    rightColumnDivider->onDrag = [safe = weakSelf] (int offset)
    {
        if (auto* e = safe.getComponent())
            e->dragRightColumnDivider (offset);
    };
    rightColumnDivider->onDragEnd = [safe = weakSelf]
    {
        if (auto* e = safe.getComponent())
            e->persistColumnWidths();
    };

    // The same rule as for the right divider: if the layout could give only 240 of a requested 281
    // px, the drag starts at 240.
    reserveColumnDivider->onDragStart = [safe = weakSelf]
    {
        if (auto* e = safe.getComponent())
            e->reserveColumnWidthAtDragStart = e->reserveColumnAvailableWidth > 0 ? e->reserveColumnWidthFor (e->reserveColumnAvailableWidth)
                                                                                  : e->reserveColumnWidth;
    };
    reserveColumnDivider->onDrag = [safe = weakSelf] (int offset)
    {
        if (auto* e = safe.getComponent())
            e->dragReserveColumnDivider (offset);
    };
    reserveColumnDivider->onDragEnd = [safe = weakSelf]
    {
        if (auto* e = safe.getComponent())
            e->persistColumnWidths();
    };
}

// The navigation parameters as stored, then the fixed start state over them: only the right
// column and (afterwards) the stored route are honoured.
void YSRALimiterAudioProcessorEditorV2::applyStartState()
{
    // The first pass runs the setters with the stored values, the second overrides them. A stored
    // nav8_button that is off hides the meters here, and setMeterPanelVisible (true) at the end of
    // the second pass shows them again.
    hideWindowButtonPanel();
    setGraphInspectorPanelVisible (false);
    setLimiterColumnOpen (readNavParameter ("nav2_button", true));
    setDrivePanelOpen (readNavParameter ("nav3_button", false));
    optimisationPanelShown = false;
    optimizationPanel->setVisible (false);
    // Called by hand: hiding a panel does not change the editor's size, so no layout would follow
    // by itself.
    resized();
    setInputRouteOpen (readNavParameter ("nav5_button", false));
    setTestColumnOpen (readNavParameter ("nav6_button", false));
    setHelpPanelOpen (readNavParameter ("nav7_button", false));
    setMeterPanelVisible (readNavParameter ("nav8_button", true));

    hideWindowButtonPanel();
    setGraphInspectorPanelVisible (false);
    setLimiterColumnOpen (true);
    setDrivePanelOpen (false);
    optimisationPanelShown = false;
    optimizationPanel->setVisible (false);
    resized();
    setOptimizationNavState (false);
    setHelpPanelOpen (false);
    setInputRouteOpen (false);
    resetMainViewVisibility();
    setTestColumnOpen (false);
    setMeterPanelVisible (true);

    // Without the parameter the right column is left as it is, rather than being closed by the
    // fallback.
    if (apvts.getParameter ("right_column_open") != nullptr)
        setRightColumnOpen (readNavParameter ("right_column_open", false));
}

void YSRALimiterAudioProcessorEditorV2::postVersionCheckStart()
{
    // During construction the editor has no parent yet, so the start is put off to a later
    // message. If it still has none by then, the checks are not started at all.
    juce::MessageManager::callAsync ([safe = weakSelf]
        {
            auto* editor = safe.getComponent();
            if (editor == nullptr || editor->getParentComponent() == nullptr || editor->versionManager == nullptr)
                return;

            editor->versionManager->startAutomaticVersionChecks (editor); });
}

YSRALimiterAudioProcessorEditorV2::~YSRALimiterAudioProcessorEditorV2()
{
    // Parameters live on in the processor after the editor closes. Reading first means that
    // closing the window writes nothing when the parameter is already off.
    if (readNavParameter ("nav4_button", false))
        writeNavParameter ("nav4_button", false);

    // The listeners are removed before anything is deleted, so no parameter or language change can
    // arrive while half of the panels are gone.
    apvts.removeParameterListener ("tooltip_enabled", this);
    LocaleManager::getInstance().removeListener (this);
    eventTooltip->detachFrom (this);

    clearDrawerCallbacks();
    // The look and feel is a member of this class, and JUCE requires that no component still uses
    // one when it is destroyed.
    setLookAndFeel (nullptr);

    versionManager.reset();
    versionCheckError.reset();
    // For each drawer the raw pointer is cleared before its host is reset, because the host owns
    // the content it points to.
    optimizationDataPanel = nullptr;
    optimizationDataHost.reset();
    settingsGeneralPanel = nullptr;
    settingsGeneralHost.reset();
    audioSettingsPanel = nullptr;
    audioSettingsHost.reset();
    colorPanel = nullptr;
    colorPanelHost.reset();
    accountPanel = nullptr;
    accountPanelHost.reset();

    // The relay goes before the help panel, which it points to without owning it.
    tooltipRelay.reset();
    eventTooltip.reset();
    multibandEditorPanel.reset();
    waveformContainer.reset();
    meterRow.reset();
    presetPanel = nullptr;
    libraryPanel.reset();
    reserveColumnDivider.reset();
    rightColumnDivider.reset();
    graphInspectorPanel.reset();
    graphPanel.reset();
    helpPanel.reset();
    optimizationPanel.reset();
    // The panels displayed inside the navigation master panel are deleted before it; a JUCE
    // component takes itself out of its parent when it is destroyed.
    windowButtonPanel.reset();
    navigationPanel.reset();
    limiterSlotPanel.reset();
    reservePanel.reset();
    meterContainer.reset();
    nowPlayingPanel.reset();
    navigationMasterPanel.reset();
    bottomBar.reset();
    topBar.reset();
    // Deleted last because the limiter slot and the multiband editor were given a raw pointer to
    // it.
    dynamicBackground.reset();
}

// Cuts the drawers' ways back into the editor before teardown, so a close request or a finished
// slide can no longer call into it. Every pointer is tested, since each is null until its drawer
// has been made.
void YSRALimiterAudioProcessorEditorV2::clearDrawerCallbacks()
{
    if (colorPanel != nullptr)
        colorPanel->onCloseRequested = nullptr;

    if (accountPanel != nullptr)
    {
        accountPanel->onClose = nullptr;
        accountPanel->onLogout = nullptr;
        accountPanel->onSignIn = nullptr;
        accountPanel->onCheckForUpdates = nullptr;
    }

    for (auto* host : { accountPanelHost.get(), colorPanelHost.get(), audioSettingsHost.get(), settingsGeneralHost.get(),
             optimizationDataHost.get() })
    {
        if (host != nullptr)
        {
            host->onFullyShown = nullptr;
            host->onFullyHidden = nullptr;
        }
    }

    if (audioSettingsPanel != nullptr)
        audioSettingsPanel->onCloseRequested = nullptr;
    if (settingsGeneralPanel != nullptr)
        settingsGeneralPanel->onCloseRequested = nullptr;
    if (optimizationDataPanel != nullptr)
        optimizationDataPanel->onCloseRequested = nullptr;
}

juce::StringArray YSRALimiterAudioProcessorEditorV2::getChildNamesInOrder() const
{
    juce::StringArray names;
    for (auto* child : getChildren())
        names.add (child->getName());
    return names;
}

//==============================================================================
YSRALimiterAudioProcessorEditorV2::TooltipRelay::TooltipRelay (YSRALimiterAudioProcessorEditorV2& e)
    : owner (e)
{
}

void YSRALimiterAudioProcessorEditorV2::TooltipRelay::timerCallback()
{
    // While the editor is hidden the help text stays as it was last set.
    if (target == nullptr || ! owner.isVisible())
        return;

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = mouse.getComponentUnderMouse();

    // Another editor's controls (a second window of the product) are that editor's to explain.
    if (under != nullptr)
    {
        // findParentComponentOfClass looks only at parents, so the component under the mouse is
        // tested itself first. One that belongs to no editor at all, such as a separate popup,
        // keeps its tooltip.
        auto* editorOfUnder = dynamic_cast<YSRALimiterAudioProcessorEditorV2*> (under);
        if (editorOfUnder == nullptr)
            editorOfUnder = under->findParentComponentOfClass<YSRALimiterAudioProcessorEditorV2>();
        if (editorOfUnder != nullptr && editorOfUnder != &owner)
            under = nullptr;
    }

    const auto text = EventDrivenTooltip::findTooltipFor (under);

    // Polling every 50 ms gives 40 ticks while the mouse rests on a control for two seconds, but
    // the help panel is updated once. lastTip starts empty, so nothing is reset before a first tip
    // has been shown.
    if (text == lastTip)
        return;

    lastTip = text;
    if (text.isNotEmpty())
        target->setHelpText (text);
    else
        target->resetHelpText();
}
