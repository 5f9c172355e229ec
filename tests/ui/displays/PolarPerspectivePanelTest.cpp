/*
 * Tests the row panel that steers a polar view's angles and perspective, following a value from
 * slider or label through the processor's parameter to the view. Most tests attach a view to the
 * parameter state, then act as the user, with hand-made mouse events and typed text, or as the
 * host, with direct parameter writes. They read the result back at the row, the parameter and the
 * view, so a broken link shows where it breaks. A listener counts gesture starts, gesture ends and
 * value changes, which tells a user's edit from automation. Attached views are destroyed before
 * the state they are bound to.
 */
#include "../widgets/WidgetTestSupport.h"
#include "StereoDisplayTestSupport.h"

#include "processor/YSRALimiterAudioProcessor.h"
#include "support/BareProcessor.h"
#include "ui/displays/common/DisplayColours.h"
#include "ui/displays/stereo/PolarPerspectiveControlPanel.h"
#include "ui/displays/stereo/PolarSampleComponent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace WidgetTest;

namespace
{
/** What the host sees of one parameter: gesture brackets and written values. */
struct HostView : juce::AudioProcessorParameter::Listener
{
    // Listening starts here and ends in the destructor, so the counts cover this object's lifetime
    // alone. The parameter must outlive it.
    explicit HostView (juce::AudioProcessorParameter& p)
        : parameter (p) { parameter.addListener (this); }
    ~HostView() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    int values = 0, begins = 0, ends = 0;
};

// The current and press positions differ in x alone, with y held at 5. Events of one drag must
// share the same downX, or the distance dragged changes between them.
juce::MouseEvent at (juce::Component& c, float x, float downX, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return mouseEventAt (c, { x, 5.0f }, { downX, 5.0f }, mods);
}

float valueOf (juce::AudioProcessorValueTreeState& state, const char* id)
{
    auto* p = state.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// Acts like automation: v is normalised to 0..1 and written with no gesture around it. A gesture
// counted after such a write therefore comes from the interface code, not from this helper.
void setFromHost (juce::AudioProcessorValueTreeState& state, const char* id, float v)
{
    auto* p = state.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (v));
}

class PerspectivePanel : public WidgetFixture
{
protected:
    // The reference below is taken from processor while the fixture is built, so processor must
    // stay declared first.
    YSRALimiterAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getParameters();
};
} // namespace

