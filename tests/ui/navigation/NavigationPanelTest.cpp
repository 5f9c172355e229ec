/*
 * Tests the rail of navigation cards on its own, built on a processor but without an editor behind
 * it. Cards and side toggles follow parameters both ways, and the tests count writes to catch any
 * that are echoed back. The layout tests give exact bounds for roomy, tight and too small panels.
 * The adaptive drive readout has a timer that needs the panel on screen, so those tests put it in
 * a window; others call the timer callback by hand. The last test measures the texts of each
 * language against the space they are drawn in.
 */
#include "ui/navigation/NavigationPanel.h"
#include "support/MessagePump.h"
#include "ui/navigation/NavigationTestSupport.h"
#include "ui/theme/ThemeColours.h"

#include <thread>

using namespace NavigationTest;
using Card = NavigationPanel::Card;

namespace
{
class NavigationPanelFixture : public ProcessorFixture
{
protected:
    void TearDown() override
    {
        // The order matters: the window refers to the panel, and the panel to the processor that
        // the base fixture takes down.
        window.reset();
        panel.reset();
        ProcessorFixture::TearDown();
    }

    // Builds a new panel in place of the last one and lays it out by giving it a size. Parameters
    // set before the call are what the panel starts from. The empty default actions stand for a
    // rail with no editor. Call it before making a window, which stays tied to the panel it was
    // given.
    NavigationPanel& make (int width = 180, int height = 600, EditorActions actions = {})
    {
        panel = std::make_unique<NavigationPanel> (parameters(), *processor, std::move (actions));
        panel->setSize (width, height);
        return *panel;
    }

    /** On the desktop, so that the readout's timer may run. */
    NavigationPanel& makeShown (int width = 180, int height = 600)
    {
        make (width, height);
        window = std::make_unique<WidgetTest::Window> (*panel);
        return *panel;
    }

    // Valid only after make() or makeShown(), since there is no panel before that.
    NavigationCardButton& card (Card c) { return panel->getCard (c); }

    std::unique_ptr<NavigationPanel> panel;
    std::unique_ptr<WidgetTest::Window> window;
};

// Ties a card's side toggle to its parameter. Where inverted is true, the toggle is on while the
// parameter is off.
struct SideToggleCase
{
    Card card;
    const char* parameterId;
    bool inverted;
};

constexpr SideToggleCase sideToggles[] = {
    { Card::limiter, "limiter_bypass", true },
    { Card::adaptiveDrive, "inputLevelingEnabled", false },
    { Card::help, "tooltip_enabled", false },
};
} // namespace

TEST_F (NavigationPanelFixture, CardsAreNamedBoundAndTitledInTheirLanguage)
{
    make();
    const std::pair<Card, const char*> names[] = { { Card::graphs, "Graphs Column" }, { Card::limiter, "Limiter Column" },
        { Card::drive, "Drive Panel" }, { Card::adaptiveDrive, "Auto Input Column" }, { Card::test, "Test Column" },
        { Card::help, "Help Column" }, { Card::meters, "Meter Column" }, { Card::split, "Inspector Column" } };
    // The component name and the visible text are separate things: the graphs card is named
    // "Graphs Column" but reads "Graphs".
    for (const auto& [c, name] : names)
        EXPECT_EQ (card (c).getName(), name);

    EXPECT_EQ (card (Card::graphs).getButtonText(), "Graphs");
    EXPECT_EQ (card (Card::graphs).getTooltip(), "Open visual analyzers for frequency, waveform, loudness, and vectorscope views.");
    for (auto c : { Card::limiter, Card::adaptiveDrive, Card::help })
        EXPECT_TRUE (card (c).showsToggle());
    for (auto c : { Card::graphs, Card::drive, Card::test, Card::meters, Card::split })
        EXPECT_FALSE (card (c).showsToggle());
    for (auto c : { Card::help, Card::meters, Card::split })
        EXPECT_EQ (card (c).getMode(), NavigationCardButton::compactTile);
    // Of the three tiles, meters and split carry an icon, while help has a side toggle in that
    // place.
    EXPECT_TRUE (card (Card::meters).hasIcon());
    EXPECT_TRUE (card (Card::split).hasIcon());
    EXPECT_FALSE (card (Card::graphs).hasIcon());

    // The cards start from their parameters: nav1, nav2 and nav8 on, the rest off.
    EXPECT_TRUE (panel->getCardState (Card::graphs));
    EXPECT_TRUE (panel->getCardState (Card::limiter));
    EXPECT_TRUE (panel->getCardState (Card::meters));
    EXPECT_FALSE (panel->getCardState (Card::adaptiveDrive));
    EXPECT_FALSE (panel->getCardState (Card::split));

    // German from the language parameter, as a user switches it.
    setCurrentLanguageIndex (parameters(), 4);
    ASSERT_TRUE (pumpUntil ([&]
        { return LocaleManager::getInstance().getCurrentLanguage() == "de"; }));
    // The manager may have switched before the panel has heard of it, so the posted messages are
    // delivered before the texts are read.
    pump (10);
    EXPECT_EQ (card (Card::graphs).getButtonText(), LocaleManager::getInstance().getText ("navigationpanel_graphs_title"));
    EXPECT_NE (card (Card::limiter).getTooltip(), "Control loudness, safety, and limiter behavior for the current sound.");
    EXPECT_EQ (panel->getCommitCaption().getText(), LocaleManager::getInstance().getText ("navigationpanel_adaptive_drive_commit"));
}

