/*
 * Carries loudness figures from the processor to the columns through one flat array, displayed.
 * Each timer tick loads the readings, replaces non-finite ones, runs them through the smoothers
 * and stores the results. The columns never receive values: they were built with getters that
 * point into the array, and refreshChildren() makes them read it again. The reset path writes the
 * same array directly, so it must also set the smoothers or the next tick would continue an old
 * ramp. Whether the timer runs at all is decided in updateShowingState(), which the visibility,
 * hierarchy and watcher callbacks share.
 */
#include "ui/meters/LoudnessMeterContainer.h"

#include "ui/foundation/widgets/IconHelpers.h"

#include <cmath>

namespace
{
// A circular arrow (refresh) on a 24 x 24 grid.
constexpr const char* resetIconPath = "M17.65 6.35A7.958 7.958 0 0 0 12 4a8 8 0 1 0 7.73 10h-2.08A5.99 5.99 0 0 1 12 18a6 6 0 1 1 0-12c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z";

// The index runs over both sides, and the modulo folds the output half onto the input half: 9 % 6
// = 3 is the output's range and starts at 0, 10 % 6 = 4 is its left true peak and starts at -100.
float initialValue (int index)
{
    switch (index % LoudnessMeterContainer::valuesPerSide)
    {
        case LoudnessMeterContainer::range:
            return 0.0f;
        case LoudnessMeterContainer::truePeakLeft:
        case LoudnessMeterContainer::truePeakRight:
            return -100.0f;
        default:
            return -60.0f;
    }
}

// Keeps NaN and both infinities out of the smoothers: a ramp that has taken in a NaN computes its
// following steps from it, so the display would not recover with the next good reading.
float finiteOr (float value, float fallback) { return std::isfinite (value) ? value : fallback; }
} // namespace

LoudnessMeterContainer::LoudnessMeterContainer (const juce::String& panelName, YSRALimiterAudioProcessor& p,
    juce::AudioProcessorValueTreeState& state, juce::LookAndFeel*, Source s, bool isFramed)
    : RoundedPanelBase (15.0f)
    , source (s)
    , name (panelName)
    , processor (p)
    , parameters (state)
    , framed (isFramed)
{
    setName (panelName);
    // The container itself draws nothing unless framed; its columns are cards of their own.
    setBorderThickness (framed ? 1.4f : 0.0f);
    setOutlineOnly (! framed);
    LocaleManager::getInstance().addListener (this);
    Theme::ThemeManager::getInstance().addChangeListener (this);
    // Fills the array before the sections exist, so a getter called during their construction
    // already finds start values.
    setInitialValues();

    inputValues = std::make_unique<LoudnessQuadValueSection> ("INPUT", valueGetter (0, momentary), valueGetter (0, shortTerm),
        valueGetter (0, integrated), valueGetter (0, range));
    // The same left and right getters fill all three source pairs, so all of them follow one
    // smoothed value per channel.
    inputTruePeak = std::make_unique<MeterSectionWithSlider> ("INPUT", processor, valueGetter (0, truePeakLeft),
        valueGetter (0, truePeakRight), valueGetter (0, truePeakLeft), valueGetter (0, truePeakRight), valueGetter (0, truePeakLeft),
        valueGetter (0, truePeakRight), nullptr, juce::String(), false, false, "True Peak");
    outputValues = std::make_unique<LoudnessQuadValueSection> ("OUTPUT", valueGetter (1, momentary), valueGetter (1, shortTerm),
        valueGetter (1, integrated), valueGetter (1, range));
    outputTruePeak = std::make_unique<MeterSectionWithSlider> ("OUTPUT", processor, valueGetter (1, truePeakLeft),
        valueGetter (1, truePeakRight), valueGetter (1, truePeakLeft), valueGetter (1, truePeakRight), valueGetter (1, truePeakLeft),
        valueGetter (1, truePeakRight), nullptr, juce::String(), false, false, "True Peak");
    deltaValues = std::make_unique<LoudnessQuadValueSection> ("DELTA", deltaGetter (momentary), deltaGetter (shortTerm),
        deltaGetter (integrated), deltaGetter (range));

    for (auto* child : std::initializer_list<juce::Component*> { inputValues.get(), inputTruePeak.get(), outputValues.get(),
             outputTruePeak.get(), deltaValues.get() })
        addAndMakeVisible (*child);

    enableToggle = std::make_unique<ToggleButtonContainer> (juce::String());
    enableToggle->setCompact();
    enableToggle->setPlacement (2);
    enableToggle->setTooltip ("Enable/disable loudness metering");
    // Without this parameter the toggle stays unattached, and timerCallback() treats metering as
    // on.
    if (parameters.getParameter ("loudnessMeterEnabled") != nullptr)
        enableToggle->attachToParameter (parameters, "loudnessMeterEnabled");
    addAndMakeVisible (*enableToggle);

    resetButton = std::make_unique<ToggleButtonContainer> (juce::String());
    resetButton->setCompact();
    resetButton->setPlacement (2);
    resetButton->getToggle().setIconSvg (makeIconSvg (resetIconPath));
    resetButton->setTooltip ("Reset all loudness measurements");
    // The safe pointer turns a click into a no-op once the panel is gone.
    resetButton->getToggle().onClick = [safe = juce::Component::SafePointer<LoudnessMeterContainer> (this)]
    {
        if (auto* panel = safe.getComponent())
            panel->resetAll();
    };
    addAndMakeVisible (*resetButton);

    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool)
        { updateShowingState(); });
    // The watcher reports changes; this call settles the timer for the state at construction.
    updateShowingState();
}

