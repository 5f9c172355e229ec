/*
 * Checks that the control panel's rows are bound to the expected parameters and that changes pass
 * both ways. The id lists are compared with the bindings the panel reports, by kind and with
 * repeats counted. Further tests drive the live bindings, switches that appear in several columns,
 * and number formatting through the shared fixture. The last one builds its own panel on a
 * parameter tree that has none of the panel's parameters, to pin what unbound rows still do.
 */
#include "ui/limiter/ControlPanelTestSupport.h"
#include "ui/widgets/ParameterHost.h"

#include <map>
#include <set>

using namespace ControlPanelTest;
using Kind = ControlPanel::Binding::Kind;
using C = ControlPanel;

namespace
{
// Every bound control of the panel, by kind, as the row tables list them.
const char* const sliderIds[] = { "threshold", "ch_link", "ysraMaxFilterBufferLength", "ysraMaxFilterHoldSamples",
    // limiter 1
    "attackLimiter1Slot1", "releaseLimiter1Slot1", "lookaheadLimiter1Slot1", "maxFilterCutoffLimiter1Slot1", "maxFilterSlopeLimiter1Slot1",
    "attackSimpleLimiter1Slot1", "releaseSimpleLimiter1Slot1", "kneeWidthSimpleLimiter1Slot1", "lookaheadSimpleLimiter1Slot1",
    "standardLookaheadL1S1", "standardAttackL1S1", "standardReleaseL1S1", "standardSmoothAmountL1S1", "standardAutoEnvTransL1S1",
    "enhancedLookaheadL1S1", "enhancedAttackL1S1", "enhancedReleaseL1S1", "enhancedRunningAvgSizeL1S1", "enhancedRunningAvgWeightL1S1",
    "enhancedMaxFilterLengthL1S1", "enhancedMaxFilterHoldL1S1",
    // multiband
    "tone_balance", "frequency_response", "reconstruction_freq_power", "driveReductionScale", "freq_attack_scale", "freq_release_scale",
    // limiter 2
    "attackLimiter2Slot1", "releaseLimiter2Slot1", "lookaheadLimiter2Slot1", "maxFilterCutoffLimiter2Slot1", "maxFilterSlopeLimiter2Slot1",
    "thresholdLimiter2Slot1", "attackSimpleLimiter2Slot1", "releaseSimpleLimiter2Slot1", "kneeWidthSimpleLimiter2Slot1",
    "thresholdSimpleLimiter2Slot1", "standardLookaheadL2S1", "standardAttackL2S1", "standardReleaseL2S1", "standardSmoothAmountL2S1",
    "standardAutoEnvTransL2S1", "standardThresholdL2S1", "enhancedLookaheadL2S1", "enhancedAttackL2S1", "enhancedReleaseL2S1",
    "enhancedRunningAvgSizeL2S1", "enhancedRunningAvgWeightL2S1", "enhancedMaxFilterLengthL2S1", "enhancedMaxFilterHoldL2S1",
    "enhancedThresholdL2S1",
    // soft safety
    "outputPeakSmoother", "outputRmsSmoother", "outputLimiterRelease", "outMaxGainDb", "outMinGainDb", "outCrestComp", "outputBlockSize",
    "outputOverlap", "softSafetyPeakSmootherMVP2", "softSafetyRmsSmootherMVP2", "softSafetyLimiterReleaseMVP2", "softSafetyDeadband",
    "softSafetyHoldMs", "softSafetyCrestBias", "softSafetyExploitAmount",
    // hard safety
    "safety_attack", "safety_release", "safety_knee" };

// The repeats are intended, one entry per row: enabledSimpleLimiter2Slot1 appears four times,
// outputLevelingEnabled three times and safety_enabled twice. Those numbers match the column lists
// in the twins test below.
const char* const buttonIds[] = { "isYsraMaxFilter", "attackReleaseScaleNew", "nav3_button", "nav6_button", "maxFilterEnableLimiter1Slot1",
    "maxFilterEnableLimiter2Slot1", "enabledSimpleLimiter2Slot1", "standardAutoEnvEnabledL1S1", "standardAutoReleaseEnabledL1S1",
    "standardAutoEnvModeL1S1", "standardAutoEnvEnabledL2S1", "standardAutoReleaseEnabledL2S1", "standardAutoEnvModeL2S1",
    "enabledSimpleLimiter2Slot1", "enabledSimpleLimiter2Slot1", "enabledSimpleLimiter2Slot1", "outputLevelingEnabled", "safety_enabled",
    "tone", "outputLevelingEnabled", "outputLevelingEnabled", "safety_enabled" };

const char* const comboIds[] = { "typeLimiter1Slot1", "typeLimiter2Slot1", "softSafetyAlgorithm", "reconstruction_method",
    "softSafetyReferenceMode" };

// A multiset ignores the order of the rows but keeps repeats, so losing one of several rows for
// the same parameter still shows up, which a plain set would hide.
std::multiset<std::string> idsOf (const std::vector<ControlPanel::Binding>& bindings, Kind kind)
{
    std::multiset<std::string> ids;
    for (const auto& b : bindings)
        if (b.kind == kind)
            ids.insert (b.parameterId.toStdString());
    return ids;
}

// The array length is deduced, so a list can grow without a separate count to maintain.
template <size_t N>
std::multiset<std::string> idsOf (const char* const (&list)[N])
{
    return { std::begin (list), std::end (list) };
}
} // namespace

