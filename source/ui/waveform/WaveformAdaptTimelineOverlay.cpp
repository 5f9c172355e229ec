/*
 * Builds and runs the controls of the adaptive timeline: a strip of slider rows, toggles and
 * dropdowns bound to the plugin's parameters, and an evidence view laid over the graph area.
 * Records pushed in go to the model, and afterModelChange then compares the model's flags with
 * those last shown to decide between a new layout, a repaint of the readout or nothing. The flags
 * in the model are the shared state: the buttons change them and the refresh and layout methods
 * read them back. Dropdown parameters can change on another thread, so they only raise a flag that
 * a message thread poll picks up. The strip has to be set up before the evidence view and the
 * language listener, which rely on its controls.
 */
#include "ui/waveform/WaveformAdaptTimelineOverlay.h"

#include "ui/foundation/DirectImageDraw.h"
#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/waveform/TimelineColours.h"
#include "ui/waveform/AdaptTimelineGeometry.h"
#include "ui/waveform/WaveformAdaptTimelineOverlayWidgets.h"

#include <cmath>
#include <cstring>

using Tip = AdaptTimelineTexts::Tip;

namespace
{
const char* const resetIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M12 5V2L8 6l4 4V7c3.31 0 6 2.69 6 6s-2.69 6-6 6-6-2.69-6-6H4c0 4.42 3.58 8 8 8s8-3.58 8-8-3.58-8-8-8z"/></svg>)";
const char* const advancedIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M3 6h18v2H3V6zm0 5h12v2H3v-2zm0 5h7v2H3v-2z"/></svg>)";
const char* const chevronUpIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M7.41 15.41L12 10.83l4.59 4.58L18 14l-6-6-6 6z"/></svg>)";
const char* const chevronDownIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M7.41 8.59L12 13.17l4.59-4.58L18 10l-6 6-6-6z"/></svg>)";
const char* const peakGateIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M6.99 11L3 15l3.99 4v-3H14v-2H6.99v-3zM21 9l-3.99-4v3H10v2h7.01v3L21 9z"/></svg>)";
const char* const evidenceIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24"><path d="M3 17h18v2H3v-2zm0-6h18v2H3v-2zm0-6h18v2H3V5zm2 1h3v1H5V6zm0 6h7v1H5v-1zm0 6h11v1H5v-1z"/></svg>)";

juce::String decimals (double v, int n, const char* suffix = "")
{
    return juce::String (v, n) + suffix;
}

juce::String text (const juce::String& key)
{
    return LocaleManager::getInstance().getText (key);
}
} // namespace

// The recipe from which makeSliderRow builds one row. Minimum, maximum and step are in the units
// the row displays, not the parameter's own; toDisplay and fromDisplay convert between the two and
// have to undo each other. For the target row a parameter of 0.75 shows as 75, and a row moved to
// 80 writes 0.8.
struct WaveformAdaptTimelineOverlay::RowSpec
{
    Row row;
    const char* labelKey;
    const char* parameterId;
    double minimum, maximum, step;
    std::function<double (double)> toDisplay, fromDisplay;
    std::function<juce::String (double)> format;
    Tip tip;
    // Last and defaulted, so the table's other entries can leave it out; true makes the row's fill
    // start from 1.0.
    bool weight = false;
};

namespace
{
double identity (double v)
{
    return v;
}

// Rounds first and limits second, so the result is a whole count from 1 to 10: 0.4 rounds to 0 and
// becomes 1, 3.6 becomes 4, and 16 becomes 10.
double clampCount (double v)
{
    return juce::jlimit (1.0, 10.0, (double) std::lround (v));
}

juce::String weightText (double v)
{
    return decimals (v, 2, "x");
}
} // namespace

// The model's callbacks are set before any control exists, which is why the pulse handler checks
// controlStrip for null. The final localeChanged call runs the text and tooltip refresh once over
// the finished controls.
WaveformAdaptTimelineOverlay::WaveformAdaptTimelineOverlay (juce::AudioProcessorValueTreeState& p, std::function<void()> onReset,
    AdaptTimelineModel::Clock clock)
    : parameters (p), onResetRequested (std::move (onReset)), model (p, std::move (clock))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setInterceptsMouseClicks (true, true);

    // Looks the member up at each call rather than copying it, so the owner may assign or replace
    // onSkipPendingRecords after construction.
    model.onSkipPendingRecords = [this]
    {
        if (onSkipPendingRecords)
            onSkipPendingRecords();
    };
    model.onPulseChanged = [this]
    {
        if (controlStrip != nullptr)
            controlStrip->setPulse (model.getPulseLevel());
        // A pulse that starts or ends changes whether the timer is needed.
        updateTimer();
    };

    setupControlStrip();
    setupEvidenceView();
    // Registered only after the controls are made, because localeChanged uses the rows and
    // dropdowns without null checks.
    LocaleManager::getInstance().addListener (this);
    localeChanged();
}

