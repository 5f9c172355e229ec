/*
 * Shows one limiter type's curve as six draggable points and writes edits back to the host
 * parameters. An atomic ten-slot cache feeds the drawing: host changes enter it through the
 * parameter listener, while a drag fills it directly and holds the listener off until release.
 * Press, drag and release share the selected point and the start values taken at the press.
 * Gestures opened by a drag have to be closed before the limiter type changes, because the type
 * selects the parameter ids. A timer, running while the editor shows, collects the engine readout
 * and repaints requested by other threads.
 */
#include "ui/limiter/DriveReductionEditor.h"

#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

// Indexed by limiter type, 0 to 3. The tab arrays below use the same order, so a new type has to
// take the same place in each of them.
constexpr std::array<const char*, 4> prefixes { "ysraPass1Point", "simplePoint", "standardPoint", "enhancedPoint" };
// The position in this list is the cache slot, so the order must match the Slot enum in the
// header: "2Drive" is entry 3, which is d2.
constexpr std::array<const char*, 10> suffixes { "0Reduction", "1Drive", "1Reduction", "2Drive", "2Reduction", "3Drive",
    "3Reduction", "4Drive", "4Reduction", "5Reduction" };
constexpr std::array<const char*, 4> tabKeys { "drivecurve_tab_ysra", "drivecurve_tab_simple", "drivecurve_tab_standard",
    "drivecurve_tab_enhanced" };
constexpr std::array<const char*, 4> tabTooltipKeys { "drivecurve_tooltip_ysra", "drivecurve_tooltip_simple",
    "drivecurve_tooltip_standard", "drivecurve_tooltip_enhanced" };
constexpr std::array<const char*, 4> tabEnglish { "YSRA PASS 1", "SIMPLE", "STANDARD", "ENHANCED" };

// The end points have no drive slot, which breaks the regular spacing: values of points 0 to 5 sit
// in slots 0, 2, 4, 6, 8 and 9.
int valueSlotOf (int k) noexcept { return k == 0 ? 0 : (k == 5 ? 9 : 2 * k); }
int driveSlotOf (int k) noexcept { return 2 * k - 1; } // points 1..4
// Slot 9 is odd but holds the value of point 5, hence the extra bound; the drive slots are 1, 3, 5
// and 7.
bool isDriveSlot (int slot) noexcept { return slot % 2 == 1 && slot < 9; }
} // namespace

const char* DriveReductionEditor::prefixFor (int type) noexcept
{
    // An out-of-range type falls back to the nearest valid one, so type 7 gives "enhancedPoint"
    // and no index leaves the array.
    return prefixes[(size_t) juce::jlimit (0, 3, type)];
}

int DriveReductionEditor::slotForSuffix (const juce::String& suffix) noexcept
{
    for (size_t i = 0; i < suffixes.size(); ++i)
        if (suffix == suffixes[i])
            return (int) i;
    return -1;
}

juce::String DriveReductionEditor::suffixForSlot (int slot)
{
    return suffixes[(size_t) juce::jlimit (0, (int) numSlots - 1, slot)];
}

