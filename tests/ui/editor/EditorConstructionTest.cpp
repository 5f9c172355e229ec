/*
 * Opens the plug-in editor through a shared fixture and checks what has been built: which panels
 * exist, how they are stacked and wired, which stored values count, and what stays behind once the
 * editor closes. Tests use open() to create the host editor and full() to reach the full editor
 * inside it, while editor.reset() closes it. Stored values that should shape construction are set
 * before open(). Work that is posted, such as the version check, runs only while a test pumps the
 * message loop, so the place of a pump() call decides what a test proves.
 */
#include "ui/editor/EditorTestSupport.h"

#include "account/AccountServiceSettings.h"
#include "support/LocalHttpServer.h"
#include "ui/settings/UpdateDialog.h"

#include "ui/bars/BottomBarPanel.h"
#include "ui/bars/TopBarPanel.h"
#include "ui/foundation/EventDrivenTooltip.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/limiter/MultibandEditorPanel.h"
#include "ui/limiter/ReservePanel.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/navigation/HelpPanel.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/navigation/NavigationMasterPanel.h"
#include "ui/settings/VersionManager.h"
#include "ui/signin/AuthLandingOverlay.h"
#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColours.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

using namespace EditorTest;
using Card = NavigationPanel::Card;

namespace
{
class EditorConstruction : public EditorFixture
{
};

// Compares addresses only and never looks into c, so it can also be asked about a component that
// has already been deleted, as TwoEditorsBothFollowATheme does.
bool isRegisteredWithTheme (juce::Component* c)
{
    const auto registered = Theme::ThemeManager::getInstance().getRegisteredComponents();
    return std::find (registered.begin(), registered.end(), c) != registered.end();
}
} // namespace