// Cuts every route back into this object before its members go: first the timer and the poll, then
// the model's callbacks, the control callbacks and the listeners. A new callback that captures
// this or a control needs a matching line here.
WaveformAdaptTimelineOverlay::~WaveformAdaptTimelineOverlay()
{
    stopTimer();
    parameterPoll.reset();
    model.onSkipPendingRecords = nullptr;
    model.onPulseChanged = nullptr;
    model.onSnapshot = nullptr;
    model.onEvidenceCleared = nullptr;
    // The slider handlers hold raw pointers to the row and the hidden slider, so they are emptied
    // while both still exist.
    for (auto& t : rows)
    {
        if (t.row != nullptr)
        {
            t.row->slider.onValueChange = nullptr;
            t.row->format = nullptr;
        }
        if (t.hiddenSlider != nullptr)
            t.hiddenSlider->onValueChange = nullptr;
    }
    peakGateAttachment.reset();
    inputLevelingAttachment.reset();
    for (auto* b : { resetButton.get(), advancedButton.get(), expandButton.get(), evidenceButton.get() })
        if (b != nullptr)
            b->onClick = nullptr;
    for (auto* r : { baselineRow.get(), shadowModeRow.get() })
        if (r != nullptr && r->dropDown != nullptr)
            r->dropDown->removeListener (this);
    // Removes only what setupControlStrip added; the flags remember whether the parameter existed
    // then.
    if (listensToBaseline)
        parameters.removeParameterListener ("adaptBaselineMs", this);
    if (listensToShadowMode)
        parameters.removeParameterListener ("adaptShadowAnalysisMode", this);
    LocaleManager::getInstance().removeListener (this);
    // The attachments go while the hidden sliders they were built on are still alive.
    for (auto& t : rows)
        t.attachment.reset();
}

//==============================================================================
void WaveformAdaptTimelineOverlay::setupControlStrip()
{
    controlStrip = std::make_unique<ControlStripPanel>();
    // The strip's rows change only when a value or the glow does: kept as an image between.
    controlStrip->setCachedComponentImage (new DirectCachedComponentImage (*controlStrip));
    addAndMakeVisible (*controlStrip);

    inputLevelingToggle = std::make_unique<ToggleIconButtonComponent>();
    inputLevelingToggle->setIconPadding (5.0f);
    controlStrip->addAndMakeVisible (*inputLevelingToggle);
    inputLevelingAttachment = makeButtonAttachment (parameters, "inputLevelingEnabled", *inputLevelingToggle);

    summaryReadout = std::make_unique<SummaryReadout> (*this);
    controlStrip->addAndMakeVisible (*summaryReadout);

    // The entries may stand in any order, since each is stored at the index of its own Row. The
    // key and tooltip tables in refreshRowLabels and refreshTooltips have no such index and depend
    // on the order of Row.
    const RowSpec specs[] = {
        { Row::targetPercent, "dropdown_target_percent", "adaptTargetPercent", 0.0, 200.0, 1.0, [] (double v) { return v * 100.0; },
            [] (double v) { return v / 100.0; }, [] (double v) { return juce::String (std::lround (v)) + "%"; }, Tip::targetPercent },
        { Row::bend, "dropdown_bend", "adaptAccelThreshold", 0.0, 5.0, 0.01, identity, identity, [] (double v) { return decimals (v, 2); }, Tip::bend },
        { Row::grCount, "adapt_timeline_gr_count", "adaptGrEngagementEvals", 1.0, 10.0, 1.0, clampCount, clampCount,
            [] (double v) { return juce::String ((int) clampCount (v)); }, Tip::grCount },
        { Row::maxDrive, "adapt_timeline_max_db", "adaptMaxDriveDb", 0.0, 24.0, 0.5, identity, identity, [] (double v) { return decimals (v, 1, " dB"); },
            Tip::maxDrive },
        { Row::grThreshold, "dropdown_gr_thresh", "adaptGrEngagementDb", 0.0, 1.0, 0.01, identity, identity, [] (double v) { return decimals (v, 2, " dB"); },
            Tip::grThreshold },
        { Row::peakThreshold, "ramptimeline_peak_thr", "peakAdaptThreshold", 0.8, 1.0, 0.001, identity, identity, [] (double v) { return decimals (v, 4); },
            Tip::peakThreshold },
        { Row::rampRate, "ramptimeline_ramp", "adaptRampRateDbSec", 0.1, 5.0, 0.1, identity, identity, [] (double v) { return decimals (v, 1, " dB/s"); },
            Tip::rampRate },
        { Row::evalInterval, "ramptimeline_eval", "adaptEvalIntervalMs", 5.0, 100.0, 1.0, identity, identity,
            [] (double v) { return juce::String (std::lround (v)) + " ms"; }, Tip::evalInterval },
        { Row::velocityFloor, "ramptimeline_vel_flr", "adaptVelocityFloor", 0.0, 0.5, 0.001, identity, identity, [] (double v) { return decimals (v, 3); },
            Tip::velocityFloor },
        { Row::weightA1Mom, "adapt_timeline_weight_a1_mom", "adaptWeightA1Momentary", 0.0, 2.0, 0.01, identity, identity, weightText, Tip::weightA1Mom, true },
        { Row::weightBRms, "adapt_timeline_weight_b_rms", "adaptWeightBRms", 0.0, 2.0, 0.01, identity, identity, weightText, Tip::weightBRms, true },
        { Row::weightBMom, "adapt_timeline_weight_b_mom", "adaptWeightBMomentary", 0.0, 2.0, 0.01, identity, identity, weightText, Tip::weightBMom, true },
        { Row::weightCRms, "adapt_timeline_weight_c_rms", "adaptWeightCRms", 0.0, 2.0, 0.01, identity, identity, weightText, Tip::weightCRms, true },
        { Row::weightCMom, "adapt_timeline_weight_c_mom", "adaptWeightCMomentary", 0.0, 2.0, 0.01, identity, identity, weightText, Tip::weightCMom, true },
    };
    for (const auto& spec : specs)
        makeSliderRow (rows[(size_t) spec.row], spec);

    auto& gr = rows[(size_t) Row::grCount];
    // Takes the place of the handler makeSliderRow installed, and is run once by hand so the row
    // starts with the limited count.
    gr.hiddenSlider->onValueChange = [this] { applyGrCountClamp(); };
    applyGrCountClamp();
    // The folded readout's marker stands at the drive's share of the maximum.
    auto& maxDrive = rows[(size_t) Row::maxDrive];
    // The capture copies the handler makeSliderRow installed before the assignment replaces it, so
    // the row still follows the parameter and the readout is repainted as well.
    maxDrive.hiddenSlider->onValueChange = [this, showRow = maxDrive.hiddenSlider->onValueChange]
    {
        showRow();
        summaryReadout->repaint();
    };

    resetButton = std::make_unique<ToggleIconButtonComponent>();
    resetButton->setIconSvg (resetIcon);
    resetButton->setIconMode (2);
    resetButton->setIconPadding (5.0f);
    // A plain push button: without this a click would leave it switched on.
    resetButton->setClickingTogglesState (false);
    resetButton->onClick = [this]
    {
        if (onResetRequested)
            onResetRequested();
    };
    advancedButton = std::make_unique<ToggleIconButtonComponent>();
    advancedButton->setIconSvg (advancedIcon);
    advancedButton->setIconMode (2);
    advancedButton->setIconPadding (5.0f);
    advancedButton->onClick = [this] { toggleAdvanced(); };
    expandButton = std::make_unique<ToggleIconButtonComponent>();
    expandButton->setIconMode (6);
    expandButton->setIconPadding (2.0f);
    expandButton->onClick = [this] { toggleExpanded(); };
    refreshExpandButton();
    for (auto* b : { resetButton.get(), advancedButton.get(), expandButton.get() })
        controlStrip->addAndMakeVisible (*b);

    // Milliseconds in the same order as the seven texts refreshDropdownTexts sets; the selected
    // index is used for both lists, so they have to grow or shrink together. The item list starts
    // empty and is filled further down.
    baselineRow = std::make_unique<AdvancedDropdownRow> (text ("dropdown_baseline"), juce::StringArray(),
        std::vector<float> { 1000.0f, 3000.0f, 5000.0f, 10000.0f, 15000.0f, 30000.0f, 60000.0f }, "adaptBaselineMs");
    controlStrip->addAndMakeVisible (*baselineRow);

    peakGateToggle = std::make_unique<ToggleIconButtonComponent>();
    peakGateToggle->setIconSvg (peakGateIcon);
    peakGateToggle->setIconPadding (5.0f);
    if (auto* gate = parameters.getParameter ("adaptPeakGateMode"))
        peakGateToggle->setToggleState (gate->getValue() > 0.5f, juce::dontSendNotification);
    controlStrip->addAndMakeVisible (*peakGateToggle);
    peakGateAttachment = makeButtonAttachment (parameters, "adaptPeakGateMode", *peakGateToggle);

    shadowModeRow = std::make_unique<AdvancedDropdownRow> (text ("dropdown_shadow_mode"), juce::StringArray(), std::vector<float> { 0.0f, 1.0f },
        "adaptShadowAnalysisMode");
    controlStrip->addAndMakeVisible (*shadowModeRow);

    for (auto* r : { baselineRow.get(), shadowModeRow.get() })
        r->dropDown->addListener (this);
    // Remembered so that the destructor removes a listener only where one was added; a missing
    // parameter leaves the dropdown without live updates.
    listensToBaseline = parameters.getParameter ("adaptBaselineMs") != nullptr;
    listensToShadowMode = parameters.getParameter ("adaptShadowAnalysisMode") != nullptr;
    if (listensToBaseline)
        parameters.addParameterListener ("adaptBaselineMs", this);
    if (listensToShadowMode)
        parameters.addParameterListener ("adaptShadowAnalysisMode", this);

    // The items have to be there before syncDropdowns selects one of them by index.
    refreshDropdownTexts();
    syncDropdowns();
    refreshRowLabels();
    refreshTooltips();
    refreshControlVisibility();
    layoutControlStrip();
}

