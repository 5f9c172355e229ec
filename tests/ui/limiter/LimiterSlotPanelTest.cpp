/*
 * Checks the limiter panel from both sides: clicks on its toggles must reach the parameters, and
 * parameter writes must reach the toggles, the width and the layout. The fixture owns one panel at
 * a time inside a plain parent component, and settle() lets pending messages run between an action
 * and its check. Where a change arrives through the message loop at no fixed moment, the tests
 * wait with pumpUntil instead. A reference from makeSlot() is good only until the next makeSlot()
 * call, which replaces the panel.
 */
#include "ui/limiter/LimiterSlotPanel.h"
#include "support/BareProcessor.h"
#include "ui/limiter/ControlPanelTestSupport.h"

#include <thread>

using namespace ControlPanelTest;

namespace
{
class LimiterSlotPanelTest : public Fixture
{
protected:
    void TearDown() override
    {
        // The panel was built on the fixture's parameters and processor, so it has to go before
        // the base class tears down.
        slot.reset();
        Fixture::TearDown();
    }

    LimiterSlotPanel& makeSlot (int width = 700, int height = 600)
    {
        // The new panel is built before the old one is destroyed, so on a repeated call two panels
        // briefly share the same parameters.
        slot = std::make_unique<LimiterSlotPanel> (parameters(), *processor, nullptr);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*slot);
        slot->setBounds (0, 0, width, height);
        settle();
        return *slot;
    }

    // Owned here and not by the parent, as addAndMakeVisible takes no ownership.
    std::unique_ptr<LimiterSlotPanel> slot;
};
} // namespace

TEST_F (LimiterSlotPanelTest, PowerToggleAndBypassStayInverseWithoutWritingBack)
{
    auto& s = makeSlot();
    auto& power = s.getPowerToggle();
    ASSERT_FALSE (isOn ("limiter_bypass"));
    EXPECT_TRUE (power.getToggleState());

    auto* bypass = parameters().getParameter ("limiter_bypass");
    // Counts the writes of the host and of the panel alike, so an echo from the panel would push
    // the totals below past 1, 2 and 3.
    ParameterTraffic traffic (*bypass);

    // Switching the limiter off bypasses it, as one gesture.
    power.triggerClick();
    // triggerClick only posts the click; without this the toggle and the parameter would still
    // hold their old values.
    settle();
    EXPECT_FALSE (power.getToggleState());
    EXPECT_TRUE (isOn ("limiter_bypass"));
    EXPECT_EQ (traffic.writes, 1);
    EXPECT_EQ (traffic.gestureStarts, 1);
    EXPECT_EQ (traffic.gestureEnds, 1);

    // The host turning the bypass off again turns the toggle on, and nothing is written back.
    set ("limiter_bypass", 0.0f);
    settle();
    EXPECT_TRUE (power.getToggleState());
    EXPECT_EQ (traffic.writes, 2) << "only the host's own write";

    // The same from the host's audio thread reaches the toggle through the panel's poll.
    std::thread ([&]
        { bypass->setValueNotifyingHost (1.0f); })
        .join();
    // The thread has been joined, so the parameter is already on; only the toggle still has to
    // catch up on the message thread.
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return ! power.getToggleState(); }));
    EXPECT_EQ (traffic.writes, 3);
}

// Guards against the power click writing without a gesture: the product-state history
// recorded no entry for it.
TEST_F (LimiterSlotPanelTest, PowerClickIsOneHistoryEntry)
{
    auto& s = makeSlot();
    auto& history = processor->getProductStateHistory();
    const auto entries = history.getNumEntries();

    s.getPowerToggle().triggerClick();
    // Waits at most 500 ms for the first entry. The result is not checked here because the exact
    // count below fails on a timeout as well.
    WidgetTest::pumpUntil ([&]
        { return history.getNumEntries() > entries; },
        500);
    // Gives a surplus second entry the chance to appear before the count is compared.
    settle();
    EXPECT_EQ (history.getNumEntries(), entries + 1);
}

TEST_F (LimiterSlotPanelTest, SectionTogglesAreBoundToTheirParameters)
{
    auto& s = makeSlot();
    const bool defaults[] = { true, false, false, false };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (LimiterSlotPanel::sectionParameterIds[(size_t) i]);
        const auto* id = LimiterSlotPanel::sectionParameterIds[(size_t) i];
        auto& toggle = s.getSectionToggle (i);
        EXPECT_EQ (toggle.getToggleState(), defaults[i]);

        toggle.triggerClick();
        settle();
        EXPECT_EQ (isOn (id), ! defaults[i]) << "a click writes the parameter";

        // Puts the parameter back to its default, so each round leaves the panel as it found it
        // and the click on GLOBAL after the loop switches it off.
        set (id, defaults[i] ? 1.0f : 0.0f);
        settle();
        EXPECT_EQ (toggle.getToggleState(), defaults[i]) << "the parameter sets the toggle";
    }

    // Only "globalNavButton" changes when GLOBAL goes off, and the global section hides.
    s.getSectionToggle (0).triggerClick();
    settle();
    EXPECT_FALSE (isOn ("globalNavButton"));
    EXPECT_FALSE (isOn ("pass2NavButton") || isOn ("autoNavButton") || isOn ("safetyNavButton"));
    EXPECT_FALSE (s.getControlPanel().getColumn (ControlPanel::globalColumn).isVisible());
}