// The order matters here. The listeners are registered before the cache is first filled, so a
// change arriving in between is not lost. The closing localeChanged() dereferences the math toggle
// and the tabs, so both must exist by then.
DriveReductionEditor::DriveReductionEditor (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc, int type,
    DynamicBackgroundContainer*)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
    , limiterType (juce::jlimit (0, 3, type))
{
    setName ("DriveReductionEditor");
    setCardCached (true);
    // Gives the slots a defined value first, because the refresh further down skips a parameter
    // that does not exist.
    for (auto& entry : cache)
        entry.store (0.0f);

    LocaleManager::getInstance().addListener (this);
    setBorderThickness (1.4f);
    setLookAndFeel (&lookAndFeel);

    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    yAxisTitle.setFont (juce::Font (12.0f, juce::Font::bold));
    yAxisTitle.setJustificationType (juce::Justification::centred);
    xAxisTitle.setFont (juce::Font (12.0f, juce::Font::bold));
    xAxisTitle.setJustificationType (juce::Justification::centred);
    titleLabel.setText ("Multiband Threshold x Drive Adjustment Curve", juce::dontSendNotification);
    yAxisTitle.setText ("Adjustment", juce::dontSendNotification);
    xAxisTitle.setText ("Drive", juce::dontSendNotification);
    for (auto* label : { &titleLabel, &yAxisTitle, &xAxisTitle })
    {
        label->setColour (juce::Label::textColourId, WidgetColours::text);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }
    // The rotated title in the plot's margin is drawn by paint; the label only holds its text.
    yAxisTitle.setVisible (false);

    for (auto* prefix : prefixes)
        for (auto* suffix : suffixes)
            parameters.addParameterListener (juce::String (prefix) + suffix, this);

    refreshPointsFromParameters();

    mathToggle = std::make_unique<HorizontalButton> ("USING UI");
    mathToggle->setToggleTexts ("USING UI", "MATH ON");
    mathToggle->setSelected (false);
    mathToggle->addListener (this);
    mathToggle->setFontHeight (14.0f);
    addAndMakeVisible (*mathToggle);
    mathAttachment = makeButtonAttachment (parameters, "useMathFunctions", *mathToggle);

    for (size_t i = 0; i < typeTabs.size(); ++i)
    {
        auto tab = std::make_unique<HorizontalButton> (tabEnglish[i]);
        // A click must not flip a tab by itself; selectType() sets the four selections together so
        // that exactly one stays lit.
        tab->setClickingTogglesState (false);
        tab->addListener (this);
        tab->setSelected ((int) i == limiterType.load());
        addAndMakeVisible (*tab);
        typeTabs[i] = std::move (tab);
    }

    localeChanged();
}

// Open gestures are closed first, while the parameters can still be reached by the current type.
// The look-and-feel is a member and dies before the Component base, so it has to be detached here.
DriveReductionEditor::~DriveReductionEditor()
{
    stopTimer();
    endDragGestures();
    LocaleManager::getInstance().removeListener (this);
    for (auto* prefix : prefixes)
        for (auto* suffix : suffixes)
            parameters.removeParameterListener (juce::String (prefix) + suffix, this);
    setLookAndFeel (nullptr);
    mathAttachment.reset();
    for (auto& tab : typeTabs)
        tab->removeListener (this);
    mathToggle->removeListener (this);
}

void DriveReductionEditor::refreshPointsFromParameters()
{
    const juce::String prefix (prefixFor (limiterType.load()));
    // Raw parameter values are plain (dB, or -1 to 1), not normalised, which is also what the
    // listener delivers. A missing parameter leaves its slot as it was.
    for (int slot = 0; slot < numSlots; ++slot)
        if (auto* raw = parameters.getRawParameterValue (prefix + suffixForSlot (slot)))
            cache[(size_t) slot].store (raw->load());
}

// Points 0 and 5 are pinned to 0 and 20 dB and have no cache slot, so driveSlotOf() is reached
// with k from 1 to 4 only.
float DriveReductionEditor::getPointDrive (int k) const
{
    if (k <= 0)
        return 0.0f;
    if (k >= 5)
        return 20.0f;
    return cache[(size_t) driveSlotOf (k)].load();
}

float DriveReductionEditor::getPointValue (int k) const
{
    return cache[(size_t) valueSlotOf (juce::jlimit (0, 5, k))].load();
}

// Finds the segment that holds x and runs a uniform Catmull-Rom cubic through its two ends, shaped
// by one neighbour on either side. The curve meets the points exactly but can overshoot between
// them: neighbours 0, 1, 1, 0 give 1.125 at the middle of the segment. The result is not clamped
// here.
float DriveReductionEditor::evaluateCurve (float x) const
{
    std::array<float, 6> d {}, r {};
    for (int k = 0; k < 6; ++k)
    {
        d[(size_t) k] = getPointDrive (k);
        r[(size_t) k] = getPointValue (k);
    }

    if (x <= 0.0f)
        return r[0];
    if (x >= 20.0f)
        return r[5];

    for (size_t i = 0; i < 5; ++i)
    {
        if (d[i] <= x && x <= d[i + 1])
        {
            const auto p1 = r[i], p2 = r[i + 1];
            // The first and last segments lack an outer neighbour, so the end value is repeated in
            // its place.
            const auto p0 = i == 0 ? r[i] : r[i - 1];
            const auto p3 = i == 4 ? r[i + 1] : r[i + 2];
            const auto span = d[i + 1] - d[i];
            // Two points at the same drive give a zero span; t = 0 then yields the left value
            // instead of dividing by zero.
            const auto t = span > 0.0f ? (x - d[i]) / span : 0.0f;
            return t * t * t * (1.5f * p1 - 0.5f * p0 - 1.5f * p2 + 0.5f * p3) + t * t * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)
                   + t * (0.5f * p2 - 0.5f * p0) + p1;
        }
    }
    // The drives start at 0 and end at 20, so some segment brackets any x between them, even with
    // points out of order. Only a NaN gets this far.
    return 0.0f;
}