// Joins two sliders into one row. The hidden slider works in the parameter's units and is attached
// to the parameter; the visible one works in display units. A parameter change runs from the
// attachment to the hidden slider and silently on to the row, while a user's move runs from the
// row to the hidden slider and through the attachment to the parameter.
void WaveformAdaptTimelineOverlay::makeSliderRow (SliderTriple& t, const RowSpec& spec)
{
    t.row = std::make_unique<ControlSliderRow> (text (spec.labelKey), miniSliderLookAndFeel);
    auto& mini = t.row->slider;
    mini.setRange (spec.minimum, spec.maximum, spec.step);

    // The row's default in display units: the parameter's normalised default is converted to a
    // plain value, snapped to a legal step, converted for display and limited to the row's range.
    // A target default of 0.9 ends as 90. Without the parameter the minimum stands in.
    auto d = spec.minimum;
    if (auto* parameter = parameters.getParameter (spec.parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        d = juce::jlimit (spec.minimum, spec.maximum,
            spec.toDisplay (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue())))));
    }
    t.row->setDefaultValue (d);
    t.row->format = spec.format;
    // Weights run from 0 to 2, so 1.0 is the middle, and the fill shows how far a weight lies
    // above or below it.
    if (spec.weight)
        t.row->setCenteredFill (1.0);
    controlStrip->addAndMakeVisible (*t.row);

    t.hiddenSlider = std::make_unique<juce::Slider>();
    // Added as a child without being made visible; it exists only to carry the parameter's value.
    addChildComponent (*t.hiddenSlider);
    t.attachment = makeSliderAttachment (parameters, spec.parameterId, *t.hiddenSlider);

    // The handlers capture these raw pointers. Row and hidden slider belong to the same
    // SliderTriple, so replacing one of them alone would leave the other's handler pointing at a
    // deleted object.
    auto* row = t.row.get();
    auto* hidden = t.hiddenSlider.get();
    const auto toDisplay = spec.toDisplay;
    const auto fromDisplay = spec.fromDisplay;
    hidden->onValueChange = [row, hidden, toDisplay]
    {
        // No notification here: otherwise showing an automated value would call the row's own
        // handler and write the parameter back, rounded to the row's step.
        row->slider.setValue (toDisplay (hidden->getValue()), juce::dontSendNotification);
        row->refreshValueText();
    };
    // Only a user's move of the row writes the parameter (through the hidden slider's attachment).
    mini.onValueChange = [row, hidden, fromDisplay]
    {
        // The notification is delivered later from the message loop. The hidden slider's handler
        // then sets the row silently, which ends the round trip there.
        hidden->setValue (fromDisplay (row->slider.getValue()), juce::sendNotificationAsync);
        row->refreshValueText();
    };
    // Run once by hand, since the attachment was made before the handler was set and the row has
    // not yet taken over the hidden slider's value.
    hidden->onValueChange();
}

