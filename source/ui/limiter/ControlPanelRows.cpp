/*
 * Builds the limiter control panel's rows: knobs, toggles, button rows, drop-downs and titles,
 * grouped into columns. The columns must exist before any row is added. The add and make helpers
 * create a widget, attach it to its parameter, record it in bindings, and note its text keys in
 * rowTexts, which refreshTexts reads when the language changes. Knobs and toggles are handed over
 * to their column; the other rows stay owned by panel members, and the column gets a plain
 * pointer. createGlobalRows must run before createMultibandRows, which places a row made there.
 */
#include "ui/limiter/ControlPanel.h"

#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/foundation/widgets/WidgetColours.h"

namespace
{
// Header drop-downs, METHOD and reference: their slots among the combo-box attachments.
constexpr size_t limiter1TypeSlot = 0, limiter2TypeSlot = 1, softSafetyTypeSlot = 2, methodSlot = 3, referenceSlot = 4;

// Column titles shrink from their 12 px down to this before they are cut.
constexpr float titleFloorHeight = 7.0f;

// Keeps the order of the keys. That order matters for drop-downs, because an item's position is
// the index that selectFromParameter works out from the parameter value.
juce::StringArray texts (std::initializer_list<const char*> keys)
{
    juce::StringArray result;
    for (auto* key : keys)
        result.add (LocaleManager::getInstance().getText (key));
    return result;
}

// Position in this list is the type index: 0 is the pass 1 type, 1 simple, 2 standard, 3 enhanced.
// refreshTexts refills the same drop-downs from its own list, so a type added or moved here must
// be added or moved there too.
const std::initializer_list<const char*> typeKeys { "controlpanel_type_ysra_pass1", "controlpanel_type_simple",
    "controlpanel_type_standard", "controlpanel_type_enhanced" };
} // namespace

juce::String ControlPanel::text (const juce::String& key)
{
    return LocaleManager::getInstance().getText (key);
}

void ControlPanel::createColumns()
{
    // This loop finishes before any getColumn call below, so those calls find a component in each
    // column.
    for (auto& column : columns)
    {
        column = std::make_unique<InnerColumnComponent>();
        addAndMakeVisible (*column);
    }

    // addAndMakeVisible has just shown the columns, so the ones outside the starting layout are
    // hidden again. The limiter 1 pass 1 column and the multiband column stay visible. A new
    // column missing from this list would show from the start.
    for (auto c : { globalColumn, limiter2Ysra, limiter2Simple, limiter2Standard, limiter2Enhanced, legacyColumn, mvp2Column,
             hardSafetyColumn, limiter1Simple, limiter1Standard, limiter1Enhanced })
        getColumn (c).setVisible (false);

    getColumn (limiter1Ysra).setVisible (true);
    getColumn (multibandColumn).setVisible (true);
}