using ControlPanelBindings = Fixture;

TEST_F (ControlPanelBindings, EveryRowIsBoundToItsParameterCountedByKind)
{
    auto& p = make();
    const auto& bindings = p.getBindings();

    // The fixed counts catch a row and its list entry disappearing together, which the comparisons
    // below would accept. A new row therefore needs both its id in a list and a higher count here.
    EXPECT_EQ (idsOf (bindings, Kind::slider).size(), 73u);
    EXPECT_EQ (idsOf (bindings, Kind::button).size(), 22u);
    EXPECT_EQ (idsOf (bindings, Kind::comboBox).size(), 5u);
    EXPECT_EQ (idsOf (bindings, Kind::slider), idsOf (sliderIds));
    EXPECT_EQ (idsOf (bindings, Kind::button), idsOf (buttonIds));
    EXPECT_EQ (idsOf (bindings, Kind::comboBox), idsOf (comboIds));

    // A row is reported with its id even when its parameter was not found, so matching ids alone
    // do not prove a working binding.
    for (const auto& b : bindings)
        EXPECT_TRUE (b.bound) << b.parameterId;
}

TEST_F (ControlPanelBindings, EveryBindingCarriesChangesBothWays)
{
    set ("enabledSimpleLimiter2Slot1", 1.0f); // limiter 2's rows take input
    auto& p = make();

    for (const auto& b : p.getBindings())
    {
        SCOPED_TRACE (b.parameterId);
        auto* parameter = parameters().getParameter (b.parameterId);
        ASSERT_NE (parameter, nullptr);
        const auto start = parameter->getValue();

        if (b.kind == Kind::slider)
        {
            auto* slider = dynamic_cast<juce::Slider*> (b.control);
            ASSERT_NE (slider, nullptr);
            // Picks a target on the other side of the middle, so the value is sure to move: 0.3
            // goes to 0.8, and 0.7 goes to 0.2.
            const auto target = start < 0.5f ? 0.8f : 0.2f;
            parameter->setValueNotifyingHost (target);
            pump();
            // The expected value is read back from the parameter because it may have snapped to a
            // step near the target. The tolerance is a thousandth of the slider's span, so 0.1 for
            // a span of 100.
            EXPECT_NEAR (slider->getValue(), parameter->convertFrom0to1 (parameter->getValue()), 1.0e-3 * (slider->getMaximum() - slider->getMinimum()));

            // The knob's own change reaches the parameter.
            slider->setValue (slider->getMinimum(), juce::sendNotificationSync);
            EXPECT_NEAR (parameter->getValue(), 0.0f, 1.0e-4f);
        }
        else if (b.kind == Kind::button)
        {
            auto* button = dynamic_cast<juce::Button*> (b.control);
            ASSERT_NE (button, nullptr);
            // Inverts the switch from the parameter side. The click below inverts it again from
            // the button side, so the parameter must end where it started.
            parameter->setValueNotifyingHost (start > 0.5f ? 0.0f : 1.0f);
            pump();
            EXPECT_EQ (button->getToggleState(), start <= 0.5f);

            // triggerClick only posts the click, so the parameter can't be checked until messages
            // have been pumped.
            button->triggerClick();
            pump();
            EXPECT_EQ (parameter->getValue() > 0.5f, start > 0.5f) << "a click writes the parameter back";
        }
        else
        {
            auto* box = dynamic_cast<juce::ComboBox*> (b.control);
            ASSERT_NE (box, nullptr);
            // A normalised 1 is the last choice, so the box has to land on its last item.
            // Selecting item 0 must then bring the parameter back to 0.
            parameter->setValueNotifyingHost (1.0f);
            pump();
            EXPECT_EQ (box->getSelectedItemIndex(), box->getNumItems() - 1);

            box->setSelectedItemIndex (0, juce::sendNotificationSync);
            EXPECT_NEAR (parameter->getValue(), 0.0f, 1.0e-4f);
        }

        // Several bindings share a parameter, and limiter 2's rows rely on the enable set at the
        // start, so each pass has to leave the parameter as it found it.
        parameter->setValueNotifyingHost (start);
        settle();
    }
}