TEST_F (NavigationPanelFixture, ConstructionWritesNoParameter)
{
    // The values are set before the panel exists, so the toggles must take them over from the
    // parameters. A control that pushed its own state instead would be caught as a write.
    setPlain ("limiter_bypass", 1.0f);
    setPlain ("inputLevelingEnabled", 1.0f);
    setPlain ("tooltip_enabled", 0.0f);

    // The counters start after the values above were set, so those writes are not counted. Each
    // sits behind a pointer and keeps its address while the vector grows.
    std::vector<std::unique_ptr<ParameterWrites>> writes;
    for (auto* id : { "nav1_button", "nav2_button", "nav3_button", "nav5_button", "nav6_button", "nav7_button", "nav8_button",
             "right_column_open", "limiter_bypass", "inputLevelingEnabled", "tooltip_enabled" })
        writes.push_back (std::make_unique<ParameterWrites> (parameter (id)));

    make();
    // Gives writes that are posted rather than made during construction the time to show up as
    // well.
    pump (20);
    for (auto& w : writes)
        EXPECT_EQ (w->count, 0) << w->parameter.getName (64);

    EXPECT_FALSE (card (Card::limiter).getSideToggle().getToggleState()) << "limiter bypassed";
    EXPECT_TRUE (card (Card::adaptiveDrive).getSideToggle().getToggleState());
    EXPECT_FALSE (card (Card::help).getSideToggle().getToggleState());
}

TEST_F (NavigationPanelFixture, SideTogglesWriteTheirParameters)
{
    make();
    for (const auto& c : sideToggles)
    {
        SCOPED_TRACE (c.parameterId);
        auto& toggle = card (c.card).getSideToggle();
        // Read from the toggle, so the check does not depend on a parameter's default.
        const auto before = toggle.getToggleState();

        toggle.triggerClick();
        pump (5);
        EXPECT_NE (toggle.getToggleState(), before);
        // For an inverted pair the parameter takes the toggle's old state. The limiter's toggle
        // goes from on to off, so its bypass becomes true, which is what the toggle showed before.
        EXPECT_EQ (on (c.parameterId), c.inverted ? before : ! before);

        toggle.triggerClick();
        pump (5);
        EXPECT_EQ (on (c.parameterId), c.inverted ? ! before : before);
    }
}

TEST_F (NavigationPanelFixture, HostChangesOnAnotherThreadMoveTheSideTogglesWithoutWritingBack)
{
    // The panel has to be on screen here: changes from another thread are picked up by a poll that
    // rests while the rail is hidden.
    makeShown();
    for (const auto& c : sideToggles)
    {
        SCOPED_TRACE (c.parameterId);
        auto& toggle = card (c.card).getSideToggle();
        const auto before = toggle.getToggleState();
        // The limiter's toggle is on and inverted, so the two are equal and the host sends 1,
        // bypass on. A toggle that is on and not inverted gets 0.
        const auto hostValue = before != c.inverted ? 0.0f : 1.0f; // the value that flips the toggle
        ParameterWrites writes (parameter (c.parameterId));

        std::thread host ([&]
            { parameter (c.parameterId).setValueNotifyingHost (hostValue); });
        // With the thread finished and no message delivered yet, a toggle that had moved could
        // only have been touched from the wrong thread.
        host.join();
        EXPECT_EQ (toggle.getToggleState(), before) << "nothing touched off the message thread";

        EXPECT_TRUE (pumpUntil ([&]
            { return toggle.getToggleState() != before; },
            20000));
        // A write back would be made in the change or in what it posts.
        ASSERT_TRUE (TestHelpers::deliverPostedMessages());
        EXPECT_EQ (writes.count, 1) << "only the host's own write";
    }
}