// Sets the starting item of a drop-down from the parameter's current value, without needing an
// attachment. The items must already be filled in.
void ControlPanel::selectFromParameter (RoundedDropDownContainer& dropDown, const juce::String& parameterId)
{
    if (auto* parameter = parameters.getParameter (parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        // getValue is normalised to 0..1, so it is converted to the real value and the range start
        // is taken off to give a zero-based index. With a linear range of 1 to 4, a normalised 1.0
        // becomes 4, and 4 - 1 = 3 selects the fourth item. The cast drops any fraction.
        dropDown.setSelectedIndex ((int) (range.convertFrom0to1 (parameter->getValue()) - range.start));
    }
    else
    {
        // An id with no parameter gives -1, JUCE's index for no selected item.
        dropDown.setSelectedIndex (-1);
    }
}

// Combo-box attachments live at fixed slots, unlike the slider and button ones, which are
// appended. refreshDropDownItems drops and remakes the attachment at the same slot, so two
// drop-downs must not share one.
void ControlPanel::bindDropDown (size_t slot, const juce::String& parameterId, RoundedDropDownContainer& dropDown)
{
    comboAttachments[slot] = makeComboBoxAttachment (parameters, parameterId, dropDown.getComboBox());
}

void ControlPanel::createHeaderDropDowns()
{
    struct Header
    {
        // A reference to the panel's own pointer, so the loop below creates the drop-down straight
        // into the member. The list elements are const, but that does not stop an assignment
        // through the reference.
        std::unique_ptr<RoundedDropDownContainer>& dropDown;
        size_t slot;
        const char* parameterId;
        juce::StringArray items;
        bool visible;
    };

    // Limiter 1's type drop-down starts visible, in step with createColumns, which shows a limiter
    // 1 column. The limiter 2 and soft safety drop-downs start hidden.
    for (auto& header : { Header { limiter1TypeDropDown, limiter1TypeSlot, "typeLimiter1Slot1", texts (typeKeys), true },
             Header { limiter2TypeDropDown, limiter2TypeSlot, "typeLimiter2Slot1", texts (typeKeys), false },
             Header { softSafetyTypeDropDown, softSafetyTypeSlot, "softSafetyAlgorithm",
                 texts ({ "controlpanel_soft_legacy", "controlpanel_soft_mvp2" }), false } })
    {
        header.dropDown = std::make_unique<RoundedDropDownContainer>();
        auto& dropDown = *header.dropDown;
        // Items go in before the selection and the attachment, since both refer to items by
        // position.
        dropDown.setItems (header.items);
        selectFromParameter (dropDown, header.parameterId);
        addChildComponent (dropDown);
        dropDown.setVisible (header.visible);
        bindDropDown (header.slot, header.parameterId, dropDown);
        // The binding keeps a plain pointer to the combo box, so the drop-down must not be
        // replaced while the binding is in use. refreshDropDownItems respects this by refilling
        // the same object.
        bindings.push_back ({ Binding::Kind::comboBox, header.parameterId, &dropDown.getComboBox(), hasParameter (header.parameterId) });
        // The panel starts listening last, so changes reported directly during the setup above do
        // not reach it.
        dropDown.getComboBox().addListener (this);
    }
}

// Creates a knob row, attaches it and hands it to the column. The tooltip is recorded but not
// applied here; refreshTexts puts it on the knob.
RotaryKnobContainer* ControlPanel::addKnob (Column c, const char* parameterId, const char* labelKey, double minimum, double maximum,
    double step, const char* suffix, int decimals, const char* tooltipKey)
{
    auto knob = std::make_unique<RotaryKnobContainer> (text (labelKey));
    knob->setRotaryRange (minimum, maximum, step);
    knob->setValueSuffix (suffix);
    knob->setDecimalPlaces (decimals);
    sliderAttachments.push_back (makeSliderAttachment (parameters, parameterId, knob->getSlider()));
    bindings.push_back ({ Binding::Kind::slider, parameterId, &knob->getSlider(), hasParameter (parameterId) });

    // The plain pointer is taken before the move, because knob is empty afterwards. rowTexts and
    // the return value rely on it, so they hold good only while the column keeps the row.
    auto* raw = knob.get();
    // The tooltip key is kept as a pointer, so it must outlive the panel; the callers pass string
    // literals. A null key means the row gets no tooltip.
    rowTexts.push_back ({ raw, RowText::Kind::knob, labelKey, tooltipKey });
    getColumn (c).addKnobRow (std::move (knob), parameterId);
    return raw;
}

// Shared by toggles, button rows and the auto envelope mode buttons. The attachment keeps button
// and parameter in step, and the binding also records whether the parameter existed at this
// moment.
void ControlPanel::bindButton (const juce::String& parameterId, juce::Button& button)
{
    buttonAttachments.push_back (makeButtonAttachment (parameters, parameterId, button));
    bindings.push_back ({ Binding::Kind::button, parameterId, &button, hasParameter (parameterId.toRawUTF8()) });
}

// With panelListens false the toggle still drives its parameter through the attachment, but the
// panel is not registered as its listener.
ToggleButtonContainer* ControlPanel::addToggle (Column c, const char* parameterId, const char* labelKey, const char* tooltipKey,
    bool panelListens)
{
    auto toggle = std::make_unique<ToggleButtonContainer> (text (labelKey));
    // Prefixes are tested so that one check covers both limiters: "standardAutoEnvEnabledL1S1" and
    // "standardAutoEnvEnabledL2S1" both match and skip the narrower label.
    const juce::String id (parameterId);

    // AUTO ATK and AUTO REL keep the row's own layout.
    if (! id.startsWith ("standardAutoEnvEnabled") && ! id.startsWith ("standardAutoReleaseEnabled"))
        toggle->setLabelWidth (8);

    if (panelListens)
        toggle->getToggle().addListener (this);

    bindButton (parameterId, toggle->getToggle());

    auto* raw = toggle.get();
    rowTexts.push_back ({ raw, RowText::Kind::toggle, labelKey, tooltipKey });
    getColumn (c).addToggleRow (std::move (toggle), parameterId);
    return raw;
}

// Makes a labelled two-state button but does not place it in a column. The caller must keep the
// returned pointer alive, because rowTexts and bindings point into the row; the callers here store
// it in a panel member and pass addRow a plain pointer.
std::unique_ptr<ButtonLabelContainer> ControlPanel::makeButtonRow (const char* parameterId, const char* labelKey, const char* buttonName,
    const char* offKey, const char* onKey, float fontHeight, const char* tooltipKey)
{
    auto row = std::make_unique<ButtonLabelContainer> (text (labelKey));
    row->setButtonText (text (offKey));
    // The off text comes first, then the on text. refreshTexts passes them in the same order, and
    // swapping them in one place would reverse the caption.
    row->setButtonToggleTexts (text (offKey), text (onKey));
    // The button name can differ from the parameter id: the row for "nav3_button" is named "Drive
    // Panel".
    row->getButton().setName (buttonName);

    // Zero leaves the row's own font height alone, as the drive and test panel rows do.
    if (fontHeight > 0.0f)
        row->setButtonFontHeight (fontHeight);

    row->getButton().addListener (this);
    bindButton (parameterId, row->getButton());
    rowTexts.push_back ({ row.get(), RowText::Kind::buttonRow, labelKey, tooltipKey });
    return row;
}

HorizontalButton* ControlPanel::addAutoEnvModeButton (Column c, const char* parameterId)
{
    // limiter1Standard takes slot 0 and any other column takes slot 1, so calling this for a third
    // column would replace limiter 2's button.
    auto& slot = autoEnvModeButtons[c == limiter1Standard ? 0 : 1];
    slot = std::make_unique<HorizontalButton> ("AUTO ENV MODE");
    auto& button = *slot;
    button.setToggleTexts (text ("controlpanel_auto_pre"), text ("controlpanel_auto_post"));
    // The parameter is read only if it exists and is a bool; otherwise the button starts
    // unselected and isOn is not called. No notification is sent, because this shows the stored
    // state and is not a user's change.
    button.setSelected (dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter (parameterId)) != nullptr && isOn (parameterId),
        juce::dontSendNotification);
    button.addListener (this);
    button.setName (parameterId);
    bindButton (parameterId, button);
    // Set directly, since these buttons are not in rowTexts. refreshTexts renews their texts and
    // tooltips in a loop of its own.
    button.setTooltip (text ("controlpanel_tooltip_auto_env_mode"));
    // The column gets just the address; autoEnvModeButtons remains the owner.
    getColumn (c).addRow (&button, parameterId);
    return &button;
}