TEST_F (EditorConstruction, BuildsEveryPanelInItsStackingOrder)
{
    auto& host = open();
    auto& e = full();

    // The background lies below all; the drawers and the corner resizer come later.
    const juce::StringArray expected { "DynamicBackgroundContainer", "TopBarPanel", "BottomBarPanel", "MeterContainerWithSliders",
        "ReservePanel", "LimiterSlotPanel", "NavigationMasterPanel", "OptimizationPanel", "HelpPanel", "GraphPanel",
        "GraphInspectorPanel", "rightColumnDivider", "reserveColumnDivider", "MeterRowWithSliders", "WaveformContainer",
        "MultibandEditorPanel", "LibraryPanel" };

    auto names = e.getChildNamesInOrder();
    names.removeString ({}); // the framework's corner resizer has no name
    // The layout raises panels; the set of children is what construction decides.
    names.sort (true);
    auto sortedExpected = expected;
    sortedExpected.sort (true);
    EXPECT_EQ (names.joinIntoString (","), sortedExpected.joinIntoString (","));

    EXPECT_EQ (e.getChildComponent (0), e.getBackground()) << "the background lies below every panel";
    // Panels the layout never raises keep the order in which they were added.
    const auto order = e.getChildNamesInOrder();
    // Read from a second list, since the first has been sorted by now. indexOf() gives -1 for a
    // name that is absent, which would pass as less than a real index; the set comparison above is
    // what notices a missing panel.
    EXPECT_LT (order.indexOf ("TopBarPanel"), order.indexOf ("BottomBarPanel"));
    EXPECT_LT (order.indexOf ("BottomBarPanel"), order.indexOf ("NavigationMasterPanel"));
    EXPECT_LT (order.indexOf ("NavigationMasterPanel"), order.indexOf ("OptimizationPanel"));

    auto* nav = e.getNavigationMasterPanel();
    ASSERT_NE (nav, nullptr);
    EXPECT_EQ (nav->getNavigationPanel(), e.getNavigationPanel());
    EXPECT_EQ (e.getNavigationPanel()->getParentComponent(), nav);
    EXPECT_EQ (nav->getFooterComponent(), (juce::Component*) e.getNowPlayingPanel());
    EXPECT_EQ (e.getNowPlayingPanel()->getParentComponent(), nav);
    EXPECT_EQ (nav->getWindowButtonPanel(), e.getWindowButtonPanel());
    EXPECT_EQ (e.getWindowButtonPanel()->getParentComponent(), nullptr);
    EXPECT_FALSE (e.getWindowButtonPanel()->isVisible());

    EXPECT_EQ (e.getGraphInspectorPanel()->getGraphPanel().getActiveParameterId(), "graph_inspector_active");
    EXPECT_EQ (e.getGraphInspectorPanel()->getGraphPanel().getPanelMode(), GraphLayout::PanelMode::split);
    EXPECT_EQ (e.getGraphPanel()->getActiveParameterId(), "nav1_button");
    EXPECT_EQ (e.getGraphPanel()->getPanelMode(), GraphLayout::PanelMode::full);

    EXPECT_FALSE (e.getLibraryPanel()->isVisible());
    EXPECT_EQ (e.getLibraryPanel()->topInset, 40);
    EXPECT_FALSE (e.getOptimizationPanel()->isVisible());
    EXPECT_EQ (e.getEventTooltip()->showDelayMs, 900);
    EXPECT_TRUE (e.getTooltipRelay()->isTimerRunning());
    EXPECT_EQ (e.getTooltipRelay()->getTimerInterval(), 50);
    EXPECT_EQ (e.getTooltipRelay()->target, e.getHelpPanel());
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.getTimerInterval(), 16);
    EXPECT_EQ (&e.getLookAndFeel(), &e.getAppLookAndFeel());
    EXPECT_EQ (e.getBackground()->getSecondarySource(), &processor->getDisplayRings().spectrumFifo);
    EXPECT_FALSE (e.getBackground()->isForceStatic());

    // The host editor: full editor below, hidden overlay above.
    // (The framework's corner resizer stays on top of both.)
    ASSERT_EQ (host.getNumChildComponents(), 3);
    // The count of 3 is asserted first because getChildComponent (2) returns null when there are
    // fewer children, and its result is dereferenced below.
    EXPECT_EQ (host.getIndexOfChildComponent (&e), 0);
    EXPECT_EQ (host.getIndexOfChildComponent (host.getLandingOverlay()), 1);
    EXPECT_TRUE (host.getChildComponent (2)->isAlwaysOnTop());
    EXPECT_FALSE (host.getLandingOverlay()->isVisible());
    EXPECT_EQ (e.getBounds(), host.getLocalBounds());
    EXPECT_TRUE (isRegisteredWithTheme (&host));
    EXPECT_TRUE (processor->hasDisplayConsumer());
}

// Each getter returns the stored callback and the second pair of parentheses runs it. The test
// thus goes through the wiring made at construction instead of calling the editor's own toggle.
TEST_F (EditorConstruction, MeterCallbacksSwitchTheMeterForm)
{
    open();
    auto& e = full();
    ASSERT_TRUE (e.isMeterRowMode());

    e.getMeterRow()->getRowDismissCallback()();
    EXPECT_FALSE (e.isMeterRowMode());
    EXPECT_TRUE (e.getMeterContainer()->isVisible());
    EXPECT_FALSE (e.getMeterRow()->isVisible());

    e.getMeterContainer()->getRowToggleCallback()();
    EXPECT_TRUE (e.isMeterRowMode());
    EXPECT_TRUE (e.getMeterRow()->isVisible());
}