TEST_F (PerspectivePanel, RowsLayOutAndShowTheirValues)
{
    // The starting values are yaw, pitch, roll and perspective. No parameter is attached, so the
    // rows show these values as they stand.
    PolarPerspectiveControlPanel panel (0.0f, 18.0f, 0.0f, 1.15f, nullptr);
    panel.setSize (120, 246);
    PolarPerspectiveControlRow* rows[] = { &panel.getYawRow(), &panel.getPitchRow(), &panel.getRollRow(), &panel.getViewDepthRow(), &panel.getPerspectiveRow() };
    // Each row is 42 high with a gap of 4, so the tops step by 46: 8, 54, 100 and so on. The width
    // of 102 is 120 less a margin of 9 on both sides.
    const int ys[] = { 8, 54, 100, 146, 192 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (rows[i]->getBounds(), juce::Rectangle<int> (9, ys[i], 102, 42)) << i;

    EXPECT_EQ (panel.getPitchRow().getValueLabel().getText(), "18.0");
    EXPECT_EQ (panel.getPerspectiveRow().getValueLabel().getText(), "1.15");
    EXPECT_EQ (panel.getViewDepthRow().getValueLabel().getText(), "1");
    // View Depth accepts neither dragging nor typing. The depth that the view reports comes from
    // the Perspective row instead.
    EXPECT_FALSE (panel.getViewDepthRow().getSlider().isEnabled());
    EXPECT_FALSE (panel.getViewDepthRow().getValueLabel().isEditableOnSingleClick());
    EXPECT_NEAR (panel.getViewDepthRow().getNameLabel().getAlpha(), 0.42f, 0.005f);
    // Value label 44 wide with two decimals, 40 with one.
    EXPECT_EQ (panel.getPerspectiveRow().getValueLabel().getBounds(), juce::Rectangle<int> (102 - 44, 0, 44, 15));
    EXPECT_EQ (panel.getYawRow().getValueLabel().getBounds(), juce::Rectangle<int> (102 - 40, 0, 40, 15));
    EXPECT_EQ (panel.getYawRow().getSlider().getBounds(), juce::Rectangle<int> (0, 16, 102, 25));

    const auto image = snapshot (panel);
    StereoDisplayTests::savePng (image, "perspective-panel");
    // The disabled View Depth slider draws fainter than a live one.
    const auto live = StereoDisplayTests::countNear (image, { 9, 54 + 16, 102, 26 }, DisplayColours::sliderThumbRing, 30);
    // Same window as for the live slider: the row's top plus 16, where the slider starts below the
    // labels. Using equal sizes keeps the two pixel counts comparable.
    const auto placeholder = StereoDisplayTests::countNear (image, { 9, 146 + 16, 102, 26 }, DisplayColours::sliderThumbRing, 30);
    EXPECT_GT (live, 10);
    EXPECT_EQ (placeholder, 0);
}

TEST_F (PerspectivePanel, DragsAreRelativeAndOneGesture)
{
    PolarSampleComponent view;
    view.attachParameters (state, "polar_sample_3d");
    auto& row = view.getPerspectivePanel()->getYawRow();
    auto& slider = row.getSlider();
    slider.setSize (102, 26);
    ASSERT_TRUE (row.isBound());
    auto* yaw = state.getParameter ("polar_sample_yaw");

    {
        // The inner scope removes this listener before the next host write, so its counts belong
        // to the one drag.
        HostView host (*yaw);
        slider.mouseDown (at (slider, 10.0f, 10.0f));
        slider.mouseDrag (at (slider, 50.0f, 10.0f));
        slider.mouseDrag (at (slider, 100.0f, 10.0f));
        slider.mouseUp (at (slider, 100.0f, 10.0f));
        EXPECT_DOUBLE_EQ (slider.getValue(), 180.0) << "90 px: half of 180 px sweeps 360 degrees";
        EXPECT_EQ (host.begins, 1);
        EXPECT_EQ (host.ends, 1);
        EXPECT_NEAR (valueOf (state, "polar_sample_yaw"), 180.0f, 0.01f);
        EXPECT_EQ (view.getYaw(), 180.0f) << "the row's change reaches the view";
    }

    setFromHost (state, "polar_sample_yaw", 0.0f);
    // With Shift the same 90 px move counts for 0.22 of its usual effect: 180 degrees become 39.6.
    // Yaw is set back to 0 first because a drag adds to the value it starts from.
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    slider.mouseDown (at (slider, 10.0f, 10.0f, shift));
    slider.mouseDrag (at (slider, 100.0f, 10.0f, shift));
    slider.mouseUp (at (slider, 100.0f, 10.0f, shift));
    EXPECT_NEAR (slider.getValue(), 39.6, 0.051);

    // A double-click returns every row to its parameter's default, as one complete gesture.
    const struct
    {
        // The fallback is a value away from the default, so the double-click has something to
        // undo. Perspective uses 2.0, since 50 lies outside its range.
        PolarPerspectiveControlRow& row;
        const char* id;
        double fallback, defaultValue;
    } rows[] = {
        { view.getPerspectivePanel()->getYawRow(), "polar_sample_yaw", 50.0, 0.0 },
        { view.getPerspectivePanel()->getPitchRow(), "polar_sample_pitch", 50.0, 18.0 },
        { view.getPerspectivePanel()->getRollRow(), "polar_sample_roll", 50.0, 0.0 },
        { view.getPerspectivePanel()->getPerspectiveRow(), "polar_sample_perspective", 2.0, 1.15 },
    };
    for (const auto& r : rows)
    {
        setFromHost (state, r.id, (float) r.fallback);
        EXPECT_NEAR (r.row.getSlider().getValue(), r.fallback, 1.0e-3) << r.id;
        HostView host (*state.getParameter (r.id));
        r.row.getSlider().mouseDoubleClick (at (r.row.getSlider(), 5.0f, 5.0f));
        EXPECT_NEAR (r.row.getSlider().getValue(), r.defaultValue, 1.0e-3) << r.id;
        EXPECT_NEAR (valueOf (state, r.id), r.defaultValue, 1.0e-3) << r.id;
        EXPECT_EQ (host.begins, 1) << r.id;
        EXPECT_EQ (host.ends, 1) << r.id;
    }
    EXPECT_NEAR (view.getDepth(), 1.15f, 1.0e-4f);
}

TEST_F (PerspectivePanel, AutomationMovesTheViewWithoutWritingBack)
{
    PolarSampleComponent view;
    view.attachParameters (state, "polar_sample_3d");
    HostView yawHost (*state.getParameter ("polar_sample_yaw"));
    HostView threeDHost (*state.getParameter ("polar_sample_3d"));

    for (int i = 0; i < 50; ++i)
    {
        // i * 7 reaches 343 at most, so the remainder never wraps here: yaw climbs from -180 to
        // 163 in 50 distinct steps, while pitch runs from 90 down to -81.5.
        const auto v = (float) (i * 7 % 360) - 180.0f;
        setFromHost (state, "polar_sample_yaw", v);
        setFromHost (state, "polar_sample_pitch", -v / 2.0f);
        EXPECT_NEAR (view.getYaw(), v, 0.051f);
        EXPECT_NEAR (view.getPitch(), -v / 2.0f, 0.051f);
    }
    // The host may ask for more than the range holds; 400 ends at the upper limit of 360.
    setFromHost (state, "polar_sample_roll", 400.0f);
    EXPECT_EQ (view.getRoll(), 360.0f);
    setFromHost (state, "polar_sample_perspective", 0.7f);
    EXPECT_NEAR (view.getDepth(), 0.7f, 1.0e-3f);

    setFromHost (state, "polar_sample_3d", 1.0f);
    EXPECT_EQ (view.getThreeDMode(), 1);
    EXPECT_TRUE (view.getThreeDButton().getToggleState());
    setFromHost (state, "polar_sample_3d", 0.0f);
    EXPECT_EQ (view.getThreeDMode(), 0);

    // Updating a row from the host must not make the row write the parameter again. Such an echo
    // would show up here as a gesture or as more than 50 values.
    EXPECT_EQ (yawHost.begins, 0) << "nothing was written back";
    EXPECT_EQ (yawHost.values, 50) << "only the host's own writes";
    EXPECT_EQ (threeDHost.begins, 0);
    EXPECT_EQ (threeDHost.values, 2);

    // The 3D button's click writes the parameter, as one gesture.
    view.getThreeDButton().triggerClick();
    // triggerClick posts its click as a message, so nothing has changed until the message loop has
    // run.
    pump();
    EXPECT_EQ (view.getThreeDMode(), 1);
    EXPECT_EQ (valueOf (state, "polar_sample_3d"), 1.0f);
    EXPECT_EQ (threeDHost.begins, 1);
}

TEST_F (PerspectivePanel, TypedValuesAreClampedAndTextWithoutANumberIsRefused)
{
    PolarSampleComponent view;
    view.attachParameters (state, "polar_sample_3d");
    auto& roll = view.getPerspectivePanel()->getRollRow();
    auto& label = roll.getValueLabel();

    // The synchronous notification stands in for a user finishing an edit. The spaces around the
    // number are ignored, and the label is rewritten in the row's own format.
    label.setText (" 45 ", juce::sendNotificationSync);
    pump();
    EXPECT_DOUBLE_EQ (roll.getSlider().getValue(), 45.0);
    EXPECT_NEAR (valueOf (state, "polar_sample_roll"), 45.0f, 0.01f);
    EXPECT_EQ (label.getText(), "45.0");

    label.setText ("400", juce::sendNotificationSync);
    pump();
    EXPECT_DOUBLE_EQ (roll.getSlider().getValue(), 360.0);

    // Regression: letters used to read as 0.
    label.setText ("abc", juce::sendNotificationSync);
    // The row still holds 360 from the step before, so text read as 0 could not pass unnoticed.
    // The label must also drop the letters and show the kept value again.
    pump();
    EXPECT_DOUBLE_EQ (roll.getSlider().getValue(), 360.0);
    EXPECT_EQ (label.getText(), "360.0");
    EXPECT_NEAR (view.getRoll(), 360.0f, 1.0e-4f);
}

TEST_F (PerspectivePanel, RowsOfAMissingParameterStayUnbound)
{
    BareProcessor bare;
    // A state built with an empty layout has no parameters, so each lookup by id finds nothing and
    // the rows have to work without one.
    juce::AudioProcessorValueTreeState empty (bare, nullptr, "empty", {});
    PolarSampleComponent view;
    view.attachParameters (empty, "polar_sample_3d");
    EXPECT_FALSE (view.getPerspectivePanel()->getYawRow().isBound());
    EXPECT_EQ (view.getThreeDMode(), 0);
    view.getThreeDButton().triggerClick();
    pump();
    EXPECT_EQ (view.getThreeDMode(), 1) << "the button still works unbound";
    EXPECT_DOUBLE_EQ (view.getPerspectivePanel()->getYawRow().getResetValue(), 0.0);
}

// Guards against a host left in a gesture that never ends: closing the view (its window or the
// editor) in the middle of a drag dropped the attachment before the drag was closed, so the
// host heard the gesture begin and never end.
TEST_F (PerspectivePanel, AViewClosedMidDragEndsTheHostsGesture)
{
    // Declared outside the view's scope so that it is still listening while the view is destroyed,
    // which is when the gesture has to end.
    HostView yaw (*state.getParameter ("polar_sample_yaw"));
    {
        PolarSampleComponent view;
        view.attachParameters (state, "polar_sample_3d");
        auto& slider = view.getPerspectivePanel()->getYawRow().getSlider();
        slider.setSize (102, 26);
        slider.mouseDown (at (slider, 10.0f, 10.0f));
        slider.mouseDrag (at (slider, 40.0f, 10.0f));
        EXPECT_EQ (yaw.begins, 1);
        EXPECT_EQ (yaw.ends, 0);
    }
    EXPECT_EQ (yaw.ends, 1);
    // 30 px at 2 degrees per pixel gives 60. Closing the gesture must not put back the value from
    // before the drag.
    EXPECT_NEAR (valueOf (state, "polar_sample_yaw"), 60.0f, 0.051f) << "the value dragged to stays";
}