LabelComponent* ControlPanel::addTitle (Column c, const char* rowId, const char* textKey)
{
    // There is one title slot per column, so call this once for each. A second call would destroy
    // the label that rowTexts and the column were given the first time.
    auto& title = titles[(size_t) c];
    title = std::make_unique<LabelComponent> (text (textKey));
    title->setTextColour (WidgetColours::primaryAccent);
    // A long title ("L1 МНОГОПОЛОСНЫЙ") is drawn smaller before it is ever cut.
    title->setShrinkToFit (titleFloorHeight);
    // Titles carry no tooltip key, so refreshTexts changes their text and nothing else.
    rowTexts.push_back ({ title.get(), RowText::Kind::title, textKey, nullptr });
    getColumn (c).addRow (title.get(), rowId, 20);
    return title.get();
}

// Fills the global column and also makes the row that createMultibandRows places later, so it has
// to run first.
void ControlPanel::createGlobalRows()
{
    addKnob (globalColumn, "threshold", "controlpanel_label_global_threshold", 16, 4096, 1, "", 2, "controlpanel_tooltip_threshold");
    addKnob (globalColumn, "ch_link", "controlpanel_label_channel_link", 1, 16, 1, "x", 2, "controlpanel_tooltip_channel_link");

    // "Instant" is the caption while isYsraMaxFilter is off, and "window" the one while it is on.
    peakDetectRow = makeButtonRow ("isYsraMaxFilter", "controlpanel_label_peak_detect", "isYsraMaxFilter", "controlpanel_instant",
        "controlpanel_window", 12.0f, "controlpanel_tooltip_peak_detect");
    getColumn (globalColumn).addRow (peakDetectRow.get(), "isYsraMaxFilter");

    addKnob (globalColumn, "ysraMaxFilterBufferLength", "controlpanel_label_buffer_length", 16, 4096, 1, "", 0,
        "controlpanel_tooltip_buffer_length");
    addKnob (globalColumn, "ysraMaxFilterHoldSamples", "controlpanel_label_hold", 0, 1000, 1, "", 0, "controlpanel_tooltip_hold_samples");

    // Made here, shown in the multiband column.
    devMultiRow = makeButtonRow ("attackReleaseScaleNew", "controlpanel_label_dev_multi", "attackReleaseScaleNew", "controlpanel_dev_off",
        "controlpanel_dev_on", 12.0f, nullptr);

    drivePanelRow = makeButtonRow ("nav3_button", "controlpanel_drive_panel", "Drive Panel", "controlpanel_closed", "controlpanel_open",
        0.0f, nullptr);
    getColumn (globalColumn).addRow (drivePanelRow.get(), "nav3_button");
    testPanelRow = makeButtonRow ("nav6_button", "controlpanel_test_panel", "Limiter Test Panel", "controlpanel_closed",
        "controlpanel_open", 0.0f, nullptr);
    getColumn (globalColumn).addRow (testPanelRow.get(), "nav6_button");

    addTitle (globalColumn, "global_label", "controlpanel_label_global");
    // Lists the same eight ids that were given to the add calls above, in another order and with
    // the title last. The strings must match exactly, so a renamed or new row has to be changed in
    // both places.
    getColumn (globalColumn).setRowIds ({ "nav6_button", "nav3_button", "ysraMaxFilterBufferLength", "ysraMaxFilterHoldSamples", "isYsraMaxFilter", "threshold", "ch_link", "global_label" });
}

