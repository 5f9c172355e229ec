/*
 * Turns parameter changes, drop-down choices and button clicks into panel updates: which column is
 * shown, which text a button carries and which rows are greyed. Much of the work is posted, and a
 * posted click check looks its row up again before it acts. The enabling rules have two layers:
 * the apply methods act at once, while the set and update methods first require a parent. Several
 * limiter 2 rows depend on both their own switch and the pass 2 switch, so the pass 2 rule has to
 * run before the narrower ones.
 */
#include "ui/limiter/ControlPanel.h"

#include "ui/foundation/EditorActions.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

namespace
{
constexpr float greyedAlpha = 0.5f;

void setKnobEnabled (InnerColumnComponent& column, const char* rowId, bool on)
{
    // A row that the column does not currently hold is skipped, so the rules can name rows of any
    // type without checking what is shown.
    if (auto* knob = column.findKnobRow (rowId))
    {
        knob->getSlider().setEnabled (on);
        // The read-out takes typed values: a greyed knob refuses those too.
        knob->getValueLabel().setEnabled (on);
        knob->setAlpha (on ? 1.0f : greyedAlpha);
    }
}

void setToggleEnabled (InnerColumnComponent& column, const char* rowId, bool on)
{
    if (auto* toggle = column.findToggleRow (rowId))
    {
        toggle->getToggle().setEnabled (on);
        toggle->setAlpha (on ? 1.0f : greyedAlpha);
    }
}

void setKnobsEnabled (InnerColumnComponent& column, std::initializer_list<const char*> rowIds, bool on)
{
    for (auto* id : rowIds)
        setKnobEnabled (column, id, on);
}

// CREST BIAS and EXPLOIT: the whole row refuses input too.
void setKnobRowEnabled (InnerColumnComponent& column, const char* rowId, bool on)
{
    if (auto* knob = column.findKnobRow (rowId))
    {
        // In JUCE a disabled parent makes its children count as disabled too, whatever their own
        // flags say.
        knob->setEnabled (on);
        knob->getSlider().setEnabled (on);
        knob->setAlpha (on ? 1.0f : greyedAlpha);
    }
}
} // namespace

// Brings the panel in line with a changed parameter. The value is in the parameter's own range,
// not normalised: the algorithm is rounded straight to an index and switches compare against 0.5.
void ControlPanel::applyParameterChange (const juce::String& id, float value)
{
    if (id == "attackReleaseScaleNew")
    {
        devMultiRow->getButton().setToggleTexts (text ("controlpanel_dev_off"), text ("controlpanel_dev_on"));
        // No notification is requested, so showing the new value is not meant to come back as a
        // user's click.
        devMultiRow->getButton().setSelected (value > 0.5f, juce::dontSendNotification);
    }
    else if (id == "bgAnimationPaused")
    {
        if (background != nullptr)
        {
            if (value > 0.5f)
                background->stopAnimation();
            else
                background->startAnimation();
        }
    }
    else if (id == "softSafetyAlgorithm")
    {
        const auto index = juce::roundToInt (value);
        softSafetyTypeDropDown->setSelectedIndex (index);
        // The drop-down is updated here, but the column switch is posted and takes effect later,
        // when showSoftSafetyColumn() runs.
        scheduleSoftSafetyColumn (index);
    }
    else if (id == "softSafetyReferenceMode")
    {
        post ([] (ControlPanel& panel)
            { panel.updateCrestBiasRows(); });
    }
    else if (id == "outputLevelingEnabled")
    {
        post ([on = value > 0.5f] (ControlPanel& panel)
            { panel.setSoftSafetyRowsEnabled (on); });
    }

    // Runs for every id, including those without a branch above. This is how the section switches
    // read by applySectionVisibility(), such as pass2NavButton, take effect. It does nothing while
    // the panel has no parent.
    updateSectionVisibility (true);
}

void ControlPanel::comboBoxChanged (juce::ComboBox* box)
{
    // The index is -1 when nothing is selected. The limiter handlers ignore that value, while the
    // soft safety handler treats anything other than 1 as legacy.
    const auto index = box->getSelectedItemIndex();

    if (box == &limiter1TypeDropDown->getComboBox())
    {
        // The column switch is posted ahead of the repaint, and the same order is used in the two
        // branches below.
        scheduleLimiter1TypeColumn (index);
        post ([] (ControlPanel& panel)
            { panel.repaintLimiter1Columns(); });
    }
    else if (box == &limiter2TypeDropDown->getComboBox())
    {
        scheduleLimiter2TypeColumn (index);
        post ([] (ControlPanel& panel)
            { panel.repaintLimiter2Columns(); });
    }
    else if (box == &softSafetyTypeDropDown->getComboBox())
    {
        scheduleSoftSafetyColumn (index);
        post ([] (ControlPanel& panel)
            { panel.repaintSoftSafetyColumns(); });
    }
}