// The start state overrides the stored navigation parameters: only the right column and the
// stored route are honoured.
TEST_F (EditorConstruction, StartStateOverridesStoredNavigationParameters)
{
    // These values are set before open() and contradict the expected start state: nav2_button is
    // stored off, but must read on once the editor is open.
    setParameter ("nav2_button", 0.0f);
    setParameter ("nav3_button", 1.0f);
    setParameter ("nav6_button", 1.0f);
    setParameter ("nav7_button", 1.0f);
    setParameter ("nav8_button", 0.0f);

    open();
    auto& e = full();

    EXPECT_EQ (e.getActiveRoute(), Route::limiter);
    EXPECT_TRUE (e.isLimiterColumnOpen());
    EXPECT_FALSE (e.isTestColumnOpen());
    EXPECT_FALSE (e.isDrivePanelOpen());
    EXPECT_FALSE (e.isHelpPanelOpen());
    EXPECT_TRUE (e.areMetersVisible());
    EXPECT_TRUE (e.getLimiterSlotPanel()->isVisible());
    EXPECT_FALSE (e.getReservePanel()->isVisible());

    // The start state is also written back to the parameters: nav2_button went from 0 to on, so it
    // is not enough for the editor to ignore what was stored.
    EXPECT_TRUE (parameterOn ("nav2_button"));
    EXPECT_FALSE (parameterOn ("nav1_button"));
    EXPECT_FALSE (parameterOn ("nav5_button"));
    auto* rail = e.getNavigationPanel();
    EXPECT_TRUE (rail->getCardState (Card::limiter));
    EXPECT_FALSE (rail->getCardState (Card::test));
    EXPECT_FALSE (rail->getCardState (Card::graphs));
    EXPECT_TRUE (rail->getCardState (Card::meters));
}

TEST_F (EditorConstruction, RightColumnParameterOpensTheColumnAtTheStoredWidth)
{
    // Here 0 stands for no stored width, which gives the default of 600, and it has to come first.
    // The property is not removed between the rounds, so after the round with 500 there would be a
    // stored width to find.
    for (const auto stored : { 0, 500 })
    {
        SCOPED_TRACE (stored);
        editor.reset();
        if (stored > 0)
            state().setProperty ("ui_editor_right_column_width", stored, nullptr);
        setParameter ("right_column_open", 1.0f);
        state().setProperty ("ui_editor_main_w", 1600, nullptr);
        state().setProperty ("ui_editor_main_h", 900, nullptr);

        open();
        auto& e = full();
        EXPECT_TRUE (e.isRightColumnOpen());
        EXPECT_TRUE (e.getNavigationPanel()->getCardState (Card::split));
        EXPECT_EQ (e.getGraphInspectorPanel()->getWidth(), stored > 0 ? stored : 600);
        EXPECT_TRUE (e.getGraphInspectorPanel()->isVisible());
        EXPECT_TRUE (parameterOn ("graph_inspector_active"));
    }
}

TEST_F (EditorConstruction, ClosingTheEditorClearsTheOptimisationParameterOnlyWhenOn)
{
    open();
    setParameter ("nav4_button", 1.0f);
    editor.reset();
    EXPECT_FALSE (parameterOn ("nav4_button"));

    open();
    // Counts notifications, because a repeated write of the same value could not be seen by
    // reading the parameter afterwards.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
        int changes = 0;
    } counter;
    auto* nav4 = parameters().getParameter ("nav4_button");
    nav4->addListener (&counter);
    editor.reset();
    // The parameter belongs to the processor and outlives this test's local counter, so the
    // listener is taken off before the counter goes out of scope.
    nav4->removeListener (&counter);
    EXPECT_EQ (counter.changes, 0);
}

