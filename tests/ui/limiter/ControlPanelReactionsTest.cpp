/*
 * Checks how the control panel reacts to parameters, whether they change by a click, by the host
 * on another thread or by text typed into a read-out. Some tests follow the switches that grey
 * dependent rows, others the sections that appear and disappear. Changes raised off the message
 * thread are taken up later by the panel's poll, so those tests pump messages until the expected
 * state shows. One test calls the panel's listener directly on a second thread and counts
 * allocations and locks, which must both stay at zero. The rows are read through rowEnabled(),
 * which also compares a row's opacity with its enabled state.
 */
#include "ui/limiter/ControlPanelTestSupport.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/MessagePump.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ControlPanelTest;
using C = ControlPanel;

namespace
{
// The id alone doesn't name a row: the PASS 2 switch, for one, has a toggle in all four limiter 2
// columns. The column tells them apart.
struct Row
{
    C::Column column;
    const char* id;
};

/** A row's enabled state, after checking that its opacity says the same. */
bool rowEnabled (ControlPanel& p, Row row)
{
    // Tries a knob row, then a toggle row, then a plain child whose name is the id. For the first
    // two, the enabled state is that of the control inside, while the opacity belongs to the row
    // around it.
    auto& column = p.getColumn (row.column);
    juce::Component* shown = nullptr;
    bool enabled = false;

    if (auto* knob = column.findKnobRow (row.id))
    {
        shown = knob;
        enabled = knob->getSlider().isEnabled();
    }
    else if (auto* toggle = column.findToggleRow (row.id))
    {
        shown = toggle;
        enabled = toggle->getToggle().isEnabled();
    }
    else
    {
        for (auto* child : column.getChildren())
            if (child->getName() == row.id)
                shown = child;
        // The reconstruction method is a drop-down and is reached through the panel's own
        // accessor.
        if (juce::String (row.id) == "reconstruction_method")
            shown = &p.getMethodDropDown();
        // A missing row is reported here and then counts as disabled; the early return keeps the
        // null pointer from being used below.
        EXPECT_NE (shown, nullptr) << row.id;
        if (shown == nullptr)
            return false;
        enabled = shown->isEnabled();
    }

    // With 8 bits for the opacity, one half comes back as 127/255 or 128/255, about 0.498 or
    // 0.502, so the comparison needs a tolerance.
    EXPECT_NEAR (shown->getAlpha(), enabled ? 1.0f : 0.5f, 0.01f) << row.id; // kept as a byte
    return enabled;
}

// Rows of limiter 2 across its four types (PASS 2 greys them all, whichever type shows).
const Row limiter2Rows[] = { { C::limiter2Ysra, "thresholdLimiter2Slot1" }, { C::limiter2Ysra, "attackLimiter2Slot1" },
    { C::limiter2Ysra, "maxFilterEnableLimiter2Slot1" }, { C::limiter2Simple, "kneeWidthSimpleLimiter2Slot1" },
    { C::limiter2Simple, "thresholdSimpleLimiter2Slot1" }, { C::limiter2Standard, "standardSmoothAmountL2S1" },
    { C::limiter2Standard, "standardAutoEnvEnabledL2S1" }, { C::limiter2Standard, "standardAutoEnvModeL2S1" },
    { C::limiter2Enhanced, "enhancedRunningAvgSizeL2S1" }, { C::limiter2Enhanced, "enhancedThresholdL2S1" } };
} // namespace

using ControlPanelEnabling = Fixture;

