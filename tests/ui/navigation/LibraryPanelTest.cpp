/*
 * Drives the sliding drawer through opening, closing, turning round halfway, page changes and tab
 * layout. The drawer reads its time from a replaceable clock, so a test sets the time and calls
 * the timer callback itself instead of waiting. Page hooks and the opened and closed callbacks all
 * write into one event list, which shows both what was told and in which order. A slide has to be
 * run to its end before the tests expect the opened or closed event.
 */
#include "ui/navigation/LibraryPanel.h"
#include "ui/navigation/NavigationTestSupport.h"

using namespace NavigationTest;

namespace
{
/** The drawer in an 800 x 600 parent, on a clock the test moves by hand. */
class LibraryPanelFixture : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the language is then fixed to English because the tab
        // texts, and with them the tab widths, depend on it.
        WidgetTest::WidgetFixture::SetUp();
        LocaleManager::getInstance().setLanguage ("en");
        parent.setSize (800, 600);
        // Added without being made visible, so the tests start from a closed drawer that show()
        // has to reveal.
        parent.addChildComponent (drawer);
        // With this clock time stands still between steps: a real timer tick during a pump finds
        // the same time and moves nothing.
        drawer.clock = [this]
        { return now; };
        drawer.onOpened = [this]
        { events.add ("opened"); };
        drawer.onClosed = [this]
        { events.add ("closed"); };
    }

    void TearDown() override
    {
        // The locale manager is shared by the whole process, so a test that switched to Russian
        // must not leave that language to the next one.
        LocaleManager::getInstance().setLanguage ("en");
        WidgetTest::WidgetFixture::TearDown();
    }

    /** A page whose hooks write into the event list. */
    juce::Component* addPage (const juce::String& id, const juce::String& nameKey = "presetpanel_title")
    {
        // The id is captured by value, as the hooks outlive this call and run when the drawer
        // shows or hides the page.
        LibraryPanel::PageHooks hooks;
        hooks.onShow = [this, id]
        { events.add ("show " + id); };
        hooks.onHide = [this, id]
        { events.add ("hide " + id); };
        return drawer.addPage (id, nameKey, std::make_unique<juce::Component>(), std::move (hooks));
    }

    /** One timer step at this time. */
    void stepAt (juce::int64 ms)
    {
        // The time must be set before the callback, which reads it through the clock.
        now = ms;
        drawer.timerCallback();
    }

    void runSlideFrom (juce::int64 startMs)
    {
        // Ends when the drawer stops its own timer. If the timer is not running at the start, no
        // step is made.
        for (auto t = startMs; drawer.isTimerRunning(); t += LibraryPanel::stepMs)
            stepAt (t);
    }

    juce::Component parent;
    LibraryPanel drawer;
    juce::int64 now = 0;
    juce::StringArray events;
};

// 40 + floor (560 * ease (t)) - 560, with the ease worked out apart from the product's code.
constexpr std::pair<int, int> openingPositions[] = { { 0, -520 }, { 8, -520 }, { 48, -477 }, { 120, -177 }, { 150, -86 }, { 200, -5 },
    { 300, 40 } };
} // namespace

TEST_F (LibraryPanelFixture, SlidesDownFromAboveItsPlaceAtEightMillisecondSteps)
{
    addPage ("presets");
    EXPECT_FALSE (drawer.isVisible());

    drawer.show();
    EXPECT_TRUE (drawer.isVisible());
    EXPECT_TRUE (drawer.isTimerRunning());
    EXPECT_EQ (drawer.getTimerInterval(), 8);
    // The drawer is as high as the parent below the 40 px top band: 600 - 40 = 560. Its closed
    // place is one drawer height above its open one: 40 - 560 = -520.
    EXPECT_EQ (drawer.getBounds(), juce::Rectangle<int> (0, -520, 800, 560)) << "fully above its area";

    // One pixel either way is allowed, because the table was worked out separately and rounding
    // may differ.
    for (const auto& [ms, y] : openingPositions)
    {
        stepAt (ms);
        EXPECT_NEAR (drawer.getY(), y, 1) << ms << " ms";
    }

    EXPECT_FALSE (drawer.isTimerRunning());
    EXPECT_EQ (drawer.getBounds(), juce::Rectangle<int> (0, 40, 800, 560)) << "below the top band";
    EXPECT_EQ (events.joinIntoString (","), "show presets,opened");

    // A second show() must neither restart the slide nor repeat the events, as the list checked
    // further down would then hold more entries.
    drawer.show();
    EXPECT_FALSE (drawer.isTimerRunning()) << "a fully shown drawer stays as it is";

    // The page is told at once, but "closed" has to wait until the slide has ended.
    drawer.hide();
    EXPECT_EQ (events.joinIntoString (","), "show presets,opened,hide presets") << "hidden at once";
    runSlideFrom (1000);
    EXPECT_FALSE (drawer.isVisible());
    EXPECT_EQ (drawer.getProgress(), 0.0f);
    EXPECT_EQ (events.joinIntoString (","), "show presets,opened,hide presets,closed");
    EXPECT_FALSE (drawer.getBackdrop().isRenderCacheValid()) << "its picture is dropped while closed";

    drawer.hide();
    EXPECT_FALSE (drawer.isTimerRunning()) << "a closed drawer stays as it is";
    EXPECT_EQ (events.size(), 4);
}