TEST_F (ControlPanelBindings, ToggleTwinsFollowOneAnother)
{
    auto& p = make();
    juce::ignoreUnused (p);

    struct Twins
    {
        const char* id;
        std::vector<C::Column> columns;
    };

    for (const auto& twins : { Twins { "enabledSimpleLimiter2Slot1", { C::limiter2Ysra, C::limiter2Simple, C::limiter2Standard, C::limiter2Enhanced } },
             Twins { "outputLevelingEnabled", { C::multibandColumn, C::legacyColumn, C::mvp2Column } },
             Twins { "safety_enabled", { C::multibandColumn, C::hardSafetyColumn } } })
    {
        SCOPED_TRACE (twins.id);
        const auto before = toggle (twins.columns.front(), twins.id).getToggle().getToggleState();
        // Only the first column's toggle is clicked. The others can change only through the shared
        // parameter, so this shows that they are linked and not just equal at the start.
        toggle (twins.columns.front(), twins.id).getToggle().triggerClick();
        pump();

        for (auto c : twins.columns)
            EXPECT_EQ (toggle (c, twins.id).getToggle().getToggleState(), ! before) << c;
    }
}

TEST_F (ControlPanelBindings, KnobsShowTheirSuffixesAndDecimals)
{
    make();

    struct Case
    {
        C::Column column;
        const char* id;
        const char* suffix;
        int decimals;
        double value;
        const char* readOut;
    };

    // The same kind of row may differ between columns: 12.34 reads "12.34" with limiter 1's two
    // decimals but "12.3" with limiter 2's one. Whole values are padded, so 3.0 with two decimals
    // reads "3.00".
    for (const auto& c : { Case { C::limiter1Ysra, "attackLimiter1Slot1", " s", 3, 0.01234, "0.012" },
             Case { C::limiter1Ysra, "maxFilterSlopeLimiter1Slot1", " dB/oct", 0, 24.0, "24" },
             Case { C::limiter1Standard, "standardAutoEnvTransL1S1", " ms", 2, 12.34, "12.34" },
             Case { C::limiter2Standard, "standardAutoEnvTransL2S1", " ms", 1, 12.34, "12.3" },
             Case { C::limiter1Enhanced, "enhancedRunningAvgSizeL1S1", " smp", 0, 64.0, "64" },
             Case { C::globalColumn, "ch_link", "x", 2, 3.0, "3.00" },
             Case { C::globalColumn, "threshold", "", 2, 100.0, "100.00" },
             Case { C::multibandColumn, "tone_balance", " %", 2, -12.0, "-12.00" },
             Case { C::mvp2Column, "outputOverlap", "x", 0, 512.0, "512" },
             Case { C::hardSafetyColumn, "safety_release", " ms", 1, 50.0, "50.0" } })
    {
        SCOPED_TRACE (c.id);
        auto& k = knob (c.column, c.id);
        EXPECT_EQ (k.getSlider().getTextValueSuffix(), c.suffix);
        EXPECT_EQ (k.getDecimalPlaces(), c.decimals);
        // The value is passed straight to the formatter without moving the slider. The read-out
        // leaves out the suffix, which is checked on the slider above.
        EXPECT_EQ (k.getValueText (c.value), c.readOut);
    }
}