// Guards against host automation that arrived while the rail was hidden being lost: it is
// taken when the rail shows again.
TEST_F (NavigationPanelFixture, ChangesMadeOffTheMessageThreadWhileHiddenArriveWhenShown)
{
    make();
    std::thread host ([&]
        { parameter ("limiter_bypass").setValueNotifyingHost (1.0f); });
    host.join();
    // Long enough for a running poll to have ticked, which makes the unchanged toggle below
    // meaningful.
    pump (60);
    EXPECT_TRUE (card (Card::limiter).getSideToggle().getToggleState()) << "no poll while hidden";

    // No pump follows: showing the panel must fetch the missed value by itself, before the next
    // timer tick.
    window = std::make_unique<WidgetTest::Window> (*panel);
    EXPECT_FALSE (card (Card::limiter).getSideToggle().getToggleState());
}

TEST_F (NavigationPanelFixture, WithoutAnEditorCardsOnlyFollowTheirParameters)
{
    make();
    // Watches the parameters of the limiter and adaptive drive cards, which an editor would clear
    // when graphs is switched on.
    ParameterWrites nav2 (parameter ("nav2_button")), nav5 (parameter ("nav5_button"));

    card (Card::graphs).triggerClick(); // on -> off
    card (Card::graphs).triggerClick(); // off -> on: would clear limiter and adaptive drive with an editor
    pump (5);
    EXPECT_TRUE (on ("nav1_button"));
    EXPECT_EQ (nav2.count, 0);
    EXPECT_EQ (nav5.count, 0);
    EXPECT_TRUE (panel->getCardState (Card::limiter));

    // Written on the message thread, so the card follows at once with no pump in between.
    setPlain ("nav8_button", 0.0f);
    EXPECT_FALSE (panel->getCardState (Card::meters));
}

//==============================================================================
TEST_F (NavigationPanelFixture, ThreeHundredPixelsCompactTheGraphsCardOnlyWhileLevelingIsOn)
{
    make (180, 300);
    // List cards are 54 px high with gaps of 5, starting at y 9: 9, 68 and 127. The third ends at
    // 181, the separator follows at 186 and the tiles 7 px below it at 193. The width is the
    // panel's less 5 px on each side.
    EXPECT_EQ (card (Card::adaptiveDrive).getBounds(), juce::Rectangle<int> (5, 9, 170, 54));
    EXPECT_EQ (card (Card::limiter).getBounds(), juce::Rectangle<int> (5, 68, 170, 54));
    EXPECT_EQ (card (Card::graphs).getBounds(), juce::Rectangle<int> (5, 127, 170, 54));
    EXPECT_EQ (card (Card::graphs).getMode(), NavigationCardButton::full);
    EXPECT_EQ (panel->getSeparatorY(), 186.0f);
    EXPECT_EQ (card (Card::meters).getBounds().getY(), 193);
    EXPECT_EQ (card (Card::meters).getHeight(), 66);
    EXPECT_FALSE (panel->getAdaptiveDriveValue().isVisible());
    // The drive and test cards exist in the rail but get no place in this layout.
    EXPECT_FALSE (card (Card::drive).isVisible());
    EXPECT_FALSE (card (Card::test).isVisible());

    // The parameter change shows the readout and lays the cards out again through a posted
    // message, hence the pump.
    setPlain ("inputLevelingEnabled", 1.0f);
    pump (10);
    EXPECT_TRUE (panel->getAdaptiveDriveValue().isVisible());
    EXPECT_EQ (card (Card::adaptiveDrive).getBounds(), juce::Rectangle<int> (5, 9, 170, 54));
    EXPECT_EQ (card (Card::limiter).getBounds(), juce::Rectangle<int> (5, 108, 170, 54)) << "after the 4 + 36 px readout slot";
    EXPECT_EQ (card (Card::limiter).getMode(), NavigationCardButton::full);
    // With the readout's 40 px the tiles would end at 259 + 40 = 299, past the 295 that a bottom
    // margin of 5 leaves. Cutting graphs from 54 to 40 px ends them at 285, so the limiter can
    // stay full.
    EXPECT_EQ (card (Card::graphs).getMode(), NavigationCardButton::condensed);
    EXPECT_EQ (card (Card::graphs).getBounds(), juce::Rectangle<int> (5, 167, 170, 40));
    EXPECT_EQ (card (Card::meters).getBounds(), juce::Rectangle<int> (5, 219, 53, 66)) << "(170 - 15 + 5) / 3";
}