void WaveformAdaptTimelineOverlay::applyGrCountClamp()
{
    // The row shows the requirement the model uses; the parameter keeps its saved or automated
    // value (it may be up to 16) until the user moves the row.
    auto& t = rows[(size_t) Row::grCount];
    // Reads the hidden slider but writes only the row, and silently: with a saved 16 the row shows
    // 10 and the hidden slider stays at 16.
    t.row->slider.setValue (clampCount (t.hiddenSlider->getValue()), juce::dontSendNotification);
    t.row->refreshValueText();
}

// Both the view and its button start hidden, and updateEvidenceVisibility decides what shows. The
// model's snapshot callbacks are set only once the view exists, so they can use it without a
// check.
void WaveformAdaptTimelineOverlay::setupEvidenceView()
{
    evidenceView = std::make_unique<TimelineEvidenceComponent>();
    addChildComponent (*evidenceView);
    evidenceButton = std::make_unique<ToggleIconButtonComponent>();
    evidenceButton->setIconMode (0);
    evidenceButton->setIconSvg (evidenceIcon);
    evidenceButton->setIconPadding (5.0f);
    // Set here because refreshTooltips has already run during the strip's setup, when this button
    // was still null and was passed over.
    evidenceButton->setTooltip (getLocalizedTooltip (AdaptTimelineTexts::tooltip (Tip::evidence), parameters));
    evidenceButton->onClick = [this] { toggleEvidenceView(); };
    addChildComponent (*evidenceButton);

    // The snapshot is handed on by move, so the model's temporary is not copied on its way to the
    // view.
    model.onSnapshot = [this] (EvidenceSnapshot&& s) { evidenceView->setSnapshot (std::move (s)); };
    model.onEvidenceCleared = [this] { evidenceView->clear(); };
    updateEvidenceVisibility();
    layoutEvidenceView();
}

//==============================================================================
void WaveformAdaptTimelineOverlay::pushDspState (bool hasRecord, const DspStateRecord& record)
{
    model.pushDspState (hasRecord, record);
    afterModelChange();
}

// Takes a whole batch and refreshes the controls once after it, instead of once for each record.
// Returns the model's own count.
int WaveformAdaptTimelineOverlay::pushDspStates (const DspStateRecord* records, int count)
{
    const auto taken = model.pushDspStates (records, count);
    afterModelChange();
    return taken;
}

// Brings the controls in line with the model after a change. The layout and visibility work runs
// only when one of the seven packed flags differs from what was last shown, so a stream of records
// with steady flags costs a comparison. Callers that need the full refresh set shownStateBits to
// ~0u first.
void WaveformAdaptTimelineOverlay::afterModelChange()
{
    const auto& f = model.flags;
    // One bit per flag: engaged with the overlay enabled gives 2 + 16 = 18. Seven bits reach 127
    // at most, so ~0u can never match. A new flag that affects the layout needs its own bit here.
    const auto bits = (uint32_t) f.collapsed | (uint32_t) f.engaged << 1 | (uint32_t) f.evidenceShown << 2 | (uint32_t) f.advancedShown << 3
                      | (uint32_t) f.overlayEnabled << 4 | (uint32_t) f.autoCollapsed << 5 | (uint32_t) f.snapshotCaptured << 6;
    // Asked before the branch and in both cases, because the call also stores the drive and state
    // it compared; skipping it would leave those behind after a full refresh.
    const auto summaryChanged = summaryTextChanged();
    if (bits != shownStateBits)
    {
        shownStateBits = bits;
        refreshExpandButton();
        refreshControlVisibility();
        updateEvidenceVisibility();
        layoutControlStrip();
        layoutEvidenceView();
        summaryReadout->repaint();
        repaint();
    }
    else if (summaryChanged)
    {
        summaryReadout->repaint();
    }
    updateTimer();
}

