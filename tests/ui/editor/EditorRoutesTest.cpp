/*
 * Opens the editor through the fixture and checks that the main route, the navigation cards, the
 * host parameters and the stored "ui_editor_last_main_route" property stay in step. A test that
 * needs a stored route or a parameter value sets it before open(), because the editor takes it up
 * while opening. It then acts through a card click, a parameter change or a direct editor call,
 * and compares all sides. State and parameters outlive the editor, so editor.reset() followed by
 * open() stands for closing and reopening the window. The tests with a second thread rely on the
 * test body holding the message thread: posted work runs only while the test pumps.
 */
#include "ui/editor/EditorTestSupport.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include "ui/foundation/EventDrivenTooltip.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/meters/MeterContainerWithSliders.h"
#include "ui/meters/MeterRowWithSliders.h"
#include "ui/waveform/WaveformContainer.h"

#include <thread>

using namespace EditorTest;
using Card = NavigationPanel::Card;

namespace
{
class EditorRoutes : public EditorFixture
{
protected:
    // Needs an open editor: the panel belongs to it, so fetch it afresh after each open() instead
    // of keeping the reference across editor.reset().
    NavigationPanel& rail() { return *full().getNavigationPanel(); }

    /** A user's click on a card: the card toggles, its attachment writes the parameter and the
        rail's click handling reaches the editor. */
    void click (Card card)
    {
        rail().getCard (card).triggerClick();
        // triggerClick() only posts the click, so without running the message loop the caller
        // would check the state from before it.
        pump (5);
    }

    // A property that was never set also reads as an empty string here, so this cannot tell the
    // two apart.
    juce::String storedRoute() { return state().getProperty ("ui_editor_last_main_route").toString(); }
};

} // namespace

TEST_F (EditorRoutes, RouteNamesRoundTripExactly)
{
    // The bound is written out by hand and has to grow when a route is added, or the new name goes
    // unchecked.
    for (int i = 0; i < 8; ++i)
    {
        // Starting from graphs means a parser that returned true without writing its result would
        // fail for the other seven routes.
        Route parsed = Route::graphs;
        const auto name = Editor::routeName ((Route) i);
        EXPECT_TRUE (Editor::parseRouteName (name, parsed)) << name;
        EXPECT_EQ ((int) parsed, i);
    }
    // A value outside the enum still gets a usable name, that of graphs.
    EXPECT_EQ (Editor::routeName ((Route) 42), "graphs");

    Route untouched = Route::input;
    // Matching is exact: a capital letter or a leading space is enough to be refused.
    for (const auto* text : { "Graphs", "", " limiter", "LIMITER", "unknown" })
        EXPECT_FALSE (Editor::parseRouteName (text, untouched)) << text;
}

TEST_F (EditorRoutes, UnusableStoredRoutesOpenTheLimiterWithoutARewrite)
{
    for (const auto* stored : { "crossfeed", "Graphs", "" })
    {
        SCOPED_TRACE (stored);
        state().setProperty ("ui_editor_last_main_route", stored, nullptr);
        // Made after the property is prepared, so it counts only what opening the editor writes.
        PropertyCounter writes (state(), "ui_editor_last_main_route");

        open();
        EXPECT_EQ (full().getActiveRoute(), Route::limiter);
        EXPECT_TRUE (full().getLimiterSlotPanel()->isVisible());
        EXPECT_EQ (writes.count, 0);
        EXPECT_EQ (storedRoute(), stored);
        EXPECT_TRUE (full().isRoutePersistenceEnabled());
        // Closes this pass's editor so that the next open() builds a new one from the next stored
        // name.
        editor.reset();
    }
}

TEST_F (EditorRoutes, StoredGraphsRouteHidesTheMetersUntilTheLimiterReturns)
{
    state().setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    open();
    auto& e = full();

    EXPECT_EQ (e.getActiveRoute(), Route::graphs);
    EXPECT_TRUE (e.getGraphPanel()->isVisible());
    EXPECT_FALSE (e.areMetersVisible());
    EXPECT_FALSE (e.getMeterRow()->isVisible());
    // Card and parameter differ on purpose here: the card shows that the meters are hidden, while
    // nav8_button keeps the user's own choice for when the graphs close.
    EXPECT_FALSE (rail().getCardState (Card::meters));
    EXPECT_TRUE (parameterOn ("nav8_button")) << "the auto-hide writes no parameter";
    EXPECT_TRUE (parameterOn ("nav1_button"));
    EXPECT_FALSE (parameterOn ("nav2_button"));
    EXPECT_TRUE (rail().getCardState (Card::graphs));

    click (Card::limiter);
    EXPECT_EQ (e.getActiveRoute(), Route::limiter);
    EXPECT_TRUE (e.areMetersVisible());
    EXPECT_TRUE (e.getMeterRow()->isVisible());
    EXPECT_TRUE (rail().getCardState (Card::meters));
    EXPECT_FALSE (rail().getCardState (Card::graphs));
    EXPECT_FALSE (e.getGraphPanel()->isVisible());
    EXPECT_EQ (storedRoute(), "limiter");
}