// Regression: hiding the drawer while it opened made it jump to fully shown before it slid up,
// and told the page onHide although it had never heard onShow.
TEST_F (LibraryPanelFixture, HidingWhileOpeningRunsBackFromWhereItIs)
{
    addPage ("presets");
    drawer.show();
    // Stops at 120 of the 300 ms, where 343 of the 560 px are in view: -520 + 343 = -177.
    for (juce::int64 t = 0; t <= 120; t += 8)
        stepAt (t);
    ASSERT_NEAR (drawer.getY(), -177, 1);

    drawer.hide();
    stepAt (120);
    EXPECT_NEAR (drawer.getY(), -177, 1) << "no jump";
    // The way back takes the full 300 ms for the shorter distance. After 150 ms the opening table
    // has covered 434 of 560 px, or 0.775, so about 77 of the 343 px are left: -520 + 77 = -443.
    stepAt (270);
    EXPECT_NEAR (drawer.getY(), -443, 1);
    stepAt (420);
    EXPECT_EQ (drawer.getY(), -520);
    EXPECT_FALSE (drawer.isVisible());
    EXPECT_EQ (events.joinIntoString (","), "closed") << "no onHide without onShow";

    // Shown again while closing: it turns round where it is, too.
    now = 1000;
    drawer.show();
    runSlideFrom (1000);
    now = 2000;
    drawer.hide();
    // Two steps bring the drawer to somewhere between its end places; the asserts make sure of
    // that, since a finished slide would have nothing to turn round.
    stepAt (2000);
    stepAt (2100);
    const auto y = drawer.getY();
    ASSERT_GT (y, -520);
    ASSERT_LT (y, 40);
    drawer.show();
    stepAt (2100);
    EXPECT_EQ (drawer.getY(), y);
    runSlideFrom (2108);
    EXPECT_EQ (drawer.getY(), 40);
    // The interrupted closing adds no second "closed", yet the page hears onShow again because it
    // had already been told it was hidden.
    EXPECT_EQ (events.joinIntoString (","), "closed,show presets,opened,hide presets,show presets,opened");
}