bool WaveformAdaptTimelineOverlay::summaryTextChanged() noexcept
{
    // The strip is a kept image: its readout shows a new drive only when it is repainted. The
    // drive is printed with one decimal, which the float's exact tenths decide.
    const auto& c = model.current();
    // A block's records all carry its drive: most records change nothing here.
    uint32_t driveBits = 0;
    // Comparing the bits instead of the floats lets a repeated NaN count as unchanged, which ==
    // would not.
    std::memcpy (&driveBits, &c.drive, sizeof (driveBits));
    if (driveBits == checkedDriveBits && c.analysing == shownSummaryAnalysing)
        return false;
    checkedDriveBits = driveBits;
    // Rounds to the tenth that is printed: 3.12 and 3.14 both give 31 and cause no repaint, while
    // 3.16 gives 32. Infinity and NaN pass through as they are.
    const auto tenths = std::isfinite (c.drive) ? std::nearbyint ((double) c.drive * 10.0) : (double) c.drive;
    // Zero and negative zero compare equal but can print with a different sign, so the sign bit is
    // compared too: -0.04 rounds to negative zero. NaN never equals itself, hence the separate
    // test for two NaNs.
    const auto same = tenths == shownSummaryTenths ? std::signbit (tenths) == std::signbit (shownSummaryTenths)
                                                   : std::isnan (tenths) && std::isnan (shownSummaryTenths);
    if (same && c.analysing == shownSummaryAnalysing)
        return false;
    shownSummaryTenths = tenths;
    shownSummaryAnalysing = c.analysing;
    return true;
}

// The value ~0u matches no real flag combination, so afterModelChange does its full refresh even
// if the reset left the flags as they were.
void WaveformAdaptTimelineOverlay::resetTimeline()
{
    model.resetTimeline();
    shownStateBits = ~0u;
    afterModelChange();
    repaint();
}

// Keeps the timer running only while a pulse is being animated or a delayed fold is waiting, at
// about 30 ticks a second (33 ms). Checking isTimerRunning first matters because startTimer on a
// running timer would restart its interval, and frequent records could keep postponing the tick.
void WaveformAdaptTimelineOverlay::updateTimer()
{
    const auto wanted = model.isPulseActive() || model.isCollapsePending();
    if (wanted && ! isTimerRunning())
        startTimer (33);
    else if (! wanted && isTimerRunning())
        stopTimer();
}

// Advances the pulse and carries out a fold that has come due. The closing afterModelChange calls
// updateTimer, so the timer stops itself once neither is left to do.
void WaveformAdaptTimelineOverlay::timerCallback()
{
    if (model.isPulseActive())
    {
        model.tickPulse();
        summaryReadout->repaint();
    }
    // The delayed fold runs here, not in paint, so it also happens when no records arrive.
    if (model.checkDelayedCollapse())
        shownStateBits = ~0u;
    afterModelChange();
}

// Zero, negative and NaN rates fail the comparison and leave the last good rate in place.
void WaveformAdaptTimelineOverlay::setSampleRate (double rate)
{
    if (rate > 0.0)
        sampleRate = rate;
}

void WaveformAdaptTimelineOverlay::setTransportView (double seconds, bool isPaused, double offset)
{
    // A window of 0.2 s becomes 0.5 and one of 120 s becomes 60; NaN or infinity is replaced by
    // 4.98 before the limit is applied.
    windowSeconds = juce::jlimit (0.5, 60.0, std::isfinite (seconds) ? seconds : 4.98);
    paused = isPaused;
    // A negative, NaN or infinite offset counts as no scrolling.
    scrollOffsetSeconds = offset > 0.0 && std::isfinite (offset) ? offset : 0.0;
    repaint();
}

// Does nothing when the state is unchanged. Switching off also ends the analysis pulse and closes
// the evidence view, so switching on again starts with the view closed.
void WaveformAdaptTimelineOverlay::setOverlayEnabled (bool enabled)
{
    if (enabled == model.flags.overlayEnabled)
        return;
    model.flags.overlayEnabled = enabled;
    if (! enabled)
    {
        model.setAnalysisPulse (false);
        model.flags.evidenceShown = false;
    }
    refreshControlVisibility();
    updateEvidenceVisibility();
    setVisible (enabled);
    repaint();
}

// The flag decides, not the button: refreshControlVisibility later writes the flag back into the
// button's toggle state.
void WaveformAdaptTimelineOverlay::toggleAdvanced()
{
    model.flags.advancedShown = ! model.flags.advancedShown;
    shownStateBits = ~0u;
    afterModelChange();
}

// Flips between folded and unfolded and records that the user chose it. userExpanded and
// userCollapsed are set as opposites here, in collapseTimeline and in expandTimeline; keep them so
// when adding another path.
void WaveformAdaptTimelineOverlay::toggleExpanded()
{
    auto& f = model.flags;
    if (f.collapsed)
    {
        f.collapseTimerStartMs = -1.0;
        f.collapsed = false;
        f.userExpanded = true;
        f.userCollapsed = false;
    }
    else
    {
        // Folding also closes the advanced rows, and unfolding does not bring them back.
        f.advancedShown = false;
        f.collapsed = true;
        f.userExpanded = false;
        f.userCollapsed = true;
    }
    shownStateBits = ~0u;
    afterModelChange();
}

// Always ends folded, however often it is called, where toggleExpanded would flip.
void WaveformAdaptTimelineOverlay::collapseTimeline()
{
    auto& f = model.flags;
    f.collapsed = true;
    f.collapseTimerStartMs = -1.0;
    f.userExpanded = false;
    f.userCollapsed = true;
    f.advancedShown = false;
    shownStateBits = ~0u;
    afterModelChange();
}