// Meter clicks made inside the graph view do not outlast it. The meters are visible on entry, get
// hidden automatically, are clicked on and then off, and still come back visible on leaving,
// because the state from entry is what is restored.
TEST_F (EditorRoutes, StateSavedOnEnteringTheFullGraphViewWins)
{
    open();
    auto& e = full();
    click (Card::graphs);
    // The clicks below depend on this: if the meters were still showing, the first click would
    // switch them off and the second on.
    ASSERT_TRUE (e.areMetersAutoHidden());
    ASSERT_FALSE (e.areMetersVisible());

    click (Card::meters); // on
    EXPECT_TRUE (e.areMetersVisible());
    click (Card::meters); // off
    EXPECT_FALSE (e.areMetersVisible());

    click (Card::graphs); // off: route input, meters as before entering
    EXPECT_EQ (e.getActiveRoute(), Route::input);
    EXPECT_TRUE (e.areMetersVisible());
    EXPECT_TRUE (e.getWaveformContainer()->isVisible());
    EXPECT_FALSE (parameterOn ("nav1_button"));
}

// nav1_button, nav2_button and nav5_button act as an exclusive group: switching one on clears the
// one that was on before, whether the change began at a card or at a parameter.
TEST_F (EditorRoutes, CardsAndParametersMoveEachOtherBothWays)
{
    open();
    auto& e = full();

    // A card click writes its parameter and switches the region.
    click (Card::graphs);
    EXPECT_TRUE (parameterOn ("nav1_button"));
    EXPECT_FALSE (parameterOn ("nav2_button"));
    EXPECT_EQ (e.getActiveRoute(), Route::graphs);
    EXPECT_EQ (storedRoute(), "graphs");

    click (Card::adaptiveDrive);
    EXPECT_TRUE (parameterOn ("nav5_button"));
    EXPECT_FALSE (parameterOn ("nav2_button"));
    EXPECT_FALSE (parameterOn ("nav1_button"));
    EXPECT_FALSE (rail().getCardState (Card::limiter));
    EXPECT_EQ (e.getActiveRoute(), Route::input);
    EXPECT_TRUE (parameterOn ("waveformON"));
    EXPECT_FALSE (e.getWaveformContainer()->getOverlay().getModel().flags.collapsed) << "the timeline opens with the route";

    click (Card::limiter);
    EXPECT_TRUE (parameterOn ("nav2_button"));
    EXPECT_FALSE (parameterOn ("nav5_button"));
    EXPECT_FALSE (rail().getCardState (Card::adaptiveDrive));
    EXPECT_EQ (e.getActiveRoute(), Route::limiter);

    // A parameter changed by the host or a preset moves the card, which switches the region.
    setParameter ("nav1_button", 1.0f);
    pump (5);
    EXPECT_TRUE (rail().getCardState (Card::graphs));
    EXPECT_EQ (e.getActiveRoute(), Route::graphs);
    EXPECT_FALSE (parameterOn ("nav2_button"));

    // The braced list needs one tuple type for its rows, so a panel added here must have a query
    // with the same signature as the others.
    for (const auto& [id, card, isOpen] : { std::tuple { "nav7_button", Card::help, &Editor::isHelpPanelOpen },
             std::tuple { "right_column_open", Card::split, &Editor::isRightColumnOpen },
             std::tuple { "nav3_button", Card::drive, &Editor::isDrivePanelOpen },
             std::tuple { "nav6_button", Card::test, &Editor::isTestColumnOpen } })
    {
        SCOPED_TRACE (id);
        setParameter (id, 1.0f);
        pump (5);
        EXPECT_TRUE (rail().getCardState (card));
        EXPECT_TRUE ((e.*isOpen)());
        setParameter (id, 0.0f);
        pump (5);
        EXPECT_FALSE (rail().getCardState (card));
        EXPECT_FALSE ((e.*isOpen)());
    }

    // The loop left this panel closed, so one click opens it; this covers the way from card to
    // parameter, which the loop does not.
    click (Card::split);
    EXPECT_TRUE (parameterOn ("right_column_open"));
    EXPECT_TRUE (e.isRightColumnOpen());
}