// Attack and release are in seconds here, but lookahead is in milliseconds. This column's title is
// added later, by createMultibandRows.
void ControlPanel::createLimiter1YsraRows()
{
    addKnob (limiter1Ysra, "attackLimiter1Slot1", "controlpanel_label_attack", 0.0001, 0.05, 0.001, " s", 3, "controlpanel_tooltip_attack");
    addKnob (limiter1Ysra, "releaseLimiter1Slot1", "controlpanel_label_release", 0.001, 2, 0.001, " s", 2, "controlpanel_tooltip_release");
    addKnob (limiter1Ysra, "lookaheadLimiter1Slot1", "controlpanel_label_lookahead", 0.001, 20, 0.001, " ms", 3,
        "controlpanel_tooltip_lookahead");
    addKnob (limiter1Ysra, "maxFilterCutoffLimiter1Slot1", "controlpanel_label_cutoff", 20, 20000, 1, " Hz", 0, "controlpanel_tooltip_cutoff");
    // Steps of 6 from 6 to 48 give eight slopes: 6, 12, 18 and so on up to 48 dB/oct.
    addKnob (limiter1Ysra, "maxFilterSlopeLimiter1Slot1", "controlpanel_label_slope", 6, 48, 6, " dB/oct", 0, "controlpanel_tooltip_slope");
    addToggle (limiter1Ysra, "maxFilterEnableLimiter1Slot1", "controlpanel_label_low_pass", "controlpanel_tooltip_low_pass");
}

// The limiter 1 rows again on limiter 2's own parameters, followed by PASS 2 and a threshold. The
// title is added in createSoftSafetyRows.
void ControlPanel::createLimiter2YsraRows()
{
    addKnob (limiter2Ysra, "attackLimiter2Slot1", "controlpanel_label_attack", 0.0001, 0.05, 0.001, " s", 3, "controlpanel_tooltip_attack");
    addKnob (limiter2Ysra, "releaseLimiter2Slot1", "controlpanel_label_release", 0.001, 2, 0.001, " s", 2, "controlpanel_tooltip_release");
    addKnob (limiter2Ysra, "lookaheadLimiter2Slot1", "controlpanel_label_lookahead", 0.001, 20, 0.001, " ms", 3,
        "controlpanel_tooltip_lookahead");
    addKnob (limiter2Ysra, "maxFilterCutoffLimiter2Slot1", "controlpanel_label_cutoff", 20, 20000, 1, " Hz", 0, "controlpanel_tooltip_cutoff");
    addKnob (limiter2Ysra, "maxFilterSlopeLimiter2Slot1", "controlpanel_label_slope", 6, 48, 6, " dB/oct", 0, "controlpanel_tooltip_slope");
    addToggle (limiter2Ysra, "maxFilterEnableLimiter2Slot1", "controlpanel_label_low_pass", "controlpanel_tooltip_low_pass");
    // The same parameter is bound to a PASS 2 toggle in the four limiter 2 type columns. Each
    // toggle has its own attachment, so the switch keeps its state when another type's column is
    // shown.
    addToggle (limiter2Ysra, "enabledSimpleLimiter2Slot1", "controlpanel_label_pass2", "controlpanel_tooltip_limiter2_type");
    // The four limiter 2 types use separate threshold parameters, so changing one type's threshold
    // leaves the others as they were.
    addKnob (limiter2Ysra, "thresholdLimiter2Slot1", "controlpanel_label_threshold", -30, 0, 0.1, " dB", 2,
        "controlpanel_tooltip_pass2_threshold");
}

