#include "ui/editor/EditorTestSupport.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/navigation/HelpPanel.h"
#include "ui/navigation/NavigationPanel.h"

using namespace EditorTest;
using Card = NavigationPanel::Card;

namespace
{
// Moves the display's real pointer: runs one at a time with the other "Pointer" suites.
class NavigationHelpPointer : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        open();
        full().setHelpPanelOpen (true);
        // The relay is stepped by hand: a tick of its own right after the language switch would
        // show the hovered card's new text over the hint the switch puts there.
        full().getTooltipRelay()->stopTimer();
        window = std::make_unique<WidgetTest::Window> (*editor, WidgetTest::Window::Input::pointer);
    }

    void TearDown() override
    {
        window.reset();
        LocaleManager::getInstance().setLanguage ("en");
        EditorFixture::TearDown();
    }

    juce::Point<float> over (juce::Component& c, int dx = 0)
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre().translated (dx, 0)).toFloat();
    }

    void relayTick() { full().getTooltipRelay()->timerCallback(); }

    std::unique_ptr<WidgetTest::Window> window;
};
} // namespace

TEST_F (NavigationHelpPointer, HoveredCardsExplainThemselvesInTheCurrentLanguage)
{
    auto& rail = *full().getNavigationPanel();
    auto& help = *full().getHelpPanel();
    auto& graphs = rail.getCard (Card::graphs);

    window->hover (over (graphs));
    relayTick();
    EXPECT_EQ (help.getShownText(), "Open visual analyzers for frequency, waveform, loudness, and vectorscope views.");

    auto& split = rail.getCard (Card::split);
    window->hover (over (split));
    relayTick();
    EXPECT_EQ (help.getShownText(), "Show or hide the optional second panel column.");

    // German: the hint at once, then the card's German text once the pointer moves on it.
    setCurrentLanguageIndex (parameters(), 4);
    ASSERT_TRUE (pumpUntil ([&]
        { return help.getShownText() == "Bewegen Sie die Maus über einen Parameter, um detaillierte Informationen zu sehen."; }));

    window->hover (over (graphs, 3));
    relayTick();
    const auto german = LocaleManager::getInstance().getText ("navigationpanel_graphs_description");
    EXPECT_NE (german, "Open visual analyzers for frequency, waveform, loudness, and vectorscope views.");
    EXPECT_EQ (help.getShownText(), german);
    EXPECT_EQ (help.getCaption(), "HILFE");
    window->leave();
}