TEST_F (ControlPanelEnabling, RowsFollowTheSwitchesTheyDependOn)
{
    struct Expect
    {
        Row row;
        bool enabled;
    };

    // The cases run in order on one panel and parameters aren't reset in between, so a case has to
    // set the switches its expected rows depend on. Some rows need two of them: limiter 2's
    // enhanced max-filter rows need both isYsraMaxFilter and PASS 2, and the crest bias needs soft
    // out on together with reference mode 2.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        std::vector<Expect> expected;
    };

    const std::vector<Case> cases {
        { "limiter 1 low pass off",
            { { "maxFilterEnableLimiter1Slot1", 0.0f } },
            { { { C::limiter1Ysra, "maxFilterCutoffLimiter1Slot1" }, false }, { { C::limiter1Ysra, "maxFilterSlopeLimiter1Slot1" }, false },
                { { C::limiter1Ysra, "attackLimiter1Slot1" }, true } } },
        { "limiter 1 low pass on",
            { { "maxFilterEnableLimiter1Slot1", 1.0f } },
            { { { C::limiter1Ysra, "maxFilterCutoffLimiter1Slot1" }, true }, { { C::limiter1Ysra, "maxFilterSlopeLimiter1Slot1" }, true } } },
        { "peak detect instant",
            { { "isYsraMaxFilter", 0.0f }, { "enabledSimpleLimiter2Slot1", 1.0f } },
            { { { C::globalColumn, "ysraMaxFilterHoldSamples" }, false }, { { C::globalColumn, "ysraMaxFilterBufferLength" }, false },
                { { C::limiter1Enhanced, "enhancedMaxFilterHoldL1S1" }, false }, { { C::limiter1Enhanced, "enhancedMaxFilterLengthL1S1" }, false },
                { { C::limiter2Enhanced, "enhancedMaxFilterHoldL2S1" }, false }, { { C::globalColumn, "threshold" }, true } } },
        { "peak detect window, pass 2 on",
            { { "isYsraMaxFilter", 1.0f }, { "enabledSimpleLimiter2Slot1", 1.0f } },
            { { { C::globalColumn, "ysraMaxFilterHoldSamples" }, true }, { { C::limiter1Enhanced, "enhancedMaxFilterLengthL1S1" }, true },
                { { C::limiter2Enhanced, "enhancedMaxFilterHoldL2S1" }, true }, { { C::limiter2Enhanced, "enhancedMaxFilterLengthL2S1" }, true } } },
        { "peak detect window, pass 2 off",
            { { "isYsraMaxFilter", 1.0f }, { "enabledSimpleLimiter2Slot1", 0.0f } },
            { { { C::globalColumn, "ysraMaxFilterHoldSamples" }, true }, { { C::limiter2Enhanced, "enhancedMaxFilterHoldL2S1" }, false },
                { { C::limiter2Enhanced, "enhancedMaxFilterLengthL2S1" }, false } } },
        { "pass 2 on, limiter 2 low pass off",
            { { "enabledSimpleLimiter2Slot1", 1.0f }, { "maxFilterEnableLimiter2Slot1", 0.0f } },
            { { { C::limiter2Ysra, "maxFilterCutoffLimiter2Slot1" }, false }, { { C::limiter2Ysra, "maxFilterSlopeLimiter2Slot1" }, false },
                { { C::limiter2Ysra, "attackLimiter2Slot1" }, true }, { { C::limiter2Ysra, "maxFilterEnableLimiter2Slot1" }, true } } },
        { "pass 2 on, limiter 2 low pass on",
            { { "enabledSimpleLimiter2Slot1", 1.0f }, { "maxFilterEnableLimiter2Slot1", 1.0f } },
            { { { C::limiter2Ysra, "maxFilterCutoffLimiter2Slot1" }, true }, { { C::limiter2Ysra, "maxFilterSlopeLimiter2Slot1" }, true } } },
        { "soft out off",
            { { "outputLevelingEnabled", 0.0f }, { "softSafetyReferenceMode", 2.0f } },
            { { { C::legacyColumn, "outputPeakSmoother" }, false }, { { C::legacyColumn, "outCrestComp" }, false },
                { { C::mvp2Column, "outputBlockSize" }, false }, { { C::mvp2Column, "softSafetyHoldMs" }, false },
                { { C::mvp2Column, "softSafetyCrestBias" }, false }, { { C::mvp2Column, "softSafetyExploitAmount" }, false },
                { { C::legacyColumn, "outputLevelingEnabled" }, true } } },
        { "soft out on, biased crest",
            { { "outputLevelingEnabled", 1.0f }, { "softSafetyReferenceMode", 2.0f } },
            { { { C::legacyColumn, "outMaxGainDb" }, true }, { { C::mvp2Column, "softSafetyDeadband" }, true },
                { { C::mvp2Column, "softSafetyCrestBias" }, true }, { { C::mvp2Column, "softSafetyExploitAmount" }, true } } },
        { "soft out on, raw input",
            { { "outputLevelingEnabled", 1.0f }, { "softSafetyReferenceMode", 1.0f } },
            { { { C::mvp2Column, "softSafetyDeadband" }, true }, { { C::mvp2Column, "softSafetyCrestBias" }, false },
                { { C::mvp2Column, "softSafetyExploitAmount" }, false } } },
        { "hard safety off",
            { { "safety_enabled", 0.0f } },
            { { { C::hardSafetyColumn, "safety_attack" }, false }, { { C::hardSafetyColumn, "safety_release" }, false },
                { { C::hardSafetyColumn, "safety_knee" }, false }, { { C::hardSafetyColumn, "safety_enabled" }, true } } },
        { "hard safety on", { { "safety_enabled", 1.0f } }, { { { C::hardSafetyColumn, "safety_knee" }, true } } },
        { "multiband off",
            { { "tone", 0.0f } },
            { { { C::multibandColumn, "tone_balance" }, false }, { { C::multibandColumn, "driveReductionScale" }, false },
                { { C::multibandColumn, "freq_release_scale" }, false }, { { C::multibandColumn, "reconstruction_method" }, false },
                { { C::multibandColumn, "tone" }, true }, { { C::multibandColumn, "safety_enabled" }, true } } },
        { "multiband on",
            { { "tone", 1.0f } },
            { { { C::multibandColumn, "reconstruction_freq_power" }, true }, { { C::multibandColumn, "reconstruction_method" }, true } } },
    };

    auto& p = make();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto& [id, value] : c.settings)
            set (id, value);
        // Checked after the whole set is applied, so the order of settings within a case has no
        // influence on the expected result.
        settle();

        for (const auto& e : c.expected)
            EXPECT_EQ (rowEnabled (p, e.row), e.enabled) << e.row.id;
    }
}