TEST_F (EditorRoutes, HostAutomationOnAnotherThreadReachesTheEditorOnTheMessageThread)
{
    open();
    auto& e = full();

    std::thread automation ([this]
        { setParameter ("nav7_button", 1.0f); });
    // Once the thread has ended the change has been made, yet no message can run before the first
    // pump, so the next check sees the state in between.
    automation.join();
    EXPECT_FALSE (e.isHelpPanelOpen()) << "nothing is touched off the message thread";
    EXPECT_TRUE (pumpUntil ([&]
        { return e.isHelpPanelOpen(); }));
    EXPECT_TRUE (rail().getCardState (Card::help));
}

TEST_F (EditorRoutes, PostingOperationsRunOnTheMessageThreadAndNotAfterTheEditorHasGone)
{
    open();
    auto& e = full();

    std::thread worker ([&e]
        { e.setRightColumnOpen (true); });
    worker.join();
    EXPECT_FALSE (e.isRightColumnOpen());
    EXPECT_TRUE (pumpUntil ([&]
        { return e.isRightColumnOpen(); }));
    // The card follows the column although the parameter stays off, unlike a click on the same
    // card, which writes it.
    EXPECT_TRUE (rail().getCardState (Card::split));
    EXPECT_FALSE (parameterOn ("right_column_open")) << "the editor never writes the split parameter";

    // Posted, then the editor is deleted before the message runs.
    PropertyCounter routeWrites (state(), "ui_editor_last_main_route");
    std::thread late ([&e]
        {
            e.setRightColumnOpen (false);
            e.setGraphPanelVisible (true);
            e.setActiveMainRoute (Route::input); });
    // Joining before the reset keeps the calls themselves on a live editor; only the messages they
    // posted outlive it.
    late.join();
    editor.reset();
    // Gives the leftover messages their chance to run; one that still used the deleted editor
    // would do so here.
    pump (50);
    EXPECT_EQ (routeWrites.count, 0);
}

TEST_F (EditorRoutes, TooltipParameterAttachesAndDetachesTheTooltip)
{
    open();
    auto& e = full();
    auto* tooltip = e.getEventTooltip();
    ASSERT_EQ (tooltip->getAttachedComponent(), &e) << "on by default";

    // Called on the message thread, the change takes effect before the call returns, so no pump is
    // needed. The value is read as a switch: 0.4 is off and 0.6 is on.
    e.parameterChanged ("tooltip_enabled", 0.4f);
    EXPECT_EQ (tooltip->getAttachedComponent(), nullptr);
    EXPECT_FALSE (tooltip->isShowing());

    e.parameterChanged ("nav1_button", 1.0f);
    // An id that merely begins with the right name must not match.
    e.parameterChanged ("tooltip_enabledX", 1.0f);
    EXPECT_EQ (tooltip->getAttachedComponent(), nullptr) << "other ids change nothing";

    e.parameterChanged ("tooltip_enabled", 0.6f);
    EXPECT_EQ (tooltip->getAttachedComponent(), &e);

    // From the audio thread (host automation): applied on the message thread.
    std::thread automation ([this]
        { setParameter ("tooltip_enabled", 0.0f); });
    automation.join();
    EXPECT_EQ (tooltip->getAttachedComponent(), &e);
    EXPECT_TRUE (pumpUntil ([&]
        { return tooltip->getAttachedComponent() == nullptr; }));

    // Opened with the tooltips off, the editor does not attach them.
    editor.reset();
    // The parameter still holds the 0 set by the automation thread, and the new editor starts from
    // it.
    open();
    EXPECT_EQ (full().getEventTooltip()->getAttachedComponent(), nullptr);
}