TEST_F (NavigationPanelFixture, TooSmallAPanelShowsTheCardsThatFitInOrder)
{
    // Even condensed cards do not fit here. The first takes 9 to 49, the second starts at 54 and
    // is cut at 90, the panel's height less its 5 px margin.
    make (180, 95);
    EXPECT_TRUE (card (Card::adaptiveDrive).isVisible());
    EXPECT_TRUE (card (Card::limiter).isVisible());
    // The mode is chosen for the whole list, so graphs is condensed as well, although it has no
    // room and is hidden.
    for (auto c : { Card::adaptiveDrive, Card::limiter, Card::graphs })
        EXPECT_EQ (card (c).getMode(), NavigationCardButton::condensed);
    EXPECT_EQ (card (Card::limiter).getBounds(), juce::Rectangle<int> (5, 54, 170, 36)) << "cut to what is left";
    for (auto c : { Card::graphs, Card::meters, Card::help, Card::split })
        EXPECT_FALSE (card (c).isVisible());
    // 0 stands for a separator that was not placed, as the layout ran out of height before
    // reaching it.
    EXPECT_EQ (panel->getSeparatorY(), 0.0f);
}

TEST_F (NavigationPanelFixture, TilesShareTheirRowAndTheLastTakesWhatIsLeft)
{
    struct Case
    {
        int panelWidth;
        std::array<int, 3> x, widths;
    };
    // Two gaps of 5 are taken from the inner width and the rest is divided by three, rounded down.
    // At 201 px that is 191 - 10 = 181, so 60, 60 and the remaining 61; at 180 px it is 160, so
    // 53, 53 and 54.
    for (const auto& c : { Case { 200, { 5, 70, 135 }, { 60, 60, 60 } }, Case { 201, { 5, 70, 135 }, { 60, 60, 61 } },
             Case { 180, { 5, 63, 121 }, { 53, 53, 54 } } })
    {
        SCOPED_TRACE (c.panelWidth);
        // Each case gets a fresh panel, so no layout carries over from the width before.
        make (c.panelWidth, 600);
        const Card tiles[] = { Card::meters, Card::help, Card::split };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (card (tiles[i]).getX(), c.x[i]);
            EXPECT_EQ (card (tiles[i]).getWidth(), c.widths[i]);
            EXPECT_TRUE (card (tiles[i]).isVisible());
        }
    }
}

TEST_F (NavigationPanelFixture, ReadoutSlotOfTheNavigationColumn)
{
    // Set before the panel is built, so the readout is open from the first layout on.
    setPlain ("inputLevelingEnabled", 1.0f);
    make (180, 600);
    // The slot: (5, 67, 170, 36).
    EXPECT_EQ (panel->getAdaptiveDriveCaption().getBounds(), juce::Rectangle<int> (7, 67, 95, 13));
    EXPECT_EQ (panel->getAdaptiveDriveValue().getBounds(), juce::Rectangle<int> (7, 81, 95, 19));
    EXPECT_EQ (panel->getCommitButton().getBounds(), juce::Rectangle<int> (5 + 97, 67 + 6, 25, 25));
    EXPECT_EQ (panel->getCommitCaption().getBounds(), juce::Rectangle<int> (131, 67, 42, 36));
    EXPECT_EQ (panel->getAdaptiveDriveCaption().getText(), "ADAPT DRIVE");
    EXPECT_EQ (panel->getCommitCaption().getText(), "COMMIT");

    // A column too narrow for the readout gives its widgets no width.
    panel->setSize (14, 600);
    EXPECT_EQ (panel->getAdaptiveDriveValue().getWidth(), 0);
    EXPECT_EQ (panel->getCommitButton().getWidth(), 0);
}