void ControlPanel::createTypeRows()
{
    // SIMPLE, limiter 1 then limiter 2 (its PASS 2 toggle comes after the multiband rows).
    addKnob (limiter1Simple, "attackSimpleLimiter1Slot1", "controlpanel_label_attack", 0.0001, 0.05, 0.001, " s", 3,
        "controlpanel_tooltip_simple_attack");
    addKnob (limiter1Simple, "releaseSimpleLimiter1Slot1", "controlpanel_label_release", 0.001, 2, 0.001, " s", 2,
        "controlpanel_tooltip_simple_release");
    addKnob (limiter1Simple, "kneeWidthSimpleLimiter1Slot1", "controlpanel_label_knee", 0, 20, 0.1, " dB", 2,
        "controlpanel_tooltip_simple_knee");
    addKnob (limiter1Simple, "lookaheadSimpleLimiter1Slot1", "controlpanel_label_lookahead", 0.001, 20, 0.001, " ms", 3,
        "controlpanel_tooltip_simple_lookahead");

    // Limiter 2's SIMPLE column has a THRESHOLD knob where limiter 1's has LOOKAHEAD; the other
    // three knobs match in range and step.
    addKnob (limiter2Simple, "attackSimpleLimiter2Slot1", "controlpanel_label_attack", 0.0001, 0.05, 0.001, " s", 3,
        "controlpanel_tooltip_simple_attack");
    addKnob (limiter2Simple, "releaseSimpleLimiter2Slot1", "controlpanel_label_release", 0.001, 2, 0.001, " s", 2,
        "controlpanel_tooltip_simple_release");
    addKnob (limiter2Simple, "kneeWidthSimpleLimiter2Slot1", "controlpanel_label_knee", 0, 20, 0.1, " dB", 2,
        "controlpanel_tooltip_simple_knee");
    addKnob (limiter2Simple, "thresholdSimpleLimiter2Slot1", "controlpanel_label_threshold", -30, 0, 0.1, " dB", 2,
        "controlpanel_tooltip_pass2_threshold");

    // STANDARD: the same rows for both limiters but AUTO TRANS's decimals; limiter 2 adds PASS 2 and THRESHOLD.
    struct Standard
    {
        Column column;
        // Parameter ids, filled by position in the two entries below. Swapping two of them still
        // compiles but ties a knob or toggle to the wrong parameter.
        const char *lookahead, *attack, *release, *smooth, *autoTrans, *autoAttack, *autoRelease, *mode;
        // The step is 0.1 ms for both limiters, so this changes just the display: 12.5 reads as
        // 12.50 with two decimals and as 12.5 with one.
        int autoTransDecimals;
    };

    for (const auto& s : { Standard { limiter1Standard, "standardLookaheadL1S1", "standardAttackL1S1", "standardReleaseL1S1",
                               "standardSmoothAmountL1S1", "standardAutoEnvTransL1S1", "standardAutoEnvEnabledL1S1",
                               "standardAutoReleaseEnabledL1S1", "standardAutoEnvModeL1S1", 2 },
             Standard { limiter2Standard, "standardLookaheadL2S1", "standardAttackL2S1", "standardReleaseL2S1", "standardSmoothAmountL2S1",
                 "standardAutoEnvTransL2S1", "standardAutoEnvEnabledL2S1", "standardAutoReleaseEnabledL2S1", "standardAutoEnvModeL2S1", 1 } })
    {
        addKnob (s.column, s.lookahead, "controlpanel_label_lookahead", 0.001, 10, 0.001, " ms", 3, "controlpanel_tooltip_standard_lookahead");
        // These times are in milliseconds, while the SIMPLE rows use seconds. Attack ends at 5 ms
        // here, against 0.05 s, or 50 ms, there, so values cannot be copied between the types
        // without converting them.
        addKnob (s.column, s.attack, "controlpanel_label_attack", 0.001, 5, 0.001, " ms", 3, "controlpanel_tooltip_standard_attack");
        addKnob (s.column, s.release, "controlpanel_label_release", 10, 1000, 1, " ms", 2, "controlpanel_tooltip_standard_release");
        addKnob (s.column, s.smooth, "controlpanel_label_smooth", 0, 1, 0.01, "", 2, "controlpanel_tooltip_smooth");
        addKnob (s.column, s.autoTrans, "controlpanel_label_auto_trans", 1, 100, 0.1, " ms", s.autoTransDecimals,
            "controlpanel_tooltip_auto_trans");
        // The panel does not listen to these two toggles; they act through their attachments
        // alone.
        addToggle (s.column, s.autoAttack, "controlpanel_label_auto_atk", "controlpanel_tooltip_auto_atk", false);
        addToggle (s.column, s.autoRelease, "controlpanel_label_auto_rel", "controlpanel_tooltip_auto_rel", false);
        addAutoEnvModeButton (s.column, s.mode);

        // Kept inside the loop so that limiter 2's extra rows follow directly after its shared
        // ones.
        if (s.column == limiter2Standard)
        {
            addToggle (limiter2Standard, "enabledSimpleLimiter2Slot1", "controlpanel_label_pass2", "controlpanel_tooltip_limiter2_type");
            addKnob (limiter2Standard, "standardThresholdL2S1", "controlpanel_label_threshold", -30, 0, 0.1, " dB", 2,
                "controlpanel_tooltip_pass2_threshold");
        }
    }

    // ENHANCED, limiter 1 then limiter 2.
    struct Enhanced
    {
        Column column;
        // Filled by position like the ids in Standard, so the order here must match both entries
        // below.
        const char *lookahead, *attack, *release, *avgSize, *avgWeight, *maxLength, *maxHold;
    };

    for (const auto& e : { Enhanced { limiter1Enhanced, "enhancedLookaheadL1S1", "enhancedAttackL1S1", "enhancedReleaseL1S1",
                               "enhancedRunningAvgSizeL1S1", "enhancedRunningAvgWeightL1S1", "enhancedMaxFilterLengthL1S1",
                               "enhancedMaxFilterHoldL1S1" },
             Enhanced { limiter2Enhanced, "enhancedLookaheadL2S1", "enhancedAttackL2S1", "enhancedReleaseL2S1", "enhancedRunningAvgSizeL2S1",
                 "enhancedRunningAvgWeightL2S1", "enhancedMaxFilterLengthL2S1", "enhancedMaxFilterHoldL2S1" } })
    {
        addKnob (e.column, e.lookahead, "controlpanel_label_lookahead", 0.001, 15, 0.001, " ms", 3, "controlpanel_tooltip_enhanced_lookahead");
        addKnob (e.column, e.attack, "controlpanel_label_attack", 0.001, 5, 0.001, " ms", 3, "controlpanel_tooltip_enhanced_attack");
        addKnob (e.column, e.release, "controlpanel_label_release", 1, 100, 0.1, " ms", 2, "controlpanel_tooltip_enhanced_release");
        // Average size and maximum length count whole samples, hence step 1 and no decimals, while
        // the hold below is in milliseconds.
        addKnob (e.column, e.avgSize, "controlpanel_label_avg_size", 1, 256, 1, " smp", 0, "controlpanel_tooltip_avg_size");
        addKnob (e.column, e.avgWeight, "controlpanel_label_avg_weight", 0, 1, 0.01, "", 2, "controlpanel_tooltip_avg_weight");
        addKnob (e.column, e.maxLength, "controlpanel_label_max_length", 1, 512, 1, " smp", 0, "controlpanel_tooltip_max_length");
        addKnob (e.column, e.maxHold, "controlpanel_label_max_hold", 0, 10, 0.1, " ms", 1, "controlpanel_tooltip_max_hold");

        // Limiter 1 has neither PASS 2 nor a threshold, so these rows are added for limiter 2
        // alone.
        if (e.column == limiter2Enhanced)
        {
            addToggle (limiter2Enhanced, "enabledSimpleLimiter2Slot1", "controlpanel_label_pass2", "controlpanel_tooltip_limiter2_type");
            addKnob (limiter2Enhanced, "enhancedThresholdL2S1", "controlpanel_label_threshold", -30, 0, 0.1, " dB", 2,
                "controlpanel_tooltip_pass2_threshold");
        }
    }
}