TEST_F (ControlPanelEnabling, Pass2OffGreysEveryLimiter2TypeAndOnRestoresThem)
{
    set ("enabledSimpleLimiter2Slot1", 1.0f);
    set ("maxFilterEnableLimiter2Slot1", 1.0f);
    auto& p = make();

    // Confirms the starting point; without it, a row that is greyed for another reason would pass
    // the check after the click.
    for (const auto& row : limiter2Rows)
        EXPECT_TRUE (rowEnabled (p, row)) << row.id;

    // A click on the PASS 2 toggle of the column that is not even shown greys all four types.
    p.getColumn (C::limiter2Enhanced).findToggleRow ("enabledSimpleLimiter2Slot1")->getToggle().triggerClick();
    settle();
    EXPECT_FALSE (isOn ("enabledSimpleLimiter2Slot1"));
    for (const auto& row : limiter2Rows)
        EXPECT_FALSE (rowEnabled (p, row)) << row.id;
    // If the PASS 2 toggles were greyed with their rows, the panel would offer no way to turn the
    // pass back on.
    for (auto c : { C::limiter2Ysra, C::limiter2Simple, C::limiter2Standard, C::limiter2Enhanced })
        EXPECT_TRUE (rowEnabled (p, { c, "enabledSimpleLimiter2Slot1" })) << "the PASS 2 toggles stay live";

    // Switches back on through another column's toggle. That works only if this toggle had
    // followed the shared parameter to off, since a click inverts what the button shows.
    p.getColumn (C::limiter2Simple).findToggleRow ("enabledSimpleLimiter2Slot1")->getToggle().triggerClick();
    settle();
    for (const auto& row : limiter2Rows)
        EXPECT_TRUE (rowEnabled (p, row)) << row.id;
}