// Works in plot coordinates, with (50, 80) taken as the origin, and reads the parameters rather
// than the cache. A point can be hit only if both its ids exist; for the ends that includes
// "0Drive" and "5Drive", which are not among the ten cached ids. Where points overlap, the lowest
// index wins.
int DriveReductionEditor::findPointAt (juce::Point<int> position) const
{
    const auto px = (float) (position.x - 50);
    const auto py = (float) (position.y - 80);
    const auto w = (float) getPlotWidth();
    const juce::String prefix (prefixFor (limiterType.load()));

    for (int k = 0; k < 6; ++k)
    {
        auto* drive = parameters.getRawParameterValue (prefix + juce::String (k) + "Drive");
        auto* value = parameters.getRawParameterValue (prefix + juce::String (k) + "Reduction");
        if (drive == nullptr || value == nullptr)
            continue;

        const auto x = w * drive->load() / 20.0f;
        // Value 1 lies at the top of the 180 px plot and -1 at the bottom: 0.5 gives (1 - 0.75) *
        // 180 = 45 px.
        const auto y = (1.0f - (value->load() + 1.0f) * 0.5f) * 180.0f;
        if (juce::Point<float> (px, py).getDistanceFrom ({ x, y }) <= 8.0f)
            return k + 1;
    }
    return 0;
}