// Also switches the overlay on and makes it visible, so it works from the disabled state without a
// call to setOverlayEnabled.
void WaveformAdaptTimelineOverlay::expandTimeline()
{
    auto& f = model.flags;
    f.overlayEnabled = true;
    f.collapseTimerStartMs = -1.0;
    f.collapsed = false;
    f.userExpanded = true;
    f.userCollapsed = false;
    setVisible (true);
    shownStateBits = ~0u;
    afterModelChange();
}

void WaveformAdaptTimelineOverlay::toggleEvidenceView()
{
    // Here the button leads and the flag follows, the reverse of toggleAdvanced.
    model.flags.evidenceShown = evidenceButton->getToggleState();
    // A snapshot that has already been captured is shown again rather than replaced. A new one
    // reaches the view through the model's onSnapshot callback.
    if (model.flags.evidenceShown && ! model.flags.snapshotCaptured)
        model.captureEvidenceSnapshot();
    updateEvidenceVisibility();
    repaint();
}

// Shows the evidence button only on an enabled, unfolded timeline, and the view only if it is also
// switched on. It changes state as well: when the button cannot show, evidenceShown is cleared, so
// unfolding later does not reopen the view.
void WaveformAdaptTimelineOverlay::updateEvidenceVisibility()
{
    if (evidenceView == nullptr || evidenceButton == nullptr)
        return;
    auto& f = model.flags;
    const auto visible = f.overlayEnabled && ! f.collapsed;
    if (! visible)
        f.evidenceShown = false;
    evidenceView->setVisible (visible && f.evidenceShown);
    evidenceButton->setVisible (visible);
    evidenceButton->setToggleState (f.evidenceShown, juce::dontSendNotification);
}

void WaveformAdaptTimelineOverlay::refreshExpandButton()
{
    if (expandButton == nullptr)
        return;
    expandButton->setToggleState (model.flags.collapsed, juce::dontSendNotification);
    expandButton->setIconSvg (model.flags.collapsed ? chevronUpIcon : chevronDownIcon);
}

// Sets what the enabled and advanced flags decide. The four basic rows are not listed because they
// stay visible within the strip and disappear with it. A new advanced control has to be added here
// and in layoutControlStrip.
void WaveformAdaptTimelineOverlay::refreshControlVisibility()
{
    const auto& f = model.flags;
    controlStrip->setVisible (f.overlayEnabled);
    advancedButton->setToggleState (f.advancedShown, juce::dontSendNotification);
    for (auto& t : rows)
        t.hiddenSlider->setVisible (false);
    const auto advanced = f.overlayEnabled && f.advancedShown;
    for (auto r : { Row::grThreshold, Row::peakThreshold, Row::rampRate, Row::evalInterval, Row::velocityFloor, Row::weightA1Mom, Row::weightBRms,
             Row::weightBMom, Row::weightCRms, Row::weightCMom })
        rows[(size_t) r].row->setVisible (advanced);
    baselineRow->setVisible (advanced);
    peakGateToggle->setVisible (advanced);
    shadowModeRow->setVisible (advanced);
}

// Takes all positions from AdaptTimelineGeometry and hands them out, so size rules belong there.
// The row arrays below are matched to the geometry's arrays by index.
void WaveformAdaptTimelineOverlay::layoutControlStrip()
{
    const auto l = AdaptTimelineGeometry::layoutControlStrip (getWidth(), getHeight(), model.flags.advancedShown);
    controlStrip->setBounds (l.strip);
    controlStrip->setSquareTop (! model.flags.collapsed);
    // Without a placement the strip has its new bounds but the controls inside keep their earlier
    // ones.
    if (! l.placed)
        return;
    inputLevelingToggle->setBounds (l.powerToggle);
    summaryReadout->setBounds (l.summary);
    const Row basic[] = { Row::targetPercent, Row::bend, Row::grCount, Row::maxDrive };
    for (size_t i = 0; i < 4; ++i)
        rows[(size_t) basic[i]].row->setBounds (l.basicRows[i]);
    resetButton->setBounds (l.reset);
    advancedButton->setBounds (l.advanced);
    expandButton->setBounds (l.expand);
    baselineRow->setBounds (l.baseline);
    peakGateToggle->setBounds (l.peakGate);
    shadowModeRow->setBounds (l.shadowMode);
    // Tuning and weight rows are placed in pairs by the shared loop, so both arrays need the same
    // five entries in length.
    const Row tuning[] = { Row::grThreshold, Row::peakThreshold, Row::rampRate, Row::evalInterval, Row::velocityFloor };
    const Row weights[] = { Row::weightA1Mom, Row::weightBRms, Row::weightBMom, Row::weightCRms, Row::weightCMom };
    for (size_t i = 0; i < 5; ++i)
    {
        rows[(size_t) tuning[i]].row->setBounds (l.tuningRows[i]);
        rows[(size_t) weights[i]].row->setBounds (l.weightRows[i]);
    }
}