// Posts an action for a click on a toggle row. The row is searched for when the call runs, because
// the column may have received other rows since the click.
void ControlPanel::postCheck (Column column, const juce::String& rowId, juce::Button* clicked,
    std::function<void (ControlPanel&, bool)> action)
{
    post ([column, rowId, clicked, action = std::move (action)] (ControlPanel& panel)
        {
            auto* toggle = panel.getColumn (column).findToggleRow (rowId);
            // The address is compared with the row's present button before clicked is
            // dereferenced, so a pointer to a button that is gone is never followed unless it
            // matches a live one. The action gets the state at this moment, not the one at the
            // click.
            if (toggle != nullptr && toggle->getParentComponent() != nullptr && &toggle->getToggle() == clicked)
                action (panel, clicked->getToggleState()); });
}

void ControlPanel::postButtonRowCheck (ButtonLabelContainer* row, juce::Button* clicked, std::function<void (ControlPanel&, bool)> action)
{
    // This row is held directly instead of being found by id, so a SafePointer is used: it turns
    // null if the row is deleted before the call runs.
    post ([row = juce::Component::SafePointer<ButtonLabelContainer> (row), clicked, action = std::move (action)] (ControlPanel& panel)
        {
            if (row != nullptr && row->getParentComponent() != nullptr && &row->getButton() == clicked)
                action (panel, clicked->getToggleState()); });
}

// Handles clicks from every button the panel listens to. The blocks below are independent: those
// guarded by hasParameter() post their check whichever button was clicked, and the check drops the
// click if it came from another row.
void ControlPanel::buttonClicked (juce::Button* button)
{
    const auto on = button->getToggleState();

    // Every text button of the panel shows the text of its state, whoever changed it.
    if (auto* textButton = dynamic_cast<HorizontalButton*> (button))
        textButton->refreshText();

    if (hasParameter ("isYsraMaxFilter"))
        postButtonRowCheck (peakDetectRow.get(), button, [] (ControlPanel& panel, bool s)
            {
                panel.peakDetectRow->setButtonText (text (s ? "controlpanel_window" : "controlpanel_instant"));
                // The text changes in the first posted call and the rows in a second one, so the
                // greying comes after the button has been updated.
                panel.post ([s] (ControlPanel& p) { p.setPeakWindowRowsEnabled (s); }); });

    if (hasParameter ("attackReleaseScaleNew"))
        postButtonRowCheck (devMultiRow.get(), button, [] (ControlPanel& panel, bool s)
            { panel.devMultiRow->setButtonText (text (s ? "controlpanel_dev_on" : "controlpanel_dev_off")); });

    // The two side panels are opened or closed directly, with the state taken at the click and no
    // posted check.
    if (button == &drivePanelRow->getButton())
        EditorActions::call (EditorActionsHolder::findFor (this).setDrivePanelOpen, on);

    if (button == &testPanelRow->getButton())
        EditorActions::call (EditorActionsHolder::findFor (this).setTestColumnOpen, on);

    if (hasParameter ("maxFilterEnableLimiter1Slot1"))
        postCheck (limiter1Ysra, "maxFilterEnableLimiter1Slot1", button, [] (ControlPanel& panel, bool s)
            { panel.post ([s] (ControlPanel& p)
                  { p.setLimiter1LowPassRowsEnabled (s); }); });

    if (hasParameter ("maxFilterEnableLimiter2Slot1"))
        postCheck (limiter2Ysra, "maxFilterEnableLimiter2Slot1", button, [] (ControlPanel& panel, bool s)
            { panel.post ([s] (ControlPanel& p)
                  { p.setLimiter2LowPassRowsEnabled (s); }); });

    // These two buttons are recognised by component name instead of by a toggle row, in the same
    // way as applyPass2Rows() finds the limiter 2 one.
    if (button->getName() == "standardAutoEnvModeL1S1" || button->getName() == "standardAutoEnvModeL2S1")
        button->setButtonText (text (on ? "controlpanel_auto_post" : "controlpanel_auto_pre"));

    if (hasParameter ("tone"))
        postCheck (multibandColumn, "tone", button, [] (ControlPanel& panel, bool s)
            { panel.post ([s] (ControlPanel& p)
                  { p.setMultibandRowsEnabled (s); }); });

    if (hasParameter ("enabledSimpleLimiter2Slot1"))
        post ([button] (ControlPanel& panel)
            {
                // The same toggle id exists in all four limiter 2 columns, so each is searched for
                // the one that owns the clicked button. The rule covers all the types at once,
                // which is why the first match ends the loop.
                for (auto c : { limiter2Simple, limiter2Standard, limiter2Ysra, limiter2Enhanced })
                {
                    auto* toggle = panel.getColumn (c).findToggleRow ("enabledSimpleLimiter2Slot1");
                    if (toggle != nullptr && toggle->getParentComponent() != nullptr && &toggle->getToggle() == button)
                    {
                        panel.post ([s = button->getToggleState()] (ControlPanel& p) { p.setPass2RowsEnabled (s); });
                        break;
                    }
                } });

    if (hasParameter ("safety_enabled"))
        for (auto c : { hardSafetyColumn, multibandColumn })
            postCheck (c, "safety_enabled", button, [] (ControlPanel& panel, bool s)
                { panel.post ([s] (ControlPanel& p)
                      { p.setHardSafetyRowsEnabled (s); }); });

    if (hasParameter ("outputLevelingEnabled"))
        for (auto c : { legacyColumn, mvp2Column })
            postCheck (c, "outputLevelingEnabled", button, [] (ControlPanel& panel, bool s)
                { panel.post ([s] (ControlPanel& p)
                      { p.setSoftSafetyRowsEnabled (s); }); });
}