void DriveReductionEditor::mouseDown (const juce::MouseEvent& e)
{
    if (isMathMode())
        return;

    selectedPoint = findPointAt (e.getPosition());
    pressPosition = e.getPosition();
    if (selectedPoint == 0)
        return;

    const auto k = selectedPoint - 1;
    // Later moves are measured from these values and the press position, so rounding and clamping
    // do not build up over a drag.
    startDrive = getPointDrive (k);
    startValue = getPointValue (k);
    // From here parameterChanged() leaves the cache alone, and mouseDrag() becomes responsible for
    // updating it.
    dragging.store (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void DriveReductionEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (isMathMode() || selectedPoint == 0)
        return;

    const auto w = (float) getPlotWidth();
    // The factor 0.75 makes the point move slower than the mouse: on a 400 px plot, 40 px is 40 /
    // 400 * 20 * 0.75 = 1.5 dB.
    const auto drive = juce::jlimit (0.0f, 20.0f, startDrive + (float) (e.x - pressPosition.x) / w * 20.0f * 0.75f);
    // Screen y grows downwards, hence the minus: 18 px up adds 18 / 180 * 2 * 0.75 = 0.15.
    const auto value = juce::jlimit (-1.0f, 1.0f, startValue - (float) (e.y - pressPosition.y) / 180.0f * 2.0f * 0.75f);
    const auto k = selectedPoint - 1;

    if (k >= 1 && k <= 4)
    {
        // Interior points keep 0.5 dB from their interior neighbours; point 1 may reach 0 dB
        // and point 4 20 dB.
        float newDrive = drive;
        // With point 2 at 5 dB, point 1 stops at 4.5. For points 2 to 4 the lower neighbour is
        // tested first, so it wins when the gap is too narrow for both limits.
        if (k == 1)
            newDrive = juce::jmin (getPointDrive (2) - 0.5f, drive);
        else if (drive < getPointDrive (k - 1) + 0.5f)
            newDrive = getPointDrive (k - 1) + 0.5f;
        else
            newDrive = k == 4 ? juce::jmin (20.0f, drive) : juce::jmin (getPointDrive (k + 1) - 0.5f, drive);

        // The cache is written by hand because the listener ignores the change that writePoint()
        // sends back during a drag.
        cache[(size_t) driveSlotOf (k)].store (newDrive);
        writePoint (driveSlotOf (k), newDrive);
    }

    cache[(size_t) valueSlotOf (k)].store (value);
    writePoint (valueSlotOf (k), value);
    repaint();
}

// Converts the plain value to the host's 0..1 range and sends it, opening a gesture on the slot's
// first real change. The scaling relies on linear parameter ranges of 0..20 and -1..1: a drive of
// 5 dB and a value of -0.5 both become 0.25.
void DriveReductionEditor::writePoint (int slot, float plainValue)
{
    auto* parameter = parameters.getParameter (juce::String (prefixFor (limiterType.load())) + suffixForSlot (slot));
    if (parameter == nullptr)
        return;

    const auto normalised = juce::jlimit (0.0f, 1.0f, isDriveSlot (slot) ? plainValue / 20.0f : (plainValue + 1.0f) * 0.5f);
    // Leaving before the gesture opens means that a purely vertical drag records no touch on the
    // drive parameter.
    if (std::abs (parameter->getValue() - normalised) < 1.0e-7f)
        return;

    // One gesture per parameter for the whole drag: the host records a touch, the history one
    // entry when the drag ends.
    if (! gestureOpen[(size_t) slot])
    {
        gestureOpen[(size_t) slot] = true;
        parameter->beginChangeGesture();
    }
    parameter->setValueNotifyingHost (normalised);
}

// Builds the ids from the current type, so it must run before limiterType changes. Clearing each
// flag makes a second call harmless, and the destructor, endDrag() and selectType() can call it
// whether or not a drag took place.
void DriveReductionEditor::endDragGestures()
{
    const juce::String prefix (prefixFor (limiterType.load()));
    for (int slot = 0; slot < numSlots; ++slot)
    {
        if (! gestureOpen[(size_t) slot])
            continue;
        gestureOpen[(size_t) slot] = false;
        if (auto* parameter = parameters.getParameter (prefix + suffixForSlot (slot)))
            parameter->endChangeGesture();
    }
}

void DriveReductionEditor::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void DriveReductionEditor::endDrag()
{
    // The flag drops before the refresh below: a host change that comes later is stored by the
    // listener, and an earlier one is picked up from the parameters.
    const auto wasDragging = dragging.exchange (false);
    endDragGestures();
    selectedPoint = 0;
    setMouseCursor (juce::MouseCursor::NormalCursor);

    // Host changes were kept out of the cache while the point was held; the parameters also
    // hold the drag's own writes.
    if (wasDragging)
    {
        refreshPointsFromParameters();
        repaint();
    }
}

// Strips the current type's prefix and matches the rest against the suffix list, so
// "simplePoint2Drive" lands in slot 3 while the simple type is shown. Ids of other types are
// ignored; selectType() reloads the cache when their turn comes.
void DriveReductionEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The editor's own writes during a drag do not come back.
    if (dragging.load())
        return;

    // No lock and no allocation: this may be the host's audio thread.
    const auto* prefix = prefixFor (limiterType.load());
    const auto prefixLength = (int) std::strlen (prefix);
    if (! parameterID.startsWith (prefix))
        return;

    const auto rest = parameterID.getCharPointer() + prefixLength;
    for (size_t slot = 0; slot < suffixes.size(); ++slot)
    {
        if (rest.compare (juce::CharPointer_ASCII (suffixes[slot])) == 0)
        {
            cache[slot].store (newValue);
            break;
        }
    }

    // Components may be repainted only from the message thread; elsewhere a flag is left for
    // timerCallback() to collect.
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
        repaint();
    else
        repaintRequested.store (true);
}

void DriveReductionEditor::buttonClicked (juce::Button* button)
{
    if (button == mathToggle.get())
    {
        mathToggle->refreshText();
        repaint();
        return;
    }

    for (int k = 0; k < 4; ++k)
        if (button == typeTabs[(size_t) k].get())
            selectType (k);
}

void DriveReductionEditor::selectType (int type)
{
    // Must come before the store below, or the end of a gesture would go to the new type's
    // parameters and the old ones would stay open.
    endDragGestures();
    for (int k = 0; k < 4; ++k)
        typeTabs[(size_t) k]->setSelected (k == type);
    limiterType.store (type);
    refreshPointsFromParameters();
    repaint();
}

void DriveReductionEditor::updatePolling()
{
    // A drag does not outlive the editor's showing: no gesture is left open for the host.
    if (! isShowing() && selectedPoint != 0)
        endDrag();

    if (isShowing())
    {
        // A timer that already runs is left alone, so repeated calls from visibility and parent
        // changes neither restart it nor reload the cache.
        if (! isTimerRunning())
        {
            refreshPointsFromParameters();
            startTimer (33);
        }
    }
    else
    {
        stopTimer();
    }
}