LoudnessMeterContainer::~LoudnessMeterContainer()
{
    // The watcher goes first, because its callback could start the timer again after stopTimer().
    showingWatcher.reset();
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    resetButton->getToggle().onClick = nullptr;
    enableToggle.reset();
    resetButton.reset();
    // The sections hold getters into displayed, which is declared after them and would therefore
    // be destroyed before them. Releasing them here ends that use while the array still exists.
    deltaValues.reset();
    outputTruePeak.reset();
    outputValues.reset();
    inputTruePeak.reset();
    inputValues.reset();
}

void LoudnessMeterContainer::setInitialValues()
{
    for (size_t i = 0; i < displayed.size(); ++i)
    {
        displayed[i] = initialValue ((int) i);
        // Sets the ramp length, without which a new target would be reached in a single jump; the
        // next call then places current and target value together.
        smoothers[i].reset (smoothingSteps);
        smoothers[i].setCurrentAndTargetValue (displayed[i]);
    }
}

// The getter captures the address of an element, not its value, so it sees each later tick. The
// address stays valid as long as the panel, since a std::array never moves its elements.
std::function<float()> LoudnessMeterContainer::valueGetter (int side, Value value) const
{
    const auto* v = &displayed[(size_t) (side * valuesPerSide + value)];
    return [v]
    { return *v; };
}

// Subtracts at the time of the call, from the smoothed values: input -20 and output -14 give 6.
// After a reset both sides hold the same start value, so the difference is 0.
std::function<float()> LoudnessMeterContainer::deltaGetter (Value value) const
{
    const auto* in = &displayed[(size_t) value];
    const auto* out = &displayed[(size_t) (valuesPerSide + value)];
    return [in, out]
    { return *out - *in; };
}

//==============================================================================
void LoudnessMeterContainer::timerCallback()
{
    if (getParentComponent() == nullptr)
        return;

    // Returning before the smoothers are touched leaves a ramp where it stood; it goes on from
    // there when metering is switched on again.
    if (auto* enabled = parameters.getRawParameterValue ("loudnessMeterEnabled"); enabled != nullptr && enabled->load() <= 0.5f)
        return; // metering off: the panel keeps its last values

    const auto& readings = processor.getLoudnessReadings();
    const LoudnessReadings::Side* sides[2] = { &readings.input, &readings.output };
    for (int side = 0; side < 2; ++side)
    {
        const auto& r = *sides[side];
        // The order must match the Value enum, because v indexes this list and the array alike.
        // Every figure is loaded separately with relaxed ordering, so one set may mix figures from
        // two updates.
        const float values[valuesPerSide] = {
            finiteOr (r.momentary.load (std::memory_order_relaxed), -60.0f),
            finiteOr (r.shortTerm.load (std::memory_order_relaxed), -60.0f),
            finiteOr (r.integrated.load (std::memory_order_relaxed), -60.0f),
            finiteOr (r.loudnessRange.load (std::memory_order_relaxed), 0.0f),
            finiteOr (r.truePeakLeft.load (std::memory_order_relaxed), -100.0f),
            finiteOr (r.truePeakRight.load (std::memory_order_relaxed), -100.0f),
        };
        for (int v = 0; v < valuesPerSide; ++v)
        {
            auto& smoother = smoothers[(size_t) (side * valuesPerSide + v)];
            // A changed target starts a new six-step ramp from the current value, while an equal
            // one lets the running ramp finish. From -60 to -30 the ticks give -55, -50 and so on,
            // reaching -30 on the sixth.
            smoother.setTargetValue (values[v]);
            displayed[(size_t) (side * valuesPerSide + v)] = smoother.getNextValue();
        }
    }

    if (getParentComponent() != nullptr)
        refreshChildren();
}