//==============================================================================
TEST_F (NavigationPanelFixture, ReadoutShowsTheOffsetWithOneDecimal)
{
    setPlain ("inputLevelingEnabled", 1.0f);
    make();
    for (const auto& [offset, text] : { std::pair { 2.46f, "2.5 dB" }, std::pair { 0.0f, "0.0 dB" }, std::pair { 11.04f, "11.0 dB" } })
    {
        processor->adaptiveDriveOffsetDb.store (offset);
        // The panel is not on screen and its timer rests, so the tick that reads the new offset is
        // made by hand.
        panel->timerCallback();
        EXPECT_EQ (panel->getAdaptiveDriveValue().getText(), juce::String (text));
    }
}

TEST_F (NavigationPanelFixture, ReadoutTimerRunsAsFastAsWhatItShowsNeeds)
{
    makeShown();
    // Leveling is off and nothing is being evaluated, so the readout needs no ticks.
    EXPECT_EQ (panel->getReadoutTimerHz(), 0);
    EXPECT_FALSE (panel->isTimerRunning());

    // Leveling turned on by the host: the posted sync shows the readout and starts 10 Hz.
    setPlain ("inputLevelingEnabled", 1.0f);
    ASSERT_TRUE (pumpUntil ([&]
        { return panel->getAdaptiveDriveValue().isVisible(); }));
    EXPECT_TRUE (card (Card::adaptiveDrive).getSideToggle().getToggleState());
    EXPECT_EQ (panel->getReadoutTimerHz(), 10);
    // 1000 / 10 = 100 ms here; the 30 Hz below become 33 ms, as the interval is a whole number.
    EXPECT_EQ (panel->getTimerInterval(), 100);

    // An evaluation starts: 30 Hz, the pulse jumps to 0.5, then follows the cosine from its
    // minimum.
    processor->adaptivePhase.store (1);
    // From here to the end of the evaluation no messages are pumped, so the real timer cannot slip
    // in a tick and the number of pulse steps is exact.
    panel->timerCallback();
    EXPECT_EQ (panel->getReadoutTimerHz(), 30);
    EXPECT_EQ (panel->getTimerInterval(), 33);
    EXPECT_FLOAT_EQ (card (Card::adaptiveDrive).activityPulse, 0.5f);
    panel->timerCallback();
    // Each tick moves the pulse by 0.025 of a cycle. The first step of the cosine is about 0.006,
    // well below the 0.5 the pulse jumped to.
    EXPECT_NEAR (card (Card::adaptiveDrive).activityPulse, 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * 0.025f), 1.0e-4f);
    // 19 more ticks after the first make 20 * 0.025 = 0.5, half a cycle, where the cosine is -1
    // and the pulse reaches 1. A full cycle takes 40 ticks.
    for (int i = 0; i < 19; ++i)
        panel->timerCallback();
    EXPECT_NEAR (card (Card::adaptiveDrive).activityPulse, 1.0f, 1.0e-3f) << "the top of the pulse after 20 steps";

    // It ends: the pulse drops to 0 at the next tick and the timer to 10 Hz.
    processor->adaptivePhase.store (5);
    // The tick has to notice both things: the pulse is over, and leveling alone needs just the
    // slow rate.
    panel->timerCallback();
    EXPECT_FALSE (panel->isPulseActive());
    EXPECT_EQ (card (Card::adaptiveDrive).activityPulse, 0.0f);
    EXPECT_EQ (panel->getTimerInterval(), 100);

    // Leveling off: stopped.
    setPlain ("inputLevelingEnabled", 0.0f);
    ASSERT_TRUE (pumpUntil ([&]
        { return ! panel->getAdaptiveDriveValue().isVisible(); }));
    EXPECT_EQ (panel->getReadoutTimerHz(), 0);
    EXPECT_FALSE (panel->isTimerRunning());

    // An evaluation alone (leveling off) still pulses at 30 Hz.
    processor->laneBCollecting.store (true);
    panel->timerCallback();
    panel->updateReadoutTimer();
    EXPECT_EQ (panel->getReadoutTimerHz(), 30);
}