TEST_F (EditorConstruction, VersionCheckStartsOnlyForAnEditorWithAParent)
{
    LocalHttpServer service;
    AccountServiceSettings settings;
    settings.baseAddress = service.baseAddress();
    const ScopedAccountServiceSettings pointed (settings);
    service.setReply ("velmoor/version/", LocalHttpServer::Reply::json (200, R"({"current_version":"99.0.0"})"));

    // Deleted before the posted start runs: no check.
    {
        open();
        ASSERT_NE (full().getVersionManager(), nullptr);
        editor.reset();
        // Gives the queued start 200 ms to run; without this wait a count of 0 would prove
        // nothing.
        pump (200);
        EXPECT_EQ (service.getNumRequests(), 0);
    }

    // Constructed with a parent (the host editor): one silent check that finds the newer
    // version and lays the update dialog over the editor, then one a day.
    open();
    auto* versions = full().getVersionManager();
    ASSERT_TRUE (pumpUntil ([versions] { return versions->getUpdateDialog() != nullptr; }, 15000));
    // The server is the one used in the block above, where it counted 0, so this 1 is the new
    // editor's own request.
    EXPECT_EQ (service.getNumRequests(), 1);
    EXPECT_EQ (versions->getUpdateDialog()->getParentComponent(), &full());
    EXPECT_FALSE (versions->getUpdateDialog()->areNotesExpanded());
    EXPECT_TRUE (versions->areAutomaticChecksRunning());
    EXPECT_EQ (versions->getParentComponent(), &full());
    WidgetTest::savePng (WidgetTest::snapshot (*editor), "editor_update_dialog", "settings");
}

TEST_F (EditorConstruction, FullEditorWithoutAParentGetsItsCheckOnlyWhenAddedFirst)
{
    LocalHttpServer service;
    AccountServiceSettings settings;
    settings.baseAddress = service.baseAddress();
    const ScopedAccountServiceSettings pointed (settings);
    service.setReply ("velmoor/version/", LocalHttpServer::Reply::json (200, R"({"current_version":"0.0.1"})"));

    {
        // Never gets a parent, so even after 200 ms of messages neither a request nor the
        // automatic checks may have started.
        YSRALimiterAudioProcessorEditorV2 alone (*processor, parameters());
        pump (200);
        EXPECT_FALSE (alone.getVersionManager()->areAutomaticChecksRunning());
        EXPECT_EQ (service.getNumRequests(), 0);
    }

    // The start of the check is posted during construction and looks for a parent when it runs.
    // There must be no pumping between this line and addAndMakeVisible(), or it would run too
    // early and find none.
    YSRALimiterAudioProcessorEditorV2 later (*processor, parameters());
    juce::Component parent;
    parent.addAndMakeVisible (later);
    EXPECT_TRUE (pumpUntil ([&service] { return service.getNumRequests() >= 1; }, 10000));
    EXPECT_TRUE (later.getVersionManager()->areAutomaticChecksRunning());
    // The parent is declared after the editor and is destroyed before it, so the two are separated
    // while both still exist.
    parent.removeChildComponent (&later);
}

TEST_F (EditorConstruction, ActionsHeldByPanelsDoNothingOnceTheEditorHasGone)
{
    open();
    // A copy, as a panel would hold it, so it lives on after editor.reset().
    const auto actions = full().getEditorActions();
    ASSERT_TRUE (actions.setRightColumnOpen);
    EXPECT_FALSE (EditorActions::answer (actions.isColorPanelOpen));

    editor.reset();
    // These two calls have no expectation of their own: the test passes if they return without
    // touching the deleted editor. The question after them falls back to false.
    EditorActions::call (actions.setRightColumnOpen, true);
    EditorActions::call (actions.showColorPanelPopup);
    EXPECT_FALSE (EditorActions::answer (actions.isColorPanelOpen));
}

TEST_F (EditorConstruction, PanelsFindTheEditorsActionsAboveThem)
{
    open();
    auto& e = full();
    EXPECT_TRUE (EditorActionsHolder::findFor (e.getLimiterSlotPanel()).setDrivePanelOpen);

    EditorActionsHolder::findFor (e.getLimiterSlotPanel()).setDrivePanelOpen (true);
    EXPECT_TRUE (e.isDrivePanelOpen());

    juce::Component outside;
    // With no holder above it, or with no component at all, the result is a set whose action is
    // empty and tests as false.
    EXPECT_FALSE (EditorActionsHolder::findFor (&outside).setDrivePanelOpen);
    EXPECT_FALSE (EditorActionsHolder::findFor (nullptr).setDrivePanelOpen);
}