TEST_F (LibraryPanelFixture, PagesHearTheirHooksOnlyWhileTheDrawerIsOpen)
{
    addPage ("presets");
    addPage ("layouts", "some_unknown_key");
    EXPECT_EQ (drawer.getCurrentPageId(), "presets") << "the first page added";

    drawer.showPageById ("layouts");
    EXPECT_TRUE (events.isEmpty()) << "a closed drawer tells nobody";
    drawer.showPageById ("nothing");
    EXPECT_EQ (drawer.getCurrentPageId(), "layouts");

    drawer.show();
    // Both pages were current at some point before the drawer was down, but only the one current
    // at the end of the slide hears onShow.
    drawer.showPageById ("presets"); // while sliding: heard when the drawer is down
    runSlideFrom (0);
    EXPECT_EQ (events.joinIntoString (","), "show presets,opened");
    EXPECT_TRUE (drawer.getPage (0).content->isVisible());
    EXPECT_FALSE (drawer.getPage (1).content->isVisible());
    // The page fills the drawer below its 44 px header: 560 - 44 = 516.
    EXPECT_EQ (drawer.getPage (0).content->getBounds(), juce::Rectangle<int> (0, 44, 800, 516));

    juce::String changedTo;
    drawer.onPageChanged = [&] (const LibraryPanel::Page& page)
    { changedTo = page.id; };
    // triggerClick() delivers the click through the message queue, so the pump has to run before
    // anything is checked.
    drawer.getPage (1).tabButton->triggerClick();
    pump (5);
    EXPECT_EQ (changedTo, "layouts");
    EXPECT_EQ (events.joinIntoString (","), "show presets,opened,hide presets,show layouts");
    EXPECT_TRUE (drawer.getPage (1).tabButton->getToggleState());
    EXPECT_FALSE (drawer.getPage (0).tabButton->getToggleState());

    // Clicking the current tab keeps it current.
    drawer.getPage (1).tabButton->triggerClick();
    pump (5);
    EXPECT_TRUE (drawer.getPage (1).tabButton->getToggleState());

    // Page numbers outside the list, above or below, leave the current page as it is.
    drawer.showPage (5, true);
    drawer.selectPage (-1);
    EXPECT_EQ (drawer.getCurrentPageId(), "layouts");
}

TEST_F (LibraryPanelFixture, CloseButtonSlidesItUpAndTellsTheOwner)
{
    addPage ("presets");
    drawer.show();
    runSlideFrom (0);
    auto closed = 0;
    drawer.onCloseClicked = [&]
    { ++closed; };

    drawer.getCloseButton().triggerClick();
    pump (5);
    // isOpen() already turns false when the slide up begins; the drawer need not have reached its
    // closed place.
    EXPECT_FALSE (drawer.isOpen());
    EXPECT_EQ (closed, 1);
    // 12 px from the right edge, 800 - 12 - 30 = 758, and centred in the 44 px header: (44 - 30) /
    // 2 = 7.
    EXPECT_EQ (drawer.getCloseButton().getBounds(), juce::Rectangle<int> (758, 7, 30, 30));
}

TEST_F (LibraryPanelFixture, TabWidthsFollowTheirTexts)
{
    addPage ("presets");
    drawer.setSize (800, 560);
    EXPECT_EQ (drawer.getPage (0).tabButton->getBounds(), juce::Rectangle<int> (12, 4, 90, 36)) << "one short tab: at least 90";

    // A header narrower than its tabs: margins of 12, the last tabs cut at the edge.
    for (auto* id : { "b", "c", "d", "e", "f" })
        addPage (id);
    drawer.setSize (300, 560);
    // Taken from the drawer so that the sums below hold for whatever font the machine has; the end
    // of the test checks the measured width itself.
    const auto textWidth = drawer.getPage (0).cachedTabTextWidth;
    ASSERT_GT (textWidth, 0);
    EXPECT_EQ (drawer.getPage (0).tabButton->getWidth(), textWidth + 12);
    // Left margin 12, the first tab's text plus 12, then a gap of 8. All six tabs share one text,
    // so uncut the sixth would start at 112 + 5 * textWidth.
    EXPECT_EQ (drawer.getPage (1).tabButton->getX(), 12 + textWidth + 12 + 8);
    EXPECT_EQ (drawer.getPage (5).tabButton->getWidth(), 0);

    // A language switch measures again.
    LocaleManager::getInstance().setLanguage ("ru");
    // Called by hand after the switch, because the cached width belongs to the old text until the
    // drawer measures again.
    drawer.localeChanged();
    EXPECT_EQ (drawer.getPage (0).tabButton->getButtonText(), LocaleManager::getInstance().getText ("presetpanel_title"));
    EXPECT_EQ (drawer.getPage (0).cachedTabTextWidth,
        (int) std::ceil (juce::Font (14.0f, juce::Font::bold).getStringWidthFloat (LocaleManager::getInstance().getText ("presetpanel_title"))));
}

TEST_F (LibraryPanelFixture, ATickWithoutAParentStopsTheSlide)
{
    drawer.show();
    // The drawer takes its place from its parent's size, so a tick that finds no parent must end
    // the slide instead of working out a position.
    parent.removeChildComponent (&drawer);
    stepAt (8);
    EXPECT_FALSE (drawer.isTimerRunning());
}