// Needs createGlobalRows to have run, because devMultiRow is made there and would still be null
// here.
void ControlPanel::createMultibandRows()
{
    const auto c = multibandColumn;
    addKnob (c, "tone_balance", "controlpanel_label_tone_balance", -100, 100, 1, " %", 2, "controlpanel_tooltip_tone_balance");
    // This parameter also has a toggle in both soft safety columns, and safety_enabled has a
    // second one in the hard safety column. A change to either id has to be made in each of those
    // places.
    addToggle (c, "outputLevelingEnabled", "controlpanel_label_soft_out", "controlpanel_tooltip_soft_out");
    addToggle (c, "safety_enabled", "controlpanel_label_safety", "controlpanel_tooltip_safety");
    addKnob (c, "frequency_response", "controlpanel_label_freq_response", 0, 100, 1, " %", 2, "controlpanel_tooltip_freq_response");
    addKnob (c, "reconstruction_freq_power", "controlpanel_label_k_power", 0, 10, 0.1, "", 2, "controlpanel_tooltip_k_power");
    addKnob (c, "driveReductionScale", "controlpanel_label_intensity", -5, 2, 0.01, "", 2, "controlpanel_tooltip_intensity");
    addKnob (c, "freq_attack_scale", "controlpanel_label_freq_attack", 0.1, 100, 0.1, " ms", 3, "controlpanel_tooltip_freq_attack");
    addKnob (c, "freq_release_scale", "controlpanel_label_freq_release", 0.001, 2, 0.001, " s", 3, "controlpanel_tooltip_freq_release");

    methodDropDown = std::make_unique<RoundedDropDownContainer>();
    methodDropDown->setTextScale (12.0f); // the row is 25 px high and 90 px wide
    methodDropDown->setItems (texts ({ "controlpanel_method_minimum", "controlpanel_method_weighted", "controlpanel_method_rms",
        "controlpanel_method_peak_aware", "controlpanel_method_energy_conservation" }));
    // Same order as for the header drop-downs: items, selection, attachment, binding. Here the
    // panel does not add itself as a listener.
    selectFromParameter (*methodDropDown, "reconstruction_method");
    bindDropDown (methodSlot, "reconstruction_method", *methodDropDown);
    bindings.push_back ({ Binding::Kind::comboBox, "reconstruction_method", &methodDropDown->getComboBox(),
        hasParameter ("reconstruction_method") });
    getColumn (c).addRow (methodDropDown.get(), "reconstruction_method", 25);

    divider = std::make_unique<MultiColumnDividerComponent>();
    getColumn (c).addRow (divider.get(), "new_multi_divider", 8);
    // The row stays owned by devMultiRow; the column is given just its pointer.
    getColumn (c).addRow (devMultiRow.get(), "attackReleaseScaleNew");

    addToggle (limiter2Simple, "enabledSimpleLimiter2Slot1", "controlpanel_label_pass2", "controlpanel_tooltip_limiter2_type");
    addToggle (c, "tone", "controlpanel_label_multi", "controlpanel_tooltip_multi");

    addTitle (c, "l1_multiband_label", "controlpanel_label_l1_multiband");
    // Titles for the four limiter 1 type columns, whose other rows were added earlier. The limiter
    // 2 titles follow in createSoftSafetyRows.
    addTitle (limiter1Ysra, "ysra_pass1_label", "controlpanel_type_ysra_pass1");
    addTitle (limiter1Simple, "simple_label", "controlpanel_type_simple");
    addTitle (limiter1Standard, "standard_label", "controlpanel_type_standard");
    addTitle (limiter1Enhanced, "enhanced_label", "controlpanel_type_enhanced");
    // These thirteen ids match the rows added to this column above. The PASS 2 toggle is absent
    // because it goes to limiter2Simple.
    getColumn (c).setRowIds ({ "attackReleaseScaleNew", "new_multi_divider", "reconstruction_method", "tone_balance", "frequency_response",
        "reconstruction_freq_power", "freq_release_scale", "freq_attack_scale", "driveReductionScale", "safety_enabled",
        "outputLevelingEnabled", "tone", "l1_multiband_label" });
}