TEST_F (LimiterSlotPanelTest, ControlPanelWidthFollowsTheWidthChoice)
{
    auto& s = makeSlot();
    EXPECT_EQ (s.getControlPanelWidth(), 330);

    // Each step adds 100 px to 230, so index 1 gives the 330 px of a new panel and index 5 gives
    // 730.
    const int expected[] = { 230, 330, 430, 530, 630, 730 };
    for (int index = 0; index < 6; ++index)
    {
        set ("controlPanelWidthIncrement", (float) index);
        EXPECT_EQ (s.getControlPanelWidth(), expected[index]) << index;
    }

    // A tree without the parameter answers the default.
    BareProcessor bare;
    // The tree holds only "x", so the width parameter cannot be found. The processor, the tree and
    // the panel are declared in this order so that they are destroyed in reverse, the panel first.
    juce::AudioProcessorValueTreeState empty (bare, nullptr, "Parameters", { std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "x", 1 }, "x", false) });
    LimiterSlotPanel lonely (empty, *processor, nullptr);
    EXPECT_EQ (lonely.getControlPanelWidth(), 330);
}

TEST_F (LimiterSlotPanelTest, WidthChangeLaysTheParentOutAgain)
{
    struct CountingParent : juce::Component
    {
        void resized() override { ++layouts; }
        int layouts = 0;
    } host;

    slot = std::make_unique<LimiterSlotPanel> (parameters(), *processor, nullptr);
    host.setSize (700, 600);
    host.addAndMakeVisible (*slot);
    settle();
    // Taken after settling, so the layout caused by setSize is not mistaken for the one under
    // test. The host's size stays at 700 x 600 from here on, which leaves the panel's request as
    // the reason for another resized().
    const auto before = host.layouts;

    set ("controlPanelWidthIncrement", 5.0f);
    ASSERT_TRUE (WidgetTest::pumpUntil ([&]
        { return host.layouts > before; }));
    EXPECT_EQ (slot->getControlPanelWidth(), 730);
    // The host is a local and dies before the fixture's panel does, so the panel is detached
    // first.
    host.removeChildComponent (slot.get());
}

TEST_F (LimiterSlotPanelTest, HeaderLayoutAtTheClampsAndOnAFlatPanel)
{
    struct Case
    {
        int width, toggleWidth, firstX;
    };
    // The toggles stand 2 px apart: at 300 px they take 4 * 41 + 3 * 2 = 170 px from x = 120 and
    // end at 290. The title there is 120 - 46 = 74 px wide and ends at 116, while at 136 px the 70
    // px minimum applies because 72 - 46 is only 26.
    for (auto c : { Case { 136, 24, 72 }, Case { 500, 85, 132 }, Case { 300, 41, 120 } })
    {
        SCOPED_TRACE (c.width);
        auto& s = makeSlot (c.width, 400);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (s.getSectionToggle (i).getBounds(), juce::Rectangle<int> (c.firstX + i * (c.toggleWidth + 2), 5, c.toggleWidth, 30)) << i;
        EXPECT_EQ (s.getPowerToggle().getBounds(), juce::Rectangle<int> (10, 8, 24, 24));
        // The title reaches to 4 px before the group (at least 70 px), so longer translations fit.
        EXPECT_EQ (s.getTitleLabel().getBounds(), juce::Rectangle<int> (42, 0, std::max (70, c.firstX - 46), 40));
        EXPECT_EQ (s.getControlPanel().getBounds(), juce::Rectangle<int> (0, 40, c.width, 360));
    }

    // At 30 px the panel is lower than its 40 px header, so the control panel starts at the bottom
    // edge with height 0 and not with a negative one.
    auto& flat = makeSlot (500, 30);
    EXPECT_EQ (flat.getControlPanel().getBounds(), juce::Rectangle<int> (0, 30, 500, 0));
}

TEST_F (LimiterSlotPanelTest, TextsFollowTheLanguage)
{
    auto& s = makeSlot();
    EXPECT_EQ (s.getTitleLabel().getText(), "LIMITER");
    EXPECT_EQ (s.getSectionToggle (1).getButtonText(), "PASS 2");
    EXPECT_TRUE (s.getPowerToggle().getTooltip().startsWith ("Enables or bypasses the limiter"));

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    settle();
    const char* german[] = { "GLOBAL", "STUFE 2", "WEICH", "HART" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (s.getSectionToggle (i).getButtonText(), juce::String::fromUTF8 (german[i]));
        EXPECT_TRUE (s.getSectionToggle (i).getTooltip().isNotEmpty());
    }
    // Guards against the title staying in English, and against the longer word being cut.
    auto& title = s.getTitleLabel();
    EXPECT_EQ (title.getText(), "BEGRENZER");
    EXPECT_LE (title.getFont().getStringWidthFloat (title.getText()), (float) title.getWidth());
    // Sets a floor for the font, so the longer word may not be made to fit by shrinking it until
    // it is hard to read.
    EXPECT_GE (title.getFont().getHeight(), 11.0f);
}