void WaveformAdaptTimelineOverlay::layoutEvidenceView()
{
    if (evidenceView == nullptr || evidenceButton == nullptr)
        return;
    const auto g = AdaptTimelineGeometry::graphArea (getWidth(), getHeight(), model.flags.advancedShown);
    // With no graph area both get empty bounds, so neither keeps a stale place in which hitTest
    // could still find it.
    if (g.getWidth() <= 0.0f || g.getHeight() <= 0.0f)
    {
        evidenceView->setBounds ({});
        evidenceButton->setBounds ({});
        return;
    }
    // Leaves 2 units free above and below; the height is held at 0 for a graph lower than 4 units.
    evidenceView->setBounds (juce::roundToInt (g.getX()), juce::roundToInt (g.getY() + 2.0f), juce::roundToInt (g.getWidth()),
        juce::roundToInt (juce::jmax (g.getHeight() - 4.0f, 0.0f)));
    // A 25 by 25 button, centred and 8 units above the graph's bottom edge. For a graph at x 10, y
    // 20, 401 wide and 100 high, the left is 10 + 200.5 - 12.5 = 198 and the top is 20 + 100 - 8 -
    // 25 = 87.
    evidenceButton->setBounds (juce::roundToInt (g.getX() + g.getWidth() / 2.0f - 12.5f), (int) (g.getY() + g.getHeight() - 8.0f - 25.0f), 25, 25);
}

// Claims only the strip and the visible evidence parts. Elsewhere it returns false, so clicks on
// the picture go to the component behind, although the overlay covers it.
bool WaveformAdaptTimelineOverlay::hitTest (int x, int y)
{
    if (! model.flags.overlayEnabled)
        return false;
    if (controlStrip->getBounds().contains (x, y))
        return true;
    for (auto* c : { static_cast<juce::Component*> (evidenceButton.get()), static_cast<juce::Component*> (evidenceView.get()) })
        if (c != nullptr && c->isVisible() && c->getBounds().contains (x, y))
            return true;
    return false;
}

void WaveformAdaptTimelineOverlay::resized()
{
    layoutControlStrip();
    layoutEvidenceView();
}

//==============================================================================
void WaveformAdaptTimelineOverlay::syncDropdown (AdvancedDropdownRow* row)
{
    // An empty list has no nearest entry, and the search below reads values[best] from index 0 on,
    // so it must stop here.
    if (row == nullptr || row->dropDown == nullptr || row->values.empty())
        return;
    auto* parameter = parameters.getParameter (row->parameterId);
    if (parameter == nullptr)
        return;
    const auto plain = parameter->convertFrom0to1 (parameter->getValue());
    // Picks the choice nearest to the parameter's plain value, since a saved or automated value
    // need not be one of the choices. On a tie the earlier one stays: a baseline of 4000 is 1000
    // away from both 3000 and 5000 and selects 3000.
    size_t best = 0;
    for (size_t i = 1; i < row->values.size(); ++i)
        if (std::abs (row->values[i] - plain) < std::abs (row->values[best] - plain))
            best = i;
    row->dropDown->setSelectedIndex ((int) best);
    row->dropDown->applyComboThemeColours();
}

void WaveformAdaptTimelineOverlay::syncDropdowns()
{
    syncDropdown (baselineRow.get());
    syncDropdown (shadowModeRow.get());
}

// Finds which row the container belongs to, then writes that row's value to the parameter. An
// unknown container or an index outside the list, such as -1 for no selection, changes nothing.
void WaveformAdaptTimelineOverlay::dropDownSelectionChanged (RoundedDropDownContainer* container, int index)
{
    AdvancedDropdownRow* row = nullptr;
    for (auto* r : { baselineRow.get(), shadowModeRow.get() })
        if (r != nullptr && r->dropDown.get() == container)
            row = r;
    if (row == nullptr || index < 0 || index >= (int) row->values.size())
        return;
    auto* parameter = parameters.getParameter (row->parameterId);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    // The host expects a normalised value, so the choice is first snapped to a legal step in plain
    // units and then converted to 0 to 1.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (row->values[(size_t) index])));
}

void WaveformAdaptTimelineOverlay::parameterChanged (const juce::String& parameterId, float)
{
    // Any thread (the audio thread under automation): only a flag; the poll applies it.
    if (parameterId == "adaptBaselineMs" || parameterId == "adaptShadowAnalysisMode")
        dropdownSyncPending.store (true);
}

// Message thread side of parameterChanged. Several changes between two polls lead to a single
// sync, which reads the parameters' latest values.
void WaveformAdaptTimelineOverlay::takePendingParameterChanges()
{
    // The flag is cleared before the sync, so a change arriving during it raises the flag again
    // and is picked up by the next poll instead of being lost.
    if (dropdownSyncPending.exchange (false))
        syncDropdowns();
}

void WaveformAdaptTimelineOverlay::parentHierarchyChanged()
{
    // The poll exists only while the overlay has a parent; until then a change just stays noted in
    // the flag.
    MessageThreadPoll::keepWhile (
        parameterPoll, getParentComponent() != nullptr, [this] { takePendingParameterChanges(); }, 30);
    // A change raised while the overlay had no parent shows as soon as it has one.
    if (getParentComponent() != nullptr)
        takePendingParameterChanges();
}

//==============================================================================
void WaveformAdaptTimelineOverlay::refreshDropdownTexts()
{
    // Same order as the values given to the rows in setupControlStrip, shortest baseline first.
    baselineRow->setItems ({ text ("dropdown_baseline_1_sec"), text ("dropdown_baseline_3_sec"), text ("dropdown_baseline_5_sec"),
        text ("dropdown_baseline_10_sec"), text ("dropdown_baseline_15_sec"), text ("dropdown_baseline_30_sec"), text ("dropdown_baseline_60_sec") });
    baselineRow->setLabel (text ("dropdown_baseline"));
    shadowModeRow->setItems ({ text ("dropdown_shadow_fast"), text ("dropdown_shadow_slow") });
    shadowModeRow->setLabel (text ("dropdown_shadow_mode"));
}

