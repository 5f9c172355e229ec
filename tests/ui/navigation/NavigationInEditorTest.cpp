/*
 * Runs the navigation parts inside a whole editor, where clicks, parameters and visible regions
 * have to agree. A card click writes its parameter and reaches the editor, which opens or closes
 * the matching region; a parameter change from the host takes the opposite way. The tests look at
 * all three ends: card state, parameter value and region. Drawers are brought to their end place
 * by one tick at a far future time, and the whole editor is also rendered in both themes.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/bars/TopBarPanel.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/navigation/HelpPanel.h"
#include "ui/navigation/LibraryPanel.h"
#include "ui/navigation/NavigationMasterPanel.h"
#include "ui/navigation/NavigationPanel.h"
#include "ui/navigation/OptimizationDataPanel.h"
#include "ui/theme/ThemeApplication.h"

#include <thread>

using namespace EditorTest;
using Card = NavigationPanel::Card;

namespace
{
class NavigationInEditor : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        open();
    }

    void TearDown() override
    {
        // The language is held by a process-wide manager, so the German set by one test is taken
        // back here.
        LocaleManager::getInstance().setLanguage ("en");
        EditorFixture::TearDown();
    }

    NavigationPanel& rail() { return *full().getNavigationPanel(); }

    /** A user's click on a card: the card toggles, its attachment writes the parameter and the
        card's click reaches the editor. */
    void click (Card card)
    {
        // The click is posted as a message; without the pump the checks that follow would still
        // see the old state.
        rail().getCard (card).triggerClick();
        pump (5);
    }

    // Ends a side drawer's slide in one tick. A missing host or one at rest is left alone, so
    // callers need not check whether a slide is under way.
    static void finishSlide (RightSlidePanelHost* host)
    {
        if (host == nullptr || ! host->isTimerRunning())
            return;
        // Far beyond the end of a slide. Half of the largest value leaves room for sums with this
        // time without overflow.
        host->clock = []
        { return std::numeric_limits<juce::int64>::max() / 2; };
        host->timerCallback();
        // The real clock has to come back, or the next slide would start from the far future and
        // later times would lie before its start.
        host->clock = []
        { return juce::Time::currentTimeMillis(); };
    }

    // The same for the library drawer, but without a look at its timer: call it after the drawer
    // was told to open or close.
    static void finishSlide (LibraryPanel& library)
    {
        library.clock = []
        { return std::numeric_limits<juce::int64>::max() / 2; };
        library.timerCallback();
        library.clock = []
        { return juce::Time::currentTimeMillis(); };
    }

    /** The whole host editor in the default and the bright theme. */
    void render (const juce::String& name)
    {
        for (const auto bright : { false, true })
        {
            SCOPED_TRACE (name + (bright ? " bright" : " default"));
            // The theme goes through the editor's state, as opposed to a panel being refreshed by
            // hand; the pump then lets the editor take it over before the snapshot.
            Theme::applyThemeSeeds (state(), bright ? Theme::makeFactoryThemeSeeds (WidgetTest::brightFactoryTheme) : Theme::ThemeSeeds {}, nullptr);
            editor->repaint();
            pump (10);
            const auto image = WidgetTest::snapshot (*editor);
            savePng (image, "navigation-" + name + (bright ? "-bright" : "-default"));
            // Each pixel must be opaque. One with an alpha below 255 means a spot that no
            // component painted fully.
            EXPECT_EQ (WidgetTest::countPixels (image, [] (juce::Colour c)
                           { return c.getAlpha() < 255; }),
                0);
        }
        // Back to the default theme, so that steps after a render do not run in the bright one.
        Theme::applyThemeSeeds (state(), Theme::ThemeSeeds {}, nullptr);
    }
};
} // namespace

TEST_F (NavigationInEditor, TheRailFillsTheNavigationColumn)
{
    auto& column = *full().getNavigationMasterPanel();
    EXPECT_EQ (column.getWidth(), 180);
    // The footer takes 46 px and a gap of 4 lies above it, hence the 50 px taken off the rail's
    // height.
    EXPECT_EQ (rail().getBounds(), juce::Rectangle<int> (0, 0, 180, column.getHeight() - 50));
    EXPECT_EQ (full().getNowPlayingPanel()->getBounds(), juce::Rectangle<int> (0, column.getHeight() - 46, 180, 46));

    // The cards show the editor's start state, whatever the parameters held.
    EXPECT_TRUE (rail().getCardState (Card::limiter));
    // The parameters alone would have this card on, as the rail's own tests show for nav1; the
    // editor's start state turns it off.
    EXPECT_FALSE (rail().getCardState (Card::graphs));
    EXPECT_TRUE (rail().getCardState (Card::meters));
    for (auto c : { Card::adaptiveDrive, Card::limiter, Card::graphs, Card::meters, Card::help, Card::split })
        EXPECT_TRUE (rail().getCard (c).isVisible());
}