void ControlPanel::createSoftSafetyRows()
{
    // Not const, because the same variable is pointed at the second soft safety column further
    // down.
    auto c = legacyColumn;
    addToggle (c, "outputLevelingEnabled", "controlpanel_label_soft_out", "controlpanel_tooltip_soft_out");
    addKnob (c, "outputPeakSmoother", "controlpanel_label_peak_smoother", 0, 1, 0.01, "", 2, "controlpanel_tooltip_peak_smoother");
    addKnob (c, "outputRmsSmoother", "controlpanel_label_rms_smoother", 0, 1, 0.01, "", 2, "controlpanel_tooltip_rms_smoother");
    addKnob (c, "outputLimiterRelease", "controlpanel_label_soft_release", 0.001, 0.95, 0.0001, "", 3, "controlpanel_tooltip_soft_release");
    // The two gain ranges meet at 0 dB: maximum runs from 0 to 24 and minimum from -24 to 0. The
    // knobs therefore cannot set a minimum above the maximum.
    addKnob (c, "outMaxGainDb", "controlpanel_label_max_gain", 0, 24, 0.1, " dB", 1, "controlpanel_tooltip_max_gain");
    addKnob (c, "outMinGainDb", "controlpanel_label_min_gain", -24, 0, 0.1, " dB", 1, "controlpanel_tooltip_min_gain");
    addKnob (c, "outCrestComp", "controlpanel_label_crest_comp", 0, 1, 0.01, "", 2, "controlpanel_tooltip_crest_comp");
    addTitle (c, "legacy_label", "controlpanel_soft_legacy");
    getColumn (c).setRowIds ({ "outMaxGainDb", "outMinGainDb", "outCrestComp", "outputPeakSmoother", "outputRmsSmoother",
        "outputLimiterRelease", "outputLevelingEnabled", "legacy_label" });

    c = mvp2Column;
    addToggle (c, "outputLevelingEnabled", "controlpanel_label_soft_out", "controlpanel_tooltip_soft_out");
    addKnob (c, "outputBlockSize", "controlpanel_label_block_size", 1, 4096, 1, "", 0, "controlpanel_tooltip_block_size");
    addKnob (c, "outputOverlap", "controlpanel_label_overlap", 0, 2048, 1, "x", 0, "controlpanel_tooltip_overlap");
    // The smoothers and the release have parameters of their own here, separate from the legacy
    // column's. Between the two columns just outputLevelingEnabled is shared.
    addKnob (c, "softSafetyPeakSmootherMVP2", "controlpanel_label_peak_smoother", 0, 1, 0.01, "", 2, "controlpanel_tooltip_peak_smoother");
    addKnob (c, "softSafetyRmsSmootherMVP2", "controlpanel_label_rms_smoother", 0, 1, 0.01, "", 2, "controlpanel_tooltip_rms_smoother");
    addKnob (c, "softSafetyLimiterReleaseMVP2", "controlpanel_label_soft_release", 0.001, 0.95, 0.0001, "", 3,
        "controlpanel_tooltip_soft_release");

    referenceDropDown = std::make_unique<RoundedDropDownContainer>();
    referenceDropDown->setTextScale (13.0f);
    referenceDropDown->setItems (texts ({ "controlpanel_reference_pre_soft", "controlpanel_reference_raw_input",
        "controlpanel_reference_biased_crest" }));
    selectFromParameter (*referenceDropDown, "softSafetyReferenceMode");
    bindDropDown (referenceSlot, "softSafetyReferenceMode", *referenceDropDown);
    bindings.push_back ({ Binding::Kind::comboBox, "softSafetyReferenceMode", &referenceDropDown->getComboBox(),
        hasParameter ("softSafetyReferenceMode") });
    getColumn (c).addRow (referenceDropDown.get(), "softSafetyReferenceMode", 30);

    addKnob (c, "softSafetyDeadband", "controlpanel_label_deadband", 0, 6, 0.1, " dB", 1, "controlpanel_tooltip_deadband");
    addKnob (c, "softSafetyHoldMs", "controlpanel_label_soft_hold", 0, 200, 1, " ms", 0, "controlpanel_tooltip_soft_hold");
    addKnob (c, "softSafetyCrestBias", "controlpanel_label_crest_bias", 0.5, 2, 0.01, "", 2, "controlpanel_tooltip_crest_bias");
    addKnob (c, "softSafetyExploitAmount", "controlpanel_label_exploit", 0, 1, 0.01, "", 2, "controlpanel_tooltip_exploit");
    addTitle (c, "mvp2_label", "controlpanel_soft_mvp2");

    // Made by hand and not through addTitle, because this column's title slot already holds the
    // mvp2 label. It is not in rowTexts either, so refreshTexts sets its text separately.
    targetLabel = std::make_unique<LabelComponent> (text ("controlpanel_target"));
    targetLabel->setTextColour (WidgetColours::text);
    targetLabel->setFont (juce::Font (16.0f, juce::Font::bold));
    getColumn (c).addRow (targetLabel.get(), "softSafetyTargetLabel", 20);

    mvp2Spacer = std::make_unique<juce::Component>();
    // An empty row as high as one knob row. The first group below has five knobs, a toggle and a
    // title; the second has four knobs, a drop-down and a label, so the spacer stands in for its
    // fifth knob.
    getColumn (c).addRow (mvp2Spacer.get(), "mvp2_spacer", getColumn (c).getKnobRowHeight());
    // This column passes two lists where the others pass one. Together they name the fourteen rows
    // added above, seven in each.
    getColumn (c).setRowIds ({ "softSafetyPeakSmootherMVP2", "softSafetyRmsSmootherMVP2", "softSafetyLimiterReleaseMVP2", "outputOverlap",
                                 "outputBlockSize", "outputLevelingEnabled", "mvp2_label" },
        { "mvp2_spacer", "softSafetyExploitAmount", "softSafetyCrestBias", "softSafetyHoldMs", "softSafetyDeadband",
            "softSafetyReferenceMode", "softSafetyTargetLabel" });

    addTitle (limiter2Ysra, "ysra_pass1_label", "controlpanel_type_ysra_pass1");
    addTitle (limiter2Simple, "simple_label", "controlpanel_type_simple");
    addTitle (limiter2Standard, "standard_label", "controlpanel_type_standard");
    addTitle (limiter2Enhanced, "enhanced_label", "controlpanel_type_enhanced");
}

void ControlPanel::createHardSafetyRows()
{
    const auto c = hardSafetyColumn;
    // The panel does not listen to this toggle. It shares its parameter with the SAFETY toggle in
    // the multiband column, so the attachments carry a change from one to the other.
    addToggle (c, "safety_enabled", "controlpanel_label_safety", "controlpanel_tooltip_safety", false);
    addKnob (c, "safety_attack", "controlpanel_label_attack", 0, 5, 0.001, " ms", 3, "controlpanel_tooltip_safety_attack");
    addKnob (c, "safety_release", "controlpanel_label_release", 1, 500, 1, " ms", 1, "controlpanel_tooltip_safety_release");
    addKnob (c, "safety_knee", "controlpanel_label_knee", 0, 12, 0.1, " dB", 1, "controlpanel_tooltip_safety_knee");
    addTitle (c, "hard_safety_label", "controlpanel_label_hard_safety");
    getColumn (c).setRowIds ({ "safety_knee", "safety_release", "safety_attack", "safety_enabled", "hard_safety_label" });
}