TEST_F (ControlPanelEnabling, ClicksApplyTheRulesAtOnceAndSetButtonTexts)
{
    set ("isYsraMaxFilter", 0.0f);
    set ("tone", 1.0f);
    auto& p = make();

    auto& peak = p.getPeakDetectRow();
    EXPECT_EQ (peak.getButton().getButtonText(), "INSTANT");
    // The buffer length depends on the peak detect switch, so the row has to start greyed while
    // the button says INSTANT.
    EXPECT_FALSE (rowEnabled (p, { C::globalColumn, "ysraMaxFilterBufferLength" }));

    peak.getButton().triggerClick();
    settle();
    EXPECT_TRUE (isOn ("isYsraMaxFilter"));
    EXPECT_EQ (peak.getButton().getButtonText(), "WINDOW");
    EXPECT_TRUE (rowEnabled (p, { C::globalColumn, "ysraMaxFilterBufferLength" }));
    // The same switch also governs rows in limiter 1's enhanced column, not just those beside the
    // button.
    EXPECT_TRUE (rowEnabled (p, { C::limiter1Enhanced, "enhancedMaxFilterHoldL1S1" }));

    p.getColumn (C::multibandColumn).findToggleRow ("tone")->getToggle().triggerClick();
    settle();
    EXPECT_FALSE (rowEnabled (p, { C::multibandColumn, "frequency_response" }));
    EXPECT_FALSE (p.getMethodDropDown().getComboBox().isEnabled());

    // The multiband SAFETY toggle greys the hard-safety rows too.
    const auto safetyWasOn = isOn ("safety_enabled");
    // The same parameter has a toggle in two columns. Its starting value isn't set by this test,
    // so the result is compared with the inverse of what was read before the click.
    p.getColumn (C::multibandColumn).findToggleRow ("safety_enabled")->getToggle().triggerClick();
    settle();
    EXPECT_EQ (rowEnabled (p, { C::hardSafetyColumn, "safety_attack" }), ! safetyWasOn);

    // AUTO ENV MODE and [DEV] MULTI show the text of their state.
    auto& mode = p.getAutoEnvModeButton (0);
    const auto modeWasOn = mode.getToggleState();
    mode.triggerClick();
    settle();
    // The text names the state after the click: a mode that was on is now off and reads AUTO PRE,
    // one that was off reads AUTO POST.
    EXPECT_EQ (mode.getButtonText(), modeWasOn ? "AUTO PRE" : "AUTO POST");

    // Here the parameter moves and no button is clicked, so the button's state and text must both
    // follow from the parameter.
    set ("attackReleaseScaleNew", 1.0f);
    settle();
    EXPECT_TRUE (p.getDevMultiRow().getButton().getToggleState());
    EXPECT_EQ (p.getDevMultiRow().getButton().getButtonText(), "ON");
}

using ControlPanelReactions = Fixture;

TEST_F (ControlPanelReactions, NavigationAndAlgorithmChangesSwitchTheSections)
{
    set ("globalNavButton", 0.0f);
    auto& p = make (730, 700);
    EXPECT_FALSE (p.getColumn (C::globalColumn).isVisible());

    // The steps build on each other: what one switches on stays on for the next, so the expected
    // positions depend on the order of the list.
    struct Step
    {
        const char* id;
        float value;
        std::function<bool (ControlPanel&)> holds;
        const char* what;
    };

    const std::vector<Step> steps {
        { "globalNavButton", 1.0f, [] (ControlPanel& q)
            { return q.getColumn (C::globalColumn).isVisible(); },
            "global shown" },
        { "pass2NavButton", 1.0f,
            [] (ControlPanel& q)
            { return q.getLimiter2TypeDropDown().isVisible() && q.getColumn (C::limiter2Simple).isVisible(); },
            "limiter 2 shown (SIMPLE by default)" },
        { "autoNavButton", 1.0f, [] (ControlPanel& q)
            { return q.getColumn (C::legacyColumn).isVisible(); },
            "legacy shown" },
        { "softSafetyAlgorithm", 1.0f,
            [] (ControlPanel& q)
            {
                // The drop-down has to follow the parameter too, and the two soft columns must
                // swap, not show side by side.
                return q.getSoftSafetyTypeDropDown().getSelectedIndex() == 1 && q.getColumn (C::mvp2Column).isVisible()
                       && ! q.getColumn (C::legacyColumn).isVisible();
            },
            "MVP2 selected and shown" },
        { "safetyNavButton", 1.0f, [] (ControlPanel& q)
            { return q.getColumn (C::hardSafetyColumn).isVisible(); },
            "hard shown" },
        { "autoNavButton", 0.0f,
            [] (ControlPanel& q)
            {
                // With the soft section gone, global, limiter 1, multiband and limiter 2 stand
                // before the hard column: 5 + 4 * 101 = 409. The next step also removes limiter 2,
                // which leaves 5 + 3 * 101 = 308.
                return ! q.getColumn (C::mvp2Column).isVisible() && ! q.getSoftSafetyTypeDropDown().isVisible()
                       && q.computeColumnLayout().softSafetyX == -1 && q.computeColumnLayout().hardSafetyX == 409;
            },
            "soft hidden, hard moves left" },
        { "pass2NavButton", 0.0f,
            [] (ControlPanel& q)
            { return ! q.getColumn (C::limiter2Simple).isVisible() && q.computeColumnLayout().hardSafetyX == 308; },
            "limiter 2 hidden" },
    };

    for (const auto& step : steps)
    {
        set (step.id, step.value);
        settle();
        EXPECT_TRUE (step.holds (p)) << step.what;
    }
}