TEST_F (NavigationPanelFixture, ReadoutTimerWaitsWhileTheColumnIsNotShown)
{
    setPlain ("inputLevelingEnabled", 1.0f);
    make();
    // This is the rate the readout asks for, kept apart from whether the timer runs. That is how
    // showing the panel can start it with nothing else changing.
    EXPECT_EQ (panel->getReadoutTimerHz(), 10);
    EXPECT_FALSE (panel->isTimerRunning()) << "not on screen";

    window = std::make_unique<WidgetTest::Window> (*panel);
    EXPECT_TRUE (panel->isTimerRunning());
    // Taking the window away takes the panel off the screen, and the timer must stop with it
    // though leveling is still on.
    window.reset();
    EXPECT_FALSE (panel->isTimerRunning());
}

TEST_F (NavigationPanelFixture, CommitFoldsTheOffsetIntoDriveAndHidesTheReadout)
{
    setPlain ("drive", 18.0f);
    setPlain ("inputLevelingEnabled", 1.0f);
    makeShown();
    pump (10);
    processor->adaptiveDriveOffsetDb.store (3.0f);
    auto& history = processor->getProductStateHistory();
    // Counted after the parameters were set up, so the difference at the end comes from the commit
    // alone.
    const auto entries = history.getNumEntries();
    ASSERT_TRUE (panel->getCommitButton().isVisible());

    // A real click at the button's centre, in the panel's coordinates, so it also proves that
    // nothing lies over the button.
    window->click (panel->getCommitButton().getBounds().getCentre().toFloat());
    pump (20);

    // The plain sum of 18 and 3 would be 21; the drive is expected to end at 20.
    EXPECT_NEAR (plain ("drive"), 20.0f, 1.0e-3f);
    EXPECT_FALSE (on ("inputLevelingEnabled"));
    EXPECT_FALSE (panel->getAdaptiveDriveValue().isVisible());
    EXPECT_FALSE (panel->getCommitButton().isVisible());
    EXPECT_EQ (panel->getReadoutTimerHz(), 0);
    EXPECT_FALSE (panel->isTimerRunning());
    // Without the 40 px readout slot the limiter moves up from 108 to the place it has with
    // leveling off.
    EXPECT_EQ (card (Card::limiter).getY(), 68) << "the slot closed";
    EXPECT_FALSE (card (Card::adaptiveDrive).getSideToggle().getToggleState());
    // The commit changes the drive and switches leveling off, but it must be one history entry, so
    // a single undo takes back both.
    EXPECT_EQ (history.getNumEntries(), entries + 1);
    EXPECT_EQ (history.getEntry (history.getPosition()).label, "Commit adaptive drive");
}

TEST_F (NavigationPanelFixture, ThemeChangeRecoloursTheReadout)
{
    setPlain ("inputLevelingEnabled", 1.0f);
    make();
    const auto before = panel->getAdaptiveDriveCaption().findColour (juce::Label::textColourId);
    WidgetTest::useBrightTheme();
    // The labels hold their colours themselves, so a new theme reaches them only through this
    // call.
    panel->refreshTheme();
    const auto after = panel->getAdaptiveDriveCaption().findColour (juce::Label::textColourId);
    EXPECT_EQ (after, Theme::Colours::textSecondary.get());
    // Makes sure the two themes differ in this colour; otherwise the check above would pass
    // without any recolouring.
    EXPECT_NE (after, before);
    EXPECT_EQ (panel->getCommitCaption().findColour (juce::Label::textColourId).getAlpha(), 0xb8);
}

TEST_F (NavigationPanelFixture, SeparatorRunsFromTheSecondaryToThePrimaryAccent)
{
    make (180, 600);
    const auto image = WidgetTest::snapshot (*panel);
    savePng (image, "navigation-panel-default");
    // The separator's position is a float, while a pixel is read at a whole number. The assert
    // rules out 0, the value for a separator that was not placed.
    const auto y = (int) panel->getSeparatorY();
    ASSERT_GT (y, 0);

    // Near its two ends the line takes the colours of the gradient's two ends.
    EXPECT_TRUE (WidgetTest::colourNear (image.getPixelAt (14, y), Theme::Colours::accentSecondary.get().interpolatedWith (Theme::Colours::accentPrimary, 14.0f / 180.0f), 12));
    EXPECT_TRUE (WidgetTest::colourNear (image.getPixelAt (165, y), Theme::Colours::accentSecondary.get().interpolatedWith (Theme::Colours::accentPrimary, 165.0f / 180.0f), 12));
}