TEST_F (EditorConstruction, TwoEditorsBothFollowATheme)
{
    // Has a state of its own, separate from the fixture's processor. It is declared before the
    // editor it creates and so is destroyed after it, as an editor must not outlive its processor.
    auto second = std::make_unique<YSRALimiterAudioProcessor>();
    open();
    std::unique_ptr<MasterEditor> other (dynamic_cast<MasterEditor*> (second->createEditor()));
    ASSERT_NE (other, nullptr);
    EXPECT_TRUE (isRegisteredWithTheme (editor.get()));
    EXPECT_TRUE (isRegisteredWithTheme (other.get()));

    const auto helpTextColour = [] (MasterEditor& host)
    { return host.getFullEditor()->getHelpPanel()->getTextArea().findColour (juce::TextEditor::textColourId); };
    const auto before = helpTextColour (*editor);

    // The seeds go into the first processor's state only; the second editor can follow because
    // both are registered with the one ThemeManager.
    Theme::applyThemeSeeds (state(), Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme), nullptr);
    const juce::Colour now = Theme::Colours::textPrimary;
    // If the new colour equalled the old one, the two checks below would pass without any theme
    // change.
    ASSERT_NE (now, before);
    EXPECT_EQ (helpTextColour (*editor), now);
    EXPECT_EQ (helpTextColour (*other), now);

    auto* raw = other.get();
    other.reset();
    EXPECT_FALSE (isRegisteredWithTheme (raw));
    EXPECT_TRUE (isRegisteredWithTheme (editor.get()));
}

TEST_F (EditorConstruction, OverlayShowsOverTheWholeEditorAndTakesItsClicks)
{
    auto& host = open();
    host.setSize (1000, 700);
    host.showLandingOverlay (3);

    auto* overlay = host.getLandingOverlay();
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getBounds(), host.getLocalBounds());
    EXPECT_EQ (overlay->getStage(), 3);
    EXPECT_GT (host.getIndexOfChildComponent (overlay), host.getIndexOfChildComponent (&full()));

    bool clicksOnOverlay = true, clicksOnChildren = true;
    // Fills both flags by reference, so their starting values do not matter.
    overlay->getInterceptsMouseClicks (clicksOnOverlay, clicksOnChildren);
    EXPECT_TRUE (clicksOnOverlay) << "the editor beneath must not be usable behind the sign-in";
    EXPECT_TRUE (clicksOnChildren);

    host.setSize (1100, 720);
    EXPECT_EQ (overlay->getBounds(), host.getLocalBounds());

    // A finished flow ends on the account popup.
    overlay->onFinished();
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_TRUE (full().isAccountPanelOpen());
}

// Calls timerCallback() by hand after each change, so the result depends on neither the message
// loop nor the 16 ms interval.
TEST_F (EditorConstruction, TimerKeepsOnlyTheShownMeterFormActive)
{
    open();
    auto& e = full();
    e.timerCallback();
    EXPECT_TRUE (e.getMeterRow()->areMetersActive());
    EXPECT_FALSE (e.getMeterContainer()->areMetersActive());

    e.toggleMeterLayout();
    e.timerCallback();
    EXPECT_FALSE (e.getMeterRow()->areMetersActive());
    EXPECT_TRUE (e.getMeterContainer()->areMetersActive());

    e.setMeterPanelVisible (false);
    e.timerCallback();
    EXPECT_FALSE (e.getMeterRow()->areMetersActive());
    EXPECT_FALSE (e.getMeterContainer()->areMetersActive());

    // The form does not change while the meters are hidden.
    e.toggleMeterLayout();
    // The container form was chosen by the first toggle, so a value still false means that the
    // second one was ignored.
    EXPECT_FALSE (e.isMeterRowMode());
}