void WaveformAdaptTimelineOverlay::refreshRowLabels()
{
    // Indexed by Row, so the order has to follow that enum; an entry out of place would label the
    // wrong slider without any error. The keys repeat those in the setup table, so a renamed key
    // must change in both.
    static const char* const keys[rowCount] = { "dropdown_target_percent", "dropdown_bend", "adapt_timeline_gr_count", "adapt_timeline_max_db",
        "dropdown_gr_thresh", "ramptimeline_peak_thr", "ramptimeline_ramp", "ramptimeline_eval", "ramptimeline_vel_flr", "adapt_timeline_weight_a1_mom",
        "adapt_timeline_weight_b_rms", "adapt_timeline_weight_b_mom", "adapt_timeline_weight_c_rms", "adapt_timeline_weight_c_mom" };
    // Each row gets two texts, the second from the same key with a suffix, as in dropdown_bend and
    // dropdown_bend_compact.
    for (int i = 0; i < rowCount; ++i)
        rows[(size_t) i].row->setLabels (text (keys[i]), text (juce::String (keys[i]) + "_compact"));
}

void WaveformAdaptTimelineOverlay::refreshTooltips()
{
    auto tip = [this] (Tip t) { return getLocalizedTooltip (AdaptTimelineTexts::tooltip (t), parameters); };
    setTooltip (tip (Tip::overlay));
    controlStrip->setTooltip (tip (Tip::overlay));
    inputLevelingToggle->setTooltip (tip (Tip::inputLeveling));
    summaryReadout->setTooltip (tip (Tip::summary));
    resetButton->setTooltip (tip (Tip::reset));
    advancedButton->setTooltip (tip (Tip::advanced));
    expandButton->setTooltip (tip (Tip::expand));
    if (evidenceButton != nullptr) // made after the strip
        evidenceButton->setTooltip (tip (Tip::evidence));
    peakGateToggle->setTooltip (tip (Tip::peakGate));
    // Indexed by Row in the same way as the label keys.
    const Tip rowTips[rowCount] = { Tip::targetPercent, Tip::bend, Tip::grCount, Tip::maxDrive, Tip::grThreshold, Tip::peakThreshold, Tip::rampRate,
        Tip::evalInterval, Tip::velocityFloor, Tip::weightA1Mom, Tip::weightBRms, Tip::weightBMom, Tip::weightCRms, Tip::weightCMom };
    for (int i = 0; i < rowCount; ++i)
        rows[(size_t) i].row->setTooltip (tip (rowTips[i]));
    baselineRow->setTooltip (tip (Tip::baseline));
    shadowModeRow->setTooltip (tip (Tip::shadowMode));
}

// Renews every text taken from the language. A call from another thread is posted to the message
// thread and returns at once, since components may only be touched there.
void WaveformAdaptTimelineOverlay::localeChanged()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The weak reference covers an overlay deleted before the posted call runs; the call then
        // does nothing.
        juce::MessageManager::callAsync ([safe = juce::WeakReference<WaveformAdaptTimelineOverlay> (this)]
            {
            if (safe != nullptr)
                safe->localeChanged(); });
        return;
    }
    model.refreshEventLabels();
    // Changed here and in refreshTheme, the two events that alter the look of the picture without
    // any change in its data.
    ++layerGeneration;
    refreshRowLabels();
    refreshDropdownTexts();
    // Selects the current choice again after the item texts have been replaced.
    syncDropdowns();
    refreshTooltips();
    // Its texts come from the language too, and the strip keeps an image of it.
    summaryReadout->repaint();
    repaint();
}

void WaveformAdaptTimelineOverlay::refreshTheme()
{
    ++layerGeneration;
    for (auto& t : rows)
        t.row->applyColours();
    for (auto* r : { baselineRow.get(), shadowModeRow.get() })
    {
        // The alpha 0xD1 is 209 of 255, about 82 percent opaque.
        r->label.setColour (juce::Label::textColourId, TimelineColours::primaryText.get().withAlpha ((juce::uint8) 0xD1));
        r->dropDown->refreshTheme();
    }
    for (auto* b : { inputLevelingToggle.get(), resetButton.get(), advancedButton.get(), peakGateToggle.get(), evidenceButton.get(), expandButton.get() })
        b->refreshTheme();
    // The strip is kept as an image, so new colours show only after it is repainted.
    controlStrip->repaint();
    summaryReadout->repaint();
    evidenceView->refreshTheme();
    repaint();
}

juce::String WaveformAdaptTimelineOverlay::localText (LocalisedTextTable& table) const
{
    return pickLocalisedText (table, parameters);
}

// Reads the parameter's current plain value from its atomic; an id the parameter tree does not
// know gives the fallback.
float WaveformAdaptTimelineOverlay::parameterValue (const char* id, float fallback) const
{
    auto* v = parameters.getRawParameterValue (id);
    return v != nullptr ? v->load() : fallback;
}

// Never less than 1: the slider allows 0 dB, which is returned as 1 so that a share of the maximum
// can be worked out without dividing by zero. A missing parameter gives 12.
float WaveformAdaptTimelineOverlay::maxDriveDb() const
{
    return juce::jmax (1.0f, parameterValue ("adaptMaxDriveDb", 12.0f));
}