TEST_F (ControlPanelReactions, AHostChangeOnAnotherThreadArrivesOnTheMessageThread)
{
    set ("globalNavButton", 0.0f);
    auto& p = make();
    ASSERT_FALSE (p.getColumn (C::globalColumn).isVisible());

    std::thread host ([this]
        { parameters().getParameter ("globalNavButton")->setValueNotifyingHost (1.0f); });
    // Joining doesn't run the message loop, so the column must still be hidden on the next line.
    // Had the listener changed the panel from the host's thread, it would already be visible.
    host.join();
    EXPECT_FALSE (p.getColumn (C::globalColumn).isVisible()) << "nothing is touched on the host's thread";

    // The panel's poll takes it on the message thread.
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return p.getColumn (C::globalColumn).isVisible(); }));
}

TEST_F (ControlPanelReactions, ADetachedOrDeletedPanelIgnoresWhatWasPosted)
{
    auto& p = make();
    // The panel stays alive but has no parent. The global column is shown by default, so hiding it
    // would be noticed if the change were applied.
    parent.removeChildComponent (&p);
    set ("globalNavButton", 0.0f);
    settle();
    EXPECT_TRUE (p.getColumn (C::globalColumn).isVisible()) << "no parent: the posted change does nothing";

    parent.addAndMakeVisible (p);
    set ("safetyNavButton", 1.0f);
    // The panel is destroyed straight after the change and before settle() runs the message loop,
    // so work still waiting for it has to cope with its absence.
    panel.reset();
    settle(); // the posted calls find the panel gone
}

TEST_F (ControlPanelEnabling, EachSwitchClickedGreysAndRestoresItsRows)
{
    // The dependent row may sit in another column than the clicked toggle, as when soft out in the
    // legacy column greys a row of the mvp2 column.
    struct Case
    {
        Row clicked;
        Row dependent;
    };

    // Every switch starts on; a click turns it off (greying the row), a second click back on.
    for (auto* id : { "maxFilterEnableLimiter1Slot1", "maxFilterEnableLimiter2Slot1", "enabledSimpleLimiter2Slot1", "outputLevelingEnabled",
             "safety_enabled", "tone" })
        set (id, 1.0f);
    // The crest bias row also depends on the reference mode. In any mode but 2 it could stay
    // greyed with soft out on, and its case would fail at the start.
    set ("softSafetyReferenceMode", 2.0f);
    auto& p = make();

    for (const auto& c : { Case { { C::limiter1Ysra, "maxFilterEnableLimiter1Slot1" }, { C::limiter1Ysra, "maxFilterSlopeLimiter1Slot1" } },
             Case { { C::limiter2Ysra, "maxFilterEnableLimiter2Slot1" }, { C::limiter2Ysra, "maxFilterCutoffLimiter2Slot1" } },
             Case { { C::limiter2Standard, "enabledSimpleLimiter2Slot1" }, { C::limiter2Standard, "standardReleaseL2S1" } },
             Case { { C::legacyColumn, "outputLevelingEnabled" }, { C::mvp2Column, "softSafetyCrestBias" } },
             Case { { C::mvp2Column, "outputLevelingEnabled" }, { C::legacyColumn, "outMinGainDb" } },
             Case { { C::multibandColumn, "outputLevelingEnabled" }, { C::mvp2Column, "outputOverlap" } },
             Case { { C::hardSafetyColumn, "safety_enabled" }, { C::hardSafetyColumn, "safety_release" } },
             Case { { C::multibandColumn, "safety_enabled" }, { C::hardSafetyColumn, "safety_knee" } },
             Case { { C::multibandColumn, "tone" }, { C::multibandColumn, "tone_balance" } } })
    {
        SCOPED_TRACE (juce::String (c.clicked.id) + " in column " + juce::String ((int) c.clicked.column));
        auto& button = p.getColumn (c.clicked.column).findToggleRow (c.clicked.id)->getToggle();
        // A greyed row here would make the check after the first click meaningless, so the test
        // stops instead.
        ASSERT_TRUE (rowEnabled (p, c.dependent));

        button.triggerClick();
        settle();
        EXPECT_FALSE (isOn (c.clicked.id));
        EXPECT_FALSE (rowEnabled (p, c.dependent));

        // The second click also restores the switch for later cases: outputLevelingEnabled is used
        // by three of them and safety_enabled by two.
        button.triggerClick();
        settle();
        EXPECT_TRUE (isOn (c.clicked.id));
        EXPECT_TRUE (rowEnabled (p, c.dependent));
    }
}

