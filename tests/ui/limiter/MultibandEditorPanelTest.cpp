/*
 * Checks the panel that holds four drive curve editors, one per limiter type, and shows one of
 * them at a time. The close button has two effects, switching off "nav3_button" and calling the
 * drive-column action, and the fixture records that action's calls so that both can be checked
 * separately.
 */
#include "ui/limiter/MultibandEditorPanel.h"
#include "support/BareProcessor.h"
#include "ui/limiter/ControlPanelTestSupport.h"

using namespace ControlPanelTest;

namespace
{
class MultibandEditorPanelTest : public Fixture
{
protected:
    void TearDown() override
    {
        // The panel's action writes into this fixture's closeCalls, and the panel uses the base
        // class's processor, so it is destroyed before either goes.
        panel.reset();
        Fixture::TearDown();
    }

    /** A panel whose drive-column action records its calls. */
    MultibandEditorPanel& makePanel (juce::AudioProcessorValueTreeState& tree)
    {
        EditorActions actions;
        actions.setDrivePanelOpen = [this] (bool open)
        { closeCalls.push_back (open); };
        panel = std::make_unique<MultibandEditorPanel> (tree, *processor, actions, nullptr);
        parent.setSize (800, 600);
        parent.addAndMakeVisible (*panel);
        settle();
        return *panel;
    }

    std::unique_ptr<MultibandEditorPanel> panel;
    std::vector<bool> closeCalls;
};
} // namespace

TEST_F (MultibandEditorPanelTest, NewPanelShowsTheFirstCurveWithTheCloseButtonTopRight)
{
    auto& p = makePanel (parameters());
    // makePanel sets no bounds, so 500 x 300 is the size the panel gives itself.
    EXPECT_EQ (p.getBounds().getWidth(), 500);
    EXPECT_EQ (p.getBounds().getHeight(), 300);
    // 12 px in from the right edge: 500 - 12 - 30 = 458.
    EXPECT_EQ (p.getCloseButton().getBounds(), juce::Rectangle<int> (458, 12, 30, 30));
    EXPECT_TRUE (p.isOutlineOnly());

    EXPECT_TRUE (p.getCurveEditor (0).isVisible());
    EXPECT_EQ (p.getCurveEditor (0).getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    for (int t = 1; t < 4; ++t)
        EXPECT_FALSE (p.getCurveEditor (t).isVisible()) << t;
    EXPECT_EQ (p.getCurveEditor (2).getLimiterType(), 2);

    p.setSize (40, 40);
    // The 12 px margins are kept and the button gives way: 40 - 2 * 12 = 16 px.
    EXPECT_EQ (p.getCloseButton().getBounds(), juce::Rectangle<int> (12, 12, 16, 16));
}

TEST_F (MultibandEditorPanelTest, SelectTabShowsOnlyThatCurve)
{
    auto& p = makePanel (parameters());
    p.selectTab (2);
    EXPECT_EQ (p.getSelectedTab(), 2);
    for (int t = 0; t < 4; ++t)
    {
        EXPECT_EQ (p.getCurveEditor (t).isVisible(), t == 2) << t;
        EXPECT_EQ (p.getTab (t).getToggleState(), t == 2) << t;
    }
    // This editor was hidden when the panel was laid out, yet it must fill the panel once
    // selected.
    EXPECT_EQ (p.getCurveEditor (2).getBounds(), p.getLocalBounds());
    EXPECT_EQ (p.getTab (1).getButtonText(), "SIMPLE");
}

TEST_F (MultibandEditorPanelTest, CloseWritesTheColumnParameterAsOneGestureAndClosesTheColumn)
{
    // Switched on first, as otherwise the parameter would already be off and the check after the
    // click would prove nothing.
    set ("nav3_button", 1.0f);
    auto& p = makePanel (parameters());
    ParameterTraffic traffic (*parameters().getParameter ("nav3_button"));

    p.getCloseButton().triggerClick();
    settle();

    EXPECT_FALSE (isOn ("nav3_button"));
    // Comparing the whole list also fails if the action is called twice.
    EXPECT_EQ (closeCalls, std::vector<bool> { false });
    EXPECT_EQ (traffic.gestureStarts, 1);
    EXPECT_EQ (traffic.gestureEnds, 1);
    EXPECT_FALSE (p.getCloseButton().getToggleState()) << "the close button does not toggle";
}

TEST_F (MultibandEditorPanelTest, CloseWithoutTheParameterStillClosesTheColumn)
{
    BareProcessor bare;
    juce::AudioProcessorValueTreeState tree (bare, nullptr, "Parameters", { std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "x", 1 }, "x", false) });
    auto& p = makePanel (tree);
    p.getCloseButton().triggerClick();
    settle();
    EXPECT_EQ (closeCalls, std::vector<bool> { false });
    // The tree and its processor are locals that end with this test, before TearDown runs, so the
    // panel has to be destroyed here.
    panel.reset();
}