// Enabling rules --------------------------------------------------------------------------

void ControlPanel::applyLimiter1LowPassRows (bool on)
{
    setKnobsEnabled (getColumn (limiter1Ysra), { "maxFilterCutoffLimiter1Slot1", "maxFilterSlopeLimiter1Slot1" }, on);
}

// The cutoff and slope rows need two switches: the low-pass toggle and pass 2 itself. With the
// low-pass on and pass 2 off they stay greyed.
void ControlPanel::applyLimiter2LowPassRows (bool on)
{
    setKnobsEnabled (getColumn (limiter2Ysra), { "maxFilterCutoffLimiter2Slot1", "maxFilterSlopeLimiter2Slot1" },
        on && isRawOn ("enabledSimpleLimiter2Slot1"));
}

// The hold and length rows follow the peak window switch in three columns. Those of limiter 2 also
// need pass 2 to be on, so this rule has to run again whenever pass 2 changes.
void ControlPanel::applyPeakWindowRows (bool on)
{
    setKnobsEnabled (getColumn (globalColumn), { "ysraMaxFilterHoldSamples", "ysraMaxFilterBufferLength" }, on);
    setKnobsEnabled (getColumn (limiter1Enhanced), { "enhancedMaxFilterHoldL1S1", "enhancedMaxFilterLengthL1S1" }, on);
    setKnobsEnabled (getColumn (limiter2Enhanced), { "enhancedMaxFilterHoldL2S1", "enhancedMaxFilterLengthL2S1" },
        on && isRawOn ("enabledSimpleLimiter2Slot1"));
}

// Sets the rows of both algorithms, whichever is visible, so that a later switch of algorithm
// shows rows that are already in the right state.
void ControlPanel::applySoftSafetyRows (bool on)
{
    setKnobsEnabled (getColumn (legacyColumn),
        { "outputPeakSmoother", "outputRmsSmoother", "outputLimiterRelease", "outMaxGainDb", "outMinGainDb", "outCrestComp" }, on);
    setKnobsEnabled (getColumn (mvp2Column),
        { "outputBlockSize", "outputOverlap", "softSafetyPeakSmootherMVP2", "softSafetyRmsSmootherMVP2", "softSafetyLimiterReleaseMVP2",
            "softSafetyDeadband", "softSafetyHoldMs" },
        on);
}

// Takes its state from the parameters instead of an argument, because two of them decide it. If
// either is missing, the rows keep their present state.
void ControlPanel::applyCrestBiasRows()
{
    auto* leveling = parameters.getParameter ("outputLevelingEnabled");
    auto* mode = parameters.getParameter ("softSafetyReferenceMode");

    if (leveling == nullptr || mode == nullptr)
        return;

    // The stored value is normalised, so it is converted back and rounded to an index. Index 2
    // enables the rows, provided leveling is on as well; index 2 with leveling off leaves them
    // greyed.
    const auto biasedCrest = juce::roundToInt (mode->convertFrom0to1 (mode->getValue())) == 2;
    const auto on = leveling->getValue() > 0.5f && biasedCrest;
    setKnobRowEnabled (getColumn (mvp2Column), "softSafetyCrestBias", on);
    setKnobRowEnabled (getColumn (mvp2Column), "softSafetyExploitAmount", on);
}