//==============================================================================
namespace
{
/** Whether a text fitted into an area as the framework draws it (shrunk down to the minimum
    scale, then cut with dots) keeps all of its characters. */
bool fitsUncut (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, int maximumLines, float minimumScale)
{
    // Laid out but not painted: the arrangement holds the characters that would be drawn, after
    // any shrinking and cutting.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centredLeft,
        maximumLines, minimumScale);

    // Spaces are left out on both sides of the comparison, since a line break may swallow one. A
    // cut text still differs, as dots stand in for its missing letters.
    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (! glyphs.getGlyph (i).isWhitespace())
            drawn << juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    return drawn == text.removeCharacters (" \t");
}
} // namespace

// Guards against card titles and readout captions cut with dots in a language whose texts were
// longer than the rail's 180 px column holds.
TEST_F (NavigationPanelFixture, EveryLanguageFitsTheRailUncut)
{
    // Opens the readout, whose captions are measured at the end of each round.
    setPlain ("inputLevelingEnabled", 1.0f);
    make (180, 600);

    for (int language = 0; language < 7; ++language)
    {
        // The same index picks the parameter's choice and the language code, so both lists have to
        // keep the same order. Loading the language directly spares the test a wait for the
        // parameter's change to come through.
        setCurrentLanguageIndex (parameters(), language);
        LocaleManager::getInstance().loadEmbeddedLanguage (LocaleManager::getAvailableLanguageCodes()[language]);
        pump (10);
        SCOPED_TRACE (LocaleManager::getInstance().getCurrentLanguage());

        // List cards: a bold 14 px title row, 12 px in from each side, left of the side toggle's 31 px.
        for (auto c : { Card::adaptiveDrive, Card::limiter, Card::graphs })
        {
            auto& button = card (c);
            ASSERT_TRUE (button.isVisible());
            const auto title = button.getSurface().getUpperTitle();
            // A 170 px card leaves 170 - 24 = 146 px for its title, or 115 beside a side toggle.
            const auto width = (float) button.getWidth() - 24.0f - (button.showsToggle() ? 31.0f : 0.0f);
            // The upper-case title is measured, not the button text, because capitals run wider.
            // It may shrink to 0.78 of its width before it counts as too long.
            EXPECT_TRUE (fitsUncut (title, juce::Font (14.0f, juce::Font::bold), { 0.0f, 0.0f, width, 20.0f }, 1, 0.78f)) << title;
        }

        // Tiles: a bold 12 px title under the icon or toggle, 6 px in from each side.
        for (auto c : { Card::meters, Card::help, Card::split })
        {
            auto& tile = card (c);
            ASSERT_TRUE (tile.isVisible());
            const auto title = tile.getSurface().getUpperTitle();
            // A 53 px tile leaves 41 px of width, and 66 - 7 - 27 = 32 px of height below the
            // icon. The smaller minimum scale of 0.6 allows for that narrow space.
            const auto box = juce::Rectangle<float> (0.0f, 0.0f, (float) tile.getWidth() - 12.0f, (float) tile.getHeight() - 7.0f - 27.0f);
            EXPECT_TRUE (fitsUncut (title, juce::Font (12.0f, juce::Font::bold), box, 1, 0.6f)) << title;
        }

        // The readout's captions, in their labels' fonts and bounds.
        for (auto* label : { &panel->getAdaptiveDriveCaption(), &panel->getCommitCaption() })
        {
            // As many lines as the label's height holds, but at least one: a label slightly lower
            // than its font would otherwise come out at 0.
            const auto lines = juce::jmax (1, (int) ((float) label->getHeight() / label->getFont().getHeight()));
            EXPECT_TRUE (fitsUncut (label->getText(), label->getFont(), label->getLocalBounds().toFloat(), lines, label->getMinimumHorizontalScale()))
                << label->getText();
        }
    }
}
