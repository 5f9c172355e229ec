#include "ui/editor/EditorTestSupport.h"

#include "ui/foundation/EventDrivenTooltip.h"
#include "ui/limiter/LimiterSlotPanel.h"
#include "ui/navigation/HelpPanel.h"

using namespace EditorTest;

namespace
{
// Moves the display's real pointer: runs one at a time with the other "Pointer" suites.
class EditorTooltipPointer : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        open();
        label.setTooltip ("Threshold: the level the limiter holds.");
        label.setBounds (10, 10, 100, 30);
        full().getLimiterSlotPanel()->addAndMakeVisible (label);
        window = std::make_unique<WidgetTest::Window> (*editor, WidgetTest::Window::Input::pointer);
    }

    void TearDown() override
    {
        window.reset();
        EditorFixture::TearDown();
    }

    /** The label's centre, in the window's coordinates. */
    juce::Point<float> overLabel() { return editor->getLocalPoint (&label, label.getLocalBounds().getCentre()).toFloat(); }
    /** A place of the navigation column below its cards, which has no tooltip. */
    juce::Point<float> overNothing() { return { 100.0f, 600.0f }; }

    void relayTick() { full().getTooltipRelay()->timerCallback(); }

    juce::Label label;
    std::unique_ptr<WidgetTest::Window> window;
};
} // namespace

TEST_F (EditorTooltipPointer, HelpPanelFollowsThePointerWithTooltipsOff)
{
    setParameter ("tooltip_enabled", 0.0f);
    pump (10);
    auto* help = full().getHelpPanel();
    auto* tooltip = full().getEventTooltip();

    window->hover (overLabel());
    relayTick();
    EXPECT_EQ (help->getHelpText(), label.getTooltip());
    EXPECT_EQ (help->getShownText(), label.getTooltip());

    pump (1200);
    EXPECT_FALSE (tooltip->isShowing()) << "no tooltip window while tooltips are off";

    // Over nothing with a tooltip: the default hint, once and not on every tick.
    window->hover (overNothing());
    relayTick();
    EXPECT_TRUE (help->getHelpText().isEmpty());
    EXPECT_EQ (help->getShownText(), help->getDefaultHint());

    help->setHelpText ("left alone");
    relayTick();
    relayTick();
    EXPECT_EQ (help->getShownText(), "left alone");
}

TEST_F (EditorTooltipPointer, TooltipWindowShowsAfterItsDelayWhenOn)
{
    ASSERT_TRUE (parameterOn ("tooltip_enabled"));
    auto* tooltip = full().getEventTooltip();

    window->hover (overLabel());
    EXPECT_TRUE (pumpUntil ([&]
        { return tooltip->isShowing(); },
        3000));
    EXPECT_EQ (tooltip->getTipText(), label.getTooltip());
    window->leave();
}

// Guards against an editor's help panel showing the hints of another window's controls: every
// open editor's relay looked at whatever lay under the pointer, in any window of the process.
TEST_F (EditorTooltipPointer, HelpPanelIgnoresControlsOfAnotherWindow)
{
    setParameter ("tooltip_enabled", 0.0f);
    auto otherProcessor = std::make_unique<YSRALimiterAudioProcessor>();
    std::unique_ptr<MasterEditor> other (dynamic_cast<MasterEditor*> (otherProcessor->createEditor()));
    ASSERT_NE (other, nullptr);
    WidgetTest::Window otherWindow (*other);
    auto& otherEditor = *other->getFullEditor();
    auto* otherHelp = otherEditor.getHelpPanel();
    otherHelp->setHelpText ("the other window's own hint");

    window->hover (overLabel());
    relayTick();
    otherEditor.getTooltipRelay()->timerCallback();
    EXPECT_EQ (full().getHelpPanel()->getHelpText(), label.getTooltip());
    EXPECT_EQ (otherHelp->getShownText(), "the other window's own hint") << "a control of another window reached this help panel";

    otherWindow.getHost().removeChildComponent (other.get());
}