// Guards against the editor's "tooltip_enabled" listener posting a message when the host
// automates the parameter on the audio thread: posting allocates and takes the queue's lock.
TEST_F (EditorRoutes, TooltipAutomationOnTheAudioThreadNeitherAllocatesNorLocks)
{
    open();
    auto& e = full();
    auto* tooltip = e.getEventTooltip();
    ASSERT_EQ (tooltip->getAttachedComponent(), &e);

    const juce::String id ("tooltip_enabled"); // the framework's id, made before counting
    auto* parameter = parameters().getParameter (id);
    std::size_t allocations = 0, locks = 0;
    std::thread audio ([&]
        {
            // Values alternate 0, 1, 0 and so on. The tooltip starts on, so each call is a real
            // change, and the last pass, i = 40, gives 0.
            for (int i = 0; i < 41; ++i) // ends off
            {
                const auto value = (float) (i % 2);
                // Kept ahead of the counters so that only the listener call is measured.
                // setValue() does not notify listeners by itself, hence the direct call to
                // parameterChanged().
                parameter->setValue (value);
                ScopedAllocationCounter allocationCounter;
                ScopedLockCounter lockCounter;
                e.parameterChanged (id, value);
                allocations += allocationCounter.count();
                locks += lockCounter.count();
            } });
    audio.join();
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);

    // The changes in between may be skipped, but the final value has to arrive although nothing
    // was posted for it.
    EXPECT_TRUE (pumpUntil ([&]
        { return tooltip->getAttachedComponent() == nullptr; }));

    // Back on from the audio thread: the message thread attaches the tooltip again.
    std::thread on ([&]
        {
            parameter->setValue (1.0f);
            e.parameterChanged (id, 1.0f); });
    on.join();
    EXPECT_TRUE (pumpUntil ([&]
        { return tooltip->getAttachedComponent() == &e; }));
}

TEST_F (EditorRoutes, OptimisationNavStateWritesOnlyAChange)
{
    open();
    auto& e = full();
    ParameterWrites writes (*parameters().getParameter ("nav4_button"));

    // Expected counts run 0, 1, 1: asking for the state the parameter already has must not reach
    // the host as a change.
    e.setOptimizationNavState (false);
    EXPECT_EQ (writes.count, 0);
    e.setOptimizationNavState (true);
    EXPECT_EQ (writes.count, 1);
    e.setOptimizationNavState (true);
    EXPECT_EQ (writes.count, 1);
    EXPECT_TRUE (parameterOn ("nav4_button"));
}

TEST_F (EditorRoutes, ClosingTheInputRouteFromItsCardKeepsTheRoute)
{
    open();
    auto& e = full();
    e.showInputRoute();
    ASSERT_EQ (e.getActiveRoute(), Route::input);
    ASSERT_TRUE (parameterOn ("nav5_button"));

    // Afterwards the route is still input while its card and nav5_button are off, so the card's
    // state cannot be used to tell which route is active.
    e.setInputRouteOpen (false);
    EXPECT_EQ (e.getActiveRoute(), Route::input);
    EXPECT_TRUE (e.getWaveformContainer()->isVisible());
    EXPECT_TRUE (e.getWaveformContainer()->getOverlay().getModel().flags.collapsed) << "only the timeline folds";
    EXPECT_TRUE (parameterOn ("waveformON"));
    EXPECT_FALSE (parameterOn ("nav5_button"));
    EXPECT_FALSE (rail().getCardState (Card::adaptiveDrive));
}

TEST_F (EditorRoutes, StoredInputAndLimiterRoutesAreRestored)
{
    state().setProperty ("ui_editor_last_main_route", "input", nullptr);
    open();
    EXPECT_EQ (full().getActiveRoute(), Route::input);
    EXPECT_TRUE (full().getWaveformContainer()->isVisible());
    EXPECT_TRUE (rail().getCardState (Card::adaptiveDrive));
    EXPECT_TRUE (parameterOn ("nav5_button"));

    click (Card::limiter);
    EXPECT_EQ (storedRoute(), "limiter");
    editor.reset();

    // Reads back the name stored by the click, not one placed by the test.
    open();
    EXPECT_EQ (full().getActiveRoute(), Route::limiter);
}

// Guards against reopening a project dirtying it: the restored input route switched the waveform
// on through the host even when it already was, so the host heard of a change nobody made.
TEST_F (EditorRoutes, TheRestoredInputRouteTellsTheHostOnlyOfAWaveformThatWasOff)
{
    state().setProperty ("ui_editor_last_main_route", "input", nullptr);
    auto& waveformOn = *parameters().getParameter ("waveformON");
    for (const bool wasOn : { true, false })
    {
        SCOPED_TRACE (wasOn ? "already on" : "off");
        setParameter ("waveformON", wasOn ? 1.0f : 0.0f);
        // Made after the starting value is set and before opening, so that setup is not counted as
        // a write by the editor.
        ParameterWrites writes (waveformOn);
        open();
        // Lets a write that was posted during opening land before the count is checked.
        pump (10);
        ASSERT_EQ (full().getActiveRoute(), Route::input);
        EXPECT_TRUE (parameterOn ("waveformON"));
        EXPECT_EQ (writes.count, wasOn ? 0 : 1);
        EXPECT_FALSE (full().getWaveformContainer()->getOverlay().getModel().flags.collapsed) << "the timeline opens all the same";
        EXPECT_TRUE (full().getWaveformContainer()->getPowerToggle().getToggleState());
        editor.reset();
    }
}