void DriveReductionEditor::visibilityChanged()
{
    RoundedPanelBase::visibilityChanged();
    updatePolling();
}

void DriveReductionEditor::parentHierarchyChanged()
{
    RoundedPanelBase::parentHierarchyChanged();
    updatePolling();
}

void DriveReductionEditor::timerCallback()
{
    const auto& readout = processor.getEngine().gainComputer.getReadout();
    const auto valid = readout.valid.load();
    const auto drive = readout.driveDb.load();
    const auto value = readout.reduction.load();
    const auto type = (int) readout.curveType.load();

    // The exchange reads and clears in one step, so a request set just afterwards survives until
    // the next tick.
    auto changed = repaintRequested.exchange (false);
    // Compares with what was last shown, not last read, so a slow drift still gets through: with
    // 6.000 dB shown, 6.006 is skipped and 6.012 repaints.
    if (valid != shownProbe.valid || type != shownProbe.type || std::abs (drive - shownProbe.drive) > 0.01f
        || std::abs (value - shownProbe.value) > 0.001f)
    {
        shownProbe = { drive, value, valid, type };
        changed = true;
    }

    if (changed)
        repaint();
}

// Called from another thread, it posts itself to the message thread; the SafePointer drops the
// call if the editor is gone by then.
void DriveReductionEditor::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<DriveReductionEditor> (this)]
            {
                if (auto* editor = safe.getComponent())
                    editor->localeChanged(); });
        return;
    }

    titleLabel.setText (text ("drivecurve_title"), juce::dontSendNotification);
    yAxisTitle.setText (text ("drivecurve_axis_adjustment"), juce::dontSendNotification);
    xAxisTitle.setText (text ("drivecurve_axis_drive"), juce::dontSendNotification);
    mathToggle->setToggleTexts (text ("drivecurve_math_off"), text ("drivecurve_math_on"));
    mathToggle->setTooltip (text ("drivecurve_tooltip_math"));
    for (size_t k = 0; k < typeTabs.size(); ++k)
    {
        // Both states get the same text, so selecting a tab does not change its caption.
        typeTabs[k]->setToggleTexts (text (tabKeys[k]), text (tabKeys[k]));
        typeTabs[k]->setTooltip (text (tabTooltipKeys[k]));
    }
    repaint();
}

void DriveReductionEditor::refreshTheme()
{
    // Labels hold a copy of the colour, so a theme change has to be handed to them again.
    for (auto* label : { &titleLabel, &yAxisTitle, &xAxisTitle })
        label->setColour (juce::Label::textColourId, WidgetColours::text);
    lookAndFeel.applyThemeColours();
    repaint();
}

void DriveReductionEditor::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto h1 = juce::jmin (H, 40);
    // Centred as over the whole width, but clear of the hosting panel's close button.
    titleLabel.setBounds (juce::Rectangle<int> (0, 0, W, h1).reduced (juce::jmin (42, W / 4), 0));

    const auto r = juce::jmin (H - h1, 35);
    const auto m = juce::jmin (W, 100);
    mathToggle->setBounds (W - m + 5, h1 + 5, juce::jmax (m - 10, 0), juce::jmax (r - 10, 0));

    const auto L = W - m;
    const auto c = (L - 6) / 4;
    for (int k = 0; k < 4; ++k)
    {
        const auto start = k * (c + 2);
        // The last tab takes the pixels lost to integer division. At W = 500 the row is 400 px:
        // three tabs of 98, three gaps of 2 and a last tab of 100.
        const auto cell = k < 3 ? c : L - 3 * c - 6;
        typeTabs[(size_t) k]->setBounds (start + 2, h1 + 2, juce::jmax (0, cell - 4), juce::jmax (r - 4, 0));
    }

    auto y = h1 + r;
    auto remaining = H - y;
    // Walks past the top gap, the plot, the tick labels and a spacer: 75 + 5 + 180 + 10 + 10 puts
    // the drive title at y = 280. Each step is cut to the height left, so y never passes the
    // bottom edge.
    for (int cut : { 5, 180, 10, 10 })
    {
        const auto take = juce::jlimit (0, juce::jmax (0, remaining), cut);
        y += take;
        remaining -= take;
    }
    xAxisTitle.setBounds (50, y, getPlotWidth(), 10);
    yAxisTitle.setBounds (10, 80, 10, 180);
    repaint();
}