using ControlPanelMissingParameters = WidgetTest::WidgetFixture;

TEST_F (ControlPanelMissingParameters, RowsWithoutTheirParameterKeepTheirOwnRangeAndState)
{
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };
    YSRALimiterAudioProcessor processor;
    ParameterHost other; // a tree without any of the panel's parameters

    juce::Component parent;
    parent.setSize (730, 700);
    // The panel gets the foreign tree beside a real processor, so its parameter lookups fail
    // although the processor has parameters of its own.
    ControlPanel panel (other.state, processor, nullptr);
    parent.addAndMakeVisible (panel);
    panel.setBounds (parent.getLocalBounds());
    settle();

    for (const auto& b : panel.getBindings())
        EXPECT_FALSE (b.bound) << b.parameterId;

    // With no parameter to supply a range, the slider keeps the limits and step its row was built
    // with.
    auto& threshold = *panel.getColumn (C::globalColumn).findKnobRow ("threshold");
    EXPECT_EQ (threshold.getSlider().getMinimum(), 16.0);
    EXPECT_EQ (threshold.getSlider().getMaximum(), 4096.0);
    EXPECT_EQ (threshold.getSlider().getInterval(), 1.0);

    auto& lowPass = *panel.getColumn (C::limiter1Ysra).findToggleRow ("maxFilterEnableLimiter1Slot1");
    EXPECT_FALSE (lowPass.getToggle().getToggleState());
    lowPass.getToggle().triggerClick();
    pump();
    EXPECT_TRUE (lowPass.getToggle().getToggleState()) << "an unbound toggle still works on its own";

    // An index of -1 means nothing is selected, since no parameter supplies a choice.
    EXPECT_EQ (panel.getLimiter1TypeDropDown().getSelectedIndex(), -1);
    EXPECT_EQ (panel.getMethodDropDown().getSelectedIndex(), -1);
    EXPECT_TRUE (panel.getColumn (C::legacyColumn).isVisible() == false) << "no navigation parameter: only limiter 1 and multiband";
    EXPECT_EQ (panel.computeColumnLayout().contentWidth, 201);

    // No width parameter: the handle writes nothing and nothing breaks.
    panel.setSize (230, 600);
    // The whole tree is compared as XML, so a write to any of its parameters or properties would
    // show, not just one to a width.
    const auto before = other.state.copyState().toXmlString();
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    panel.mouseMove (WidgetTest::mouseEventAt (panel, { 229.0f, 100.0f }, { 229.0f, 100.0f }));
    // If the edge were not hit, the drag would do nothing and the comparison at the end would pass
    // without testing the handle. x = 229 is the last pixel column of the 230 px wide panel.
    ASSERT_TRUE (panel.isHoveringResizeEdge());
    panel.mouseDown (WidgetTest::mouseEventAt (panel, { 229.0f, 100.0f }, { 229.0f, 100.0f }, left));
    panel.mouseDrag (WidgetTest::mouseEventAt (panel, { 529.0f, 100.0f }, { 229.0f, 100.0f }, left));
    panel.mouseUp (WidgetTest::mouseEventAt (panel, { 529.0f, 100.0f }, { 229.0f, 100.0f }));
    EXPECT_EQ (other.state.copyState().toXmlString(), before);
}