TEST_F (ControlPanelReactions, AutomationBurstsFromTheHostEndInTheParametersState)
{
    auto& p = make (330, 700);
    const char* const ids[] = { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton", "softSafetyAlgorithm",
        "outputLevelingEnabled", "softSafetyReferenceMode", "tone" };

    // The host moves the switches on its own thread while the message loop runs.
    std::atomic<bool> done { false };
    std::thread host ([&]
        {
            // A fixed seed gives the same sequence of ids and values on each run; only the
            // interleaving with the message loop varies.
            juce::Random random (20);
            for (int i = 0; i < 400; ++i)
            {
                auto* parameter = parameters().getParameter (ids[random.nextInt (juce::numElementsInArray (ids))]);
                // These are normalised values, so a parameter with several choices lands on its
                // first or last one and not in between. That is why the checks below can treat the
                // reference mode as on or off.
                parameter->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
                // Pauses at i = 0, 16, 32 and so on up to 384, 25 times in all, so that the
                // message loop gets to run between the bursts.
                if (i % 16 == 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            done = true; });

    // The message thread keeps pumping while the host thread writes, so polls can fall between two
    // changes. It joins once the last write is done.
    while (! done)
        pump (1);
    host.join();

    // What the panel shows against what the parameters' last values call for, read afresh each time.
    struct Check
    {
        const char* label;
        // Plain ints let visibility flags and the drop-down's index share one table; a bool
        // converts to 0 or 1.
        int actual, expected;
    };
    // Both sides are read again on each call, as the wait below needs fresh values. The expected
    // side comes from the parameters and not from the random sequence, so the test needs no record
    // of what the host sent.
    const auto checks = [&]
    {
        const auto mvp2 = isOn ("softSafetyAlgorithm");
        return std::vector<Check> {
            { "global column shown", p.getColumn (C::globalColumn).isVisible(), isOn ("globalNavButton") },
            { "second type drop-down shown", p.getLimiter2TypeDropDown().isVisible(), isOn ("pass2NavButton") },
            { "second limiter column shown", p.getColumn (C::limiter2Simple).isVisible(), isOn ("pass2NavButton") },
            { "mvp2 column shown", p.getColumn (C::mvp2Column).isVisible(), isOn ("autoNavButton") && mvp2 },
            { "legacy column shown", p.getColumn (C::legacyColumn).isVisible(), isOn ("autoNavButton") && ! mvp2 },
            { "hard safety column shown", p.getColumn (C::hardSafetyColumn).isVisible(), isOn ("safetyNavButton") },
            { "soft safety type", p.getSoftSafetyTypeDropDown().getSelectedIndex(), mvp2 ? 1 : 0 },
            { "crest compensation row enabled", rowEnabled (p, { C::legacyColumn, "outCrestComp" }), isOn ("outputLevelingEnabled") },
            { "crest bias row enabled", rowEnabled (p, { C::mvp2Column, "softSafetyCrestBias" }),
                isOn ("outputLevelingEnabled") && isOn ("softSafetyReferenceMode") },
            { "tone balance row enabled", rowEnabled (p, { C::multibandColumn, "tone_balance" }), isOn ("tone") },
        };
    };

    // The panel takes the last values on its next poll, which a busy machine delays.
    TestHelpers::pumpMessagesUntil ([&]
        {
            // One mismatch is enough to keep waiting.
            for (const auto& check : checks())
                if (check.actual != check.expected)
                    return false;
            return true;
        },
        20000);
    settle();

    // The result of the wait isn't used. If it ran out of time, this loop names the rows or
    // columns that still disagree.
    for (const auto& check : checks())
        EXPECT_EQ (check.actual, check.expected) << check.label;
}

// Guards against the panel's parameter listener posting a message for each change the host
// automates on the audio thread: posting allocates and takes the message queue's lock.
TEST_F (ControlPanelReactions, HostAutomationOnTheAudioThreadNeitherAllocatesNorLocks)
{
    // Starts from the opposite of the final values, so the sections seen at the end must come from
    // the calls on the audio thread.
    for (auto* id : { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton", "outputLevelingEnabled" })
        set (id, 0.0f);
    auto& p = make (330, 700);
    ASSERT_FALSE (p.getColumn (C::globalColumn).isVisible());

    // The ids the framework hands the listener; made before the audio thread counts.
    const juce::StringArray ids { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton", "attackReleaseScaleNew",
        "bgAnimationPaused", "softSafetyAlgorithm", "softSafetyReferenceMode", "outputLevelingEnabled" };
    // Plain values, not normalised ones, in the same order as ids; the two lists have to change
    // together.
    const float finalValues[] = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 2.0f, 1.0f };

    // Written by the audio thread alone and read after the join, so they need no atomics.
    std::size_t allocations = 0, locks = 0;
    std::thread audio ([&]
        {
            // Bursts: every id many times, ending on the final values. The host stores the
            // value first, then the framework calls the listener (the counted part).
            for (int burst = 0; burst < 50; ++burst)
                for (int i = 0; i < ids.size(); ++i)
                {
                    auto* parameter = parameters().getParameter (ids[i]);
                    // Bursts 0 to 48 alternate between 0 and 1, and burst 49 writes the final
                    // values. With nine ids, 50 bursts make 450 counted calls.
                    const auto plain = burst == 49 ? finalValues[i] : (float) (burst % 2);
                    // Stands before the counters are created, so the cost of storing the value
                    // isn't charged to the panel's listener.
                    parameter->setValue (parameter->convertTo0to1 (plain));

                    // The counters live for a single pass of the loop and are read before they go
                    // out of scope, so the sums cover the listener call and not the loop around
                    // it.
                    ScopedAllocationCounter allocationCounter;
                    ScopedLockCounter lockCounter;
                    p.parameterChanged (ids[i], plain);
                    allocations += allocationCounter.count();
                    locks += lockCounter.count();
                } });
    // The sums are complete, and may be read on this thread, once the audio thread has ended.
    audio.join();
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);

    // The message thread still shows the last state.
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return p.getColumn (C::hardSafetyColumn).isVisible() && p.getColumn (C::mvp2Column).isVisible(); }));
    settle();
    EXPECT_TRUE (p.getColumn (C::globalColumn).isVisible());
    EXPECT_TRUE (p.getLimiter2TypeDropDown().isVisible());
    EXPECT_TRUE (p.getColumn (C::mvp2Column).isVisible());
    // The final algorithm is 1, so the soft section shows the mvp2 column in place of the legacy
    // one.
    EXPECT_FALSE (p.getColumn (C::legacyColumn).isVisible());
    EXPECT_EQ (p.getSoftSafetyTypeDropDown().getSelectedIndex(), 1);
    EXPECT_TRUE (p.getDevMultiRow().getButton().getToggleState());
    EXPECT_TRUE (rowEnabled (p, { C::mvp2Column, "outputOverlap" }));
    // Needs two of the final values together: soft out on and reference mode 2.
    EXPECT_TRUE (rowEnabled (p, { C::mvp2Column, "softSafetyCrestBias" }));

    // A change raised while the panel is out of its parent shows once it is back.
    parent.removeChildComponent (&p);
    // Stores the value and calls the listener from another thread, as in the bursts above, but
    // with the panel out of its parent.
    std::thread late ([&]
        {
            auto* parameter = parameters().getParameter ("safetyNavButton");
            parameter->setValue (0.0f);
            p.parameterChanged ("safetyNavButton", 0.0f); });
    late.join();
    // Gives the poll time to run, so that the next check shows the change being held back and not
    // merely late.
    pump (30);
    EXPECT_TRUE (p.getColumn (C::hardSafetyColumn).isVisible()) << "nothing happens without a parent";
    parent.addAndMakeVisible (p);
    // No further change is sent after the panel returns, so the column can hide only if the
    // earlier one was kept.
    EXPECT_TRUE (TestHelpers::pumpMessagesUntil ([&]
        { return ! p.getColumn (C::hardSafetyColumn).isVisible(); }));
}