void ControlPanel::applyHardSafetyRows (bool on)
{
    setKnobsEnabled (getColumn (hardSafetyColumn), { "safety_attack", "safety_release", "safety_knee" }, on);
}

void ControlPanel::applyMultibandRows (bool on)
{
    setKnobsEnabled (getColumn (multibandColumn),
        { "tone_balance", "frequency_response", "reconstruction_freq_power", "freq_attack_scale", "freq_release_scale", "driveReductionScale" },
        on);
    // The method drop-down is not a knob row, so its container and the combo box inside it are
    // switched separately.
    methodDropDown->setEnabled (on);
    methodDropDown->getComboBox().setEnabled (on);
    methodDropDown->setAlpha (on ? 1.0f : greyedAlpha);
}

// Greys or enables the rows of all four limiter 2 types, so a type change needs no new pass. It
// sets the low-pass cutoff and slope from the pass 2 state alone, so applyLimiter2LowPassRows()
// must follow when pass 2 is on.
void ControlPanel::applyPass2Rows (bool on)
{
    setKnobsEnabled (getColumn (limiter2Simple),
        { "attackSimpleLimiter2Slot1", "releaseSimpleLimiter2Slot1", "kneeWidthSimpleLimiter2Slot1", "thresholdSimpleLimiter2Slot1" }, on);

    auto& ysra = getColumn (limiter2Ysra);
    setKnobsEnabled (ysra,
        { "thresholdLimiter2Slot1", "attackLimiter2Slot1", "releaseLimiter2Slot1", "lookaheadLimiter2Slot1", "maxFilterCutoffLimiter2Slot1",
            "maxFilterSlopeLimiter2Slot1" },
        on);
    setToggleEnabled (ysra, "maxFilterEnableLimiter2Slot1", on);

    auto& standard = getColumn (limiter2Standard);
    setKnobsEnabled (standard,
        { "standardThresholdL2S1", "standardLookaheadL2S1", "standardAttackL2S1", "standardReleaseL2S1", "standardSmoothAmountL2S1",
            "standardAutoEnvTransL2S1" },
        on);
    setToggleEnabled (standard, "standardAutoEnvEnabledL2S1", on);
    setToggleEnabled (standard, "standardAutoReleaseEnabledL2S1", on);
    // The mode button has no toggle row to look up, so it is found among the column's children by
    // name. If the column does not hold it at the moment, nothing happens.
    for (auto* child : standard.getChildren())
        if (child->getName() == "standardAutoEnvModeL2S1")
        {
            child->setEnabled (on);
            child->setAlpha (on ? 1.0f : greyedAlpha);
        }

    // The hold and length rows of this type are left out on purpose of this list's scope:
    // applyPeakWindowRows() sets them, since they also depend on the peak window switch.
    setKnobsEnabled (getColumn (limiter2Enhanced),
        { "enhancedThresholdL2S1", "enhancedLookaheadL2S1", "enhancedAttackL2S1", "enhancedReleaseL2S1", "enhancedRunningAvgSizeL2S1",
            "enhancedRunningAvgWeightL2S1" },
        on);
}

// Applies every rule at once, without posting and without needing a parent.
void ControlPanel::applyAllEnabling()
{
    applyLimiter1LowPassRows (isOn ("maxFilterEnableLimiter1Slot1"));
    // Must come before the limiter 2 low-pass rule. With pass 2 on and the low-pass off, this call
    // enables cutoff and slope and the next one greys them again; the other order would leave them
    // enabled.
    applyPass2Rows (isOn ("enabledSimpleLimiter2Slot1"));
    applyLimiter2LowPassRows (isOn ("maxFilterEnableLimiter2Slot1"));
    applyPeakWindowRows (isOn ("isYsraMaxFilter"));
    applySoftSafetyRows (isOn ("outputLevelingEnabled"));
    applyCrestBiasRows();
    applyHardSafetyRows (isOn ("safety_enabled"));
    applyMultibandRows (isOn ("tone"));
}