TEST_F (NavigationInEditor, CardsAndParametersFollowEachOtherBothWays)
{
    // Each case pairs a card and its parameter with the question whether the editor's region is
    // open. The answer is asked for anew each time, through a function.
    auto& e = full();
    struct Case
    {
        Card card;
        const char* id;
        std::function<bool()> regionOpen;
    };
    const Case cases[] = {
        { Card::meters, "nav8_button", [&]
            { return e.areMetersVisible(); } },
        { Card::help, "nav7_button", [&]
            { return e.isHelpPanelOpen(); } },
        { Card::split, "right_column_open", [&]
            { return e.isRightColumnOpen(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Taken from the card, so the case works whether the region starts open or closed. The
        // host change at the end restores this value and the cases stay independent.
        const auto before = rail().getCardState (c.card);

        click (c.card);
        EXPECT_EQ (parameterOn (c.id), ! before) << "a click writes the parameter";
        EXPECT_EQ (c.regionOpen(), ! before);

        setParameter (c.id, before ? 1.0f : 0.0f);
        pump (5);
        EXPECT_EQ (rail().getCardState (c.card), before) << "a host change moves the card";
        EXPECT_EQ (c.regionOpen(), before);
    }

    // From the audio thread, too: the card and the region follow on the message thread.
    std::thread host ([&]
        { parameters().getParameter ("nav7_button")->setValueNotifyingHost (1.0f); });
    // Joined before the pump: the write is complete by then, and only the message thread's work is
    // left to wait for.
    host.join();
    EXPECT_TRUE (pumpUntil ([&]
        { return rail().getCardState (Card::help) && e.isHelpPanelOpen(); }));
}

TEST_F (NavigationInEditor, GraphsLimiterAndAdaptiveDriveAreOneChoice)
{
    auto& e = full();
    ASSERT_TRUE (rail().getCardState (Card::limiter));

    // The limiter is on at the start, so this click must both switch adaptive drive on and clear
    // the limiter. The editor does the clearing; a rail without one leaves the other cards alone.
    click (Card::adaptiveDrive);
    EXPECT_FALSE (parameterOn ("nav2_button"));
    EXPECT_TRUE (parameterOn ("nav5_button"));
    EXPECT_FALSE (rail().getCardState (Card::limiter));
    EXPECT_TRUE (rail().getCardState (Card::adaptiveDrive));
    EXPECT_FALSE (e.isLimiterColumnOpen());
    EXPECT_EQ (e.getActiveRoute(), Route::input);

    // Comes from adaptive drive, so nav5 is the one that has to be cleared here, while nav2 must
    // stay off.
    click (Card::graphs);
    EXPECT_TRUE (parameterOn ("nav1_button"));
    EXPECT_FALSE (parameterOn ("nav2_button"));
    EXPECT_FALSE (parameterOn ("nav5_button"));
    EXPECT_FALSE (rail().getCardState (Card::adaptiveDrive));
    EXPECT_EQ (e.getActiveRoute(), Route::graphs);

    click (Card::limiter);
    EXPECT_TRUE (parameterOn ("nav2_button"));
    EXPECT_FALSE (parameterOn ("nav1_button"));
    EXPECT_FALSE (rail().getCardState (Card::graphs));
    EXPECT_TRUE (e.isLimiterColumnOpen());
    EXPECT_EQ (e.getActiveRoute(), Route::limiter);

    // Graphs off only hides the graph panel.
    click (Card::graphs);
    click (Card::graphs);
    EXPECT_FALSE (e.isGraphPanelVisibleFlag());
    EXPECT_FALSE (parameterOn ("nav1_button"));
}

TEST_F (NavigationInEditor, SideTogglesSwitchTheLimiterLevelingAndHoverHelp)
{
    auto& limiter = rail().getCard (Card::limiter).getSideToggle();
    // The limiter's toggle shows the opposite of its parameter: switching the toggle off turns the
    // bypass on.
    limiter.triggerClick();
    pump (5);
    EXPECT_TRUE (parameterOn ("limiter_bypass"));

    rail().getCard (Card::adaptiveDrive).getSideToggle().triggerClick();
    pump (5);
    EXPECT_TRUE (parameterOn ("inputLevelingEnabled"));
    EXPECT_TRUE (rail().getAdaptiveDriveValue().isVisible()) << "the readout opens under the card";

    rail().getCard (Card::help).getSideToggle().triggerClick();
    pump (5);
    EXPECT_FALSE (parameterOn ("tooltip_enabled"));
}

TEST_F (NavigationInEditor, OptimisationDrawerSwitchesMeasuringOnAndShowsFiguresAtOnce)
{
    auto& e = full();
    // Measuring has to be off first, or the check after opening would prove nothing.
    ASSERT_FALSE (parameterOn ("nav4_button"));

    e.openOptimizationDataDrawer();
    EXPECT_TRUE (parameterOn ("nav4_button"));
    auto* page = e.getOptimizationDataPanel();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getOptimizationPanel().getMetricsUpdateCount(), 1) << "figures read as it opens, not at the next tick";
    EXPECT_EQ (page->getTitle().getText(), "OPTIMIZATION DATA");
    finishSlide (e.getOptimizationDataHost());

    // Its layout inside the 420 px drawer.
    EXPECT_EQ (page->getCloseButton().getBounds(), juce::Rectangle<int> (page->getWidth() - 42, 14, 30, 30));
    EXPECT_EQ (page->getTitle().getBounds(), juce::Rectangle<int> (12, 12, page->getWidth() - 24 - 38, 34));
    EXPECT_EQ (page->getOptimizationPanel().getBounds(), juce::Rectangle<int> (12, 58, page->getWidth() - 24, page->getHeight() - 70));

    // Its close button ends in the editor's hide, which switches measuring off.
    page->getCloseButton().triggerClick();
    pump (5);
    EXPECT_FALSE (e.isOptimizationDataDrawerOpen());
    EXPECT_FALSE (parameterOn ("nav4_button"));

    // Asked from another thread, it reads the figures on the message thread.
    std::thread other ([page]
        { page->prepareToShow(); });
    // After the join the count is still 1, because the thread has only asked for the update; the
    // figures are read once messages are delivered.
    other.join();
    EXPECT_EQ (page->getOptimizationPanel().getMetricsUpdateCount(), 1);
    EXPECT_TRUE (pumpUntil ([page]
        { return page->getOptimizationPanel().getMetricsUpdateCount() == 2; }));

    // A language change retitles it while hidden.
    setCurrentLanguageIndex (parameters(), 4);
    EXPECT_TRUE (pumpUntil ([page]
        { return page->getTitle().getText() == "OPTIMIERUNGSDATEN"; }));
}

TEST_F (NavigationInEditor, LibraryDrawerSlidesUnderTheTopBar)
{
    auto& e = full();
    auto& library = *e.getLibraryPanel();
    // Taken from the top bar: the preset page belongs to the preset control there and is shown
    // inside the library drawer.
    auto& presets = *e.getTopBar()->presetPage.getComponent();

    e.showPresetLibrary();
    EXPECT_TRUE (library.isOpen());
    EXPECT_FALSE (presets.isShown()) << "told only when the drawer is down";
    e.togglePresetLibrary(); // closed again while still opening
    EXPECT_FALSE (library.isOpen());
    finishSlide (library);
    EXPECT_FALSE (library.isVisible());
    EXPECT_FALSE (presets.isShown());

    e.showPresetLibrary();
    finishSlide (library);
    EXPECT_EQ (library.getBounds(), juce::Rectangle<int> (0, 40, e.getWidth(), e.getHeight() - 40));
    EXPECT_TRUE (presets.isShown());
    // A child with a higher index lies in front, so the top bar covers the drawer while it slides
    // through the band.
    EXPECT_GT (e.getIndexOfChildComponent (e.getTopBar()), e.getIndexOfChildComponent (&library));

    e.togglePresetLibrary();
    finishSlide (library);
    EXPECT_FALSE (presets.isShown());
}

TEST_F (NavigationInEditor, Pictures)
{
    auto& e = full();
    render ("leveling-off");

    setParameter ("inputLevelingEnabled", 1.0f);
    // 2.46 is shown with one decimal as 2.5. The readout is refreshed directly below, so the
    // picture does not depend on when the next timer tick comes.
    processor->adaptiveDriveOffsetDb.store (2.46f);
    pump (20);
    rail().refreshAdaptiveDriveReadout();
    ASSERT_EQ (rail().getAdaptiveDriveValue().getText(), "2.5 dB");
    render ("leveling-on");

    e.setHelpPanelOpen (true);
    render ("help-open");
    // Closed again so that the pictures after this one show their drawer without the help panel.
    e.setHelpPanelOpen (false);

    auto& library = *e.getLibraryPanel();
    e.showPresetLibrary();
    finishSlide (library);
    render ("library-open");
    e.togglePresetLibrary();
    finishSlide (library);

    e.openOptimizationDataDrawer();
    finishSlide (e.getOptimizationDataHost());
    render ("optimisation-open");
}