// Guards against a greyed knob taking a value typed into its read-out: only its slider
// refused input, so a double-click on the read-out still opened the entry.
TEST_F (ControlPanelEnabling, AGreyedKnobRefusesATypedValueAndTakesItOnceEnabled)
{
    // Pairs a knob with the switch that greys it, the text to type and the plain value expected
    // once the knob is live.
    struct Case
    {
        Row knob;
        const char* switchId; // off greys the knob
        const char* typed;
        float expected;
    };

    for (auto* id : { "maxFilterEnableLimiter1Slot1", "enabledSimpleLimiter2Slot1", "isYsraMaxFilter", "safety_enabled" })
        set (id, 0.0f);
    // The stored values differ from the typed ones, 1000 against 5000 for example, so text that
    // got through to a greyed knob would show as a change.
    set ("maxFilterCutoffLimiter1Slot1", 1000.0f);
    set ("thresholdSimpleLimiter2Slot1", -3.0f);
    set ("ysraMaxFilterHoldSamples", 10.0f);
    set ("safety_knee", 1.0f);
    auto& p = make();

    for (const auto& c : { Case { { C::limiter1Ysra, "maxFilterCutoffLimiter1Slot1" }, "maxFilterEnableLimiter1Slot1", "5000", 5000.0f },
             Case { { C::limiter2Simple, "thresholdSimpleLimiter2Slot1" }, "enabledSimpleLimiter2Slot1", "-12", -12.0f },
             Case { { C::globalColumn, "ysraMaxFilterHoldSamples" }, "isYsraMaxFilter", "200", 200.0f },
             Case { { C::hardSafetyColumn, "safety_knee" }, "safety_enabled", "6", 6.0f } })
    {
        SCOPED_TRACE (c.knob.id);
        auto& k = knob (c.knob.column, c.knob.id);
        auto& readOut = k.getValueLabel();
        // Inside this lambda c is the component and hides the loop's c.
        auto doubleClick = [] (juce::Component& c) // as the pointer does: the label's handler
        { c.mouseDoubleClick (WidgetTest::mouseEventAt (c, { 10.0f, 5.0f }, { 10.0f, 5.0f })); };
        const auto before = parameters().getRawParameterValue (c.knob.id)->load();
        ASSERT_FALSE (rowEnabled (p, c.knob));

        doubleClick (readOut);
        EXPECT_FALSE (readOut.isBeingEdited());
        // Should an entry open after all, the text is typed and committed as a user would do it,
        // so the value check below tells whether it reached the parameter. Passing false to
        // hideEditor keeps the text instead of discarding it.
        if (auto* entry = readOut.getCurrentTextEditor())
        {
            entry->setText (c.typed, false);
            readOut.hideEditor (false);
        }
        settle();
        EXPECT_EQ (parameters().getRawParameterValue (c.knob.id)->load(), before);

        set (c.switchId, 1.0f);
        settle();
        // Turning on the case's own switch is enough to free its knob, although the other switches
        // may still be off.
        ASSERT_TRUE (rowEnabled (p, c.knob));
        doubleClick (readOut);
        // The next line uses the text editor without a null check, so the test must stop here if
        // none has opened.
        ASSERT_TRUE (readOut.isBeingEdited());
        readOut.getCurrentTextEditor()->setText (c.typed, false);
        readOut.hideEditor (false);
        settle();
        // The raw value is in the parameter's own units, so the typed "5000" must arrive as 5000
        // and not as a 0 to 1 fraction.
        EXPECT_FLOAT_EQ (parameters().getRawParameterValue (c.knob.id)->load(), c.expected);
    }
}