// Posts the same rules one by one, through the methods that require a parent. A rule whose
// parameter does not exist is left out.
void ControlPanel::scheduleInitialEnabling()
{
    // Pairs a switch with the member function that applies it, so that one loop can post them all.
    struct Initial
    {
        const char* parameterId;
        void (ControlPanel::*rule) (bool);
    };

    for (const auto& initial : { Initial { "maxFilterEnableLimiter1Slot1", &ControlPanel::setLimiter1LowPassRowsEnabled },
             Initial { "isYsraMaxFilter", &ControlPanel::setPeakWindowRowsEnabled },
             Initial { "outputLevelingEnabled", &ControlPanel::setSoftSafetyRowsEnabled },
             Initial { "safety_enabled", &ControlPanel::setHardSafetyRowsEnabled },
             Initial { "maxFilterEnableLimiter2Slot1", &ControlPanel::setLimiter2LowPassRowsEnabled },
             Initial { "enabledSimpleLimiter2Slot1", &ControlPanel::setPass2RowsEnabled },
             Initial { "tone", &ControlPanel::setMultibandRowsEnabled } })
    {
        if (hasParameter (initial.parameterId))
            post ([rule = initial.rule, on = isOn (initial.parameterId)] (ControlPanel& panel)
                { (panel.*rule) (on); });
    }

    post ([] (ControlPanel& panel)
        { panel.updateCrestBiasRows(); });
}

// The public rules act only inside a parent, like every posted call.

void ControlPanel::setLimiter1LowPassRowsEnabled (bool on)
{
    if (getParentComponent() != nullptr)
        applyLimiter1LowPassRows (on);
}

void ControlPanel::setLimiter2LowPassRowsEnabled (bool on)
{
    if (getParentComponent() != nullptr)
        applyLimiter2LowPassRows (on);
}

void ControlPanel::setPeakWindowRowsEnabled (bool on)
{
    if (getParentComponent() != nullptr)
        applyPeakWindowRows (on);
}

void ControlPanel::setSoftSafetyRowsEnabled (bool on)
{
    if (getParentComponent() == nullptr)
        return;

    // The crest bias rows depend on leveling as well as on the reference mode, so they are
    // refreshed in a later call that reads both parameters afresh.
    applySoftSafetyRows (on);
    post ([] (ControlPanel& panel)
        { panel.updateCrestBiasRows(); });
}

void ControlPanel::updateCrestBiasRows()
{
    if (getParentComponent() != nullptr)
        applyCrestBiasRows();
}

void ControlPanel::setHardSafetyRowsEnabled (bool on)
{
    if (getParentComponent() != nullptr)
        applyHardSafetyRows (on);
}

void ControlPanel::setMultibandRowsEnabled (bool on)
{
    if (getParentComponent() != nullptr)
        applyMultibandRows (on);
}

// Applies the pass 2 state and then posts the rules that narrow it, because applyPass2Rows() knows
// nothing of the low-pass and peak window switches.
void ControlPanel::setPass2RowsEnabled (bool on)
{
    if (getParentComponent() == nullptr)
        return;

    applyPass2Rows (on);

    // Needed just when pass 2 is on, since that has enabled cutoff and slope whatever the low-pass
    // toggle says. When it is off, both rows are greyed already.
    if (on)
        post ([low = isRawOn ("maxFilterEnableLimiter2Slot1")] (ControlPanel& panel)
            { panel.setLimiter2LowPassRowsEnabled (low); });

    // Needed in both directions, because the hold and length rows of the enhanced type are not set
    // by applyPass2Rows(). The stored value is the window switch; the pass 2 state is read when
    // the rule runs.
    post ([window = isRawOn ("isYsraMaxFilter")] (ControlPanel& panel)
        { panel.setPeakWindowRowsEnabled (window); });
}

// Repaints the columns that are attached to a parent, visible or not, so the caller need not know
// which type is selected.
void ControlPanel::repaintLimiter1Columns()
{
    for (auto c : { limiter1Ysra, limiter1Simple, limiter1Standard, limiter1Enhanced })
        if (getColumn (c).getParentComponent() != nullptr)
            getColumn (c).repaint();
}

void ControlPanel::repaintLimiter2Columns()
{
    for (auto c : { limiter2Ysra, limiter2Simple, limiter2Standard, limiter2Enhanced })
        if (getColumn (c).getParentComponent() != nullptr)
            getColumn (c).repaint();
}

void ControlPanel::repaintSoftSafetyColumns()
{
    for (auto c : { legacyColumn, mvp2Column })
        if (getColumn (c).getParentComponent() != nullptr)
            getColumn (c).repaint();
}