// The value cards drop a call that comes too soon after their last accepted one, so their text can
// lag behind the array until a later call.
void LoudnessMeterContainer::refreshChildren()
{
    inputValues->refresh();
    inputTruePeak->repaintMeter();
    outputValues->refresh();
    outputTruePeak->repaintMeter();
    deltaValues->refresh();
}

void LoudnessMeterContainer::resetDisplay()
{
    if (getParentComponent() == nullptr)
        return;

    setInitialValues();
    refreshChildren();
    if (isVisible())
        repaint();
}

void LoudnessMeterContainer::resetAll()
{
    // Clearing the display alone would not last: the next tick would take the old readings as
    // targets and ramp back to them.
    processor.resetMeterReadings();
    resetDisplay();
    // Sent without notification, so switching the state back triggers no further callback.
    resetButton->getToggle().setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
void LoudnessMeterContainer::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    if (broadcaster != &Theme::ThemeManager::getInstance())
        return;

    inputTruePeak->refreshTheme();
    outputTruePeak->refreshTheme();
    enableToggle->refreshTheme();
    resetButton->refreshTheme();
    repaint();
}

void LoudnessMeterContainer::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Repeats the call on the message thread, where the safe pointer skips it if the panel has
        // been deleted meanwhile.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LoudnessMeterContainer> (this)]
            {
                if (auto* panel = safe.getComponent())
                    panel->localeChanged(); });
        return;
    }

    if (getParentComponent() == nullptr)
        return;

    auto& locale = LocaleManager::getInstance();
    // setTitle() also makes the card look up its row names and units again, so these three calls
    // translate whole cards.
    inputValues->setTitle (locale.getText ("loudnessmeter_input"));
    outputValues->setTitle (locale.getText ("loudnessmeter_output"));
    deltaValues->setTitle (locale.getText ("loudnessmeter_delta"));
    inputTruePeak->setTitleText (locale.getText ("loudnessmeter_input"));
    outputTruePeak->setTitleText (locale.getText ("loudnessmeter_output"));
    inputTruePeak->setCaptionText (locale.getText ("loudnessmeter_true_peak"));
    outputTruePeak->setCaptionText (locale.getText ("loudnessmeter_true_peak"));
    repaint();
}

void LoudnessMeterContainer::visibilityChanged()
{
    updateShowingState();
}

void LoudnessMeterContainer::parentHierarchyChanged()
{
    // The user's language as soon as the panel is placed, not only after the next switch.
    if (getParentComponent() != nullptr)
        localeChanged();
    updateShowingState();
}

void LoudnessMeterContainer::updateShowingState()
{
    if (isShowing())
    {
        // startTimer() on a running timer begins the interval anew, so repeated callbacks would
        // keep delaying the next tick.
        if (! isTimerRunning())
            startTimer (refreshIntervalMs);
    }
    else
        stopTimer();
}

// Hands out the width from left to right, each column and gap taking at most what is left. With
// enough room the columns and gaps use 5 * 101 + 4 * 6 + 5 = 534 pixels, and the buttons start
// there. At a width of 150 the second column gets 43 pixels and the rest get none.
void LoudnessMeterContainer::resized()
{
    const auto h = getHeight();
    auto rest = getWidth();
    auto x = 0;

    juce::Component* columns[] = { inputValues.get(), inputTruePeak.get(), outputValues.get(), outputTruePeak.get(), deltaValues.get() };
    for (size_t i = 0; i < 5; ++i)
    {
        const auto width = juce::jmin (rest, columnWidth);
        columns[i]->setBounds (x, 0, width, h);
        rest -= width;
        x += width;
        const auto gap = juce::jmin (rest, i < 4 ? 6 : 5);
        rest -= gap;
        x += gap;
    }

    enableToggle->setBounds (x, 0, 30, 40);
    // The reset button starts at 40, right below the toggle, once the panel is at least 40 high;
    // at a height of 35 it starts at 30 + 5 = 35. The button sizes themselves are not reduced.
    const auto top = juce::jmin (h, 30);
    resetButton->setBounds (x, top + juce::jmin (h - top, 10), 30, 40);
}
