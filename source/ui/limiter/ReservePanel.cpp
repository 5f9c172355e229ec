/*
 * Runs a test-tone analysis in the processor and shows its outcome as two waveform views with peak
 * readouts. startTest() hands over the carrier frequency and starts a timer; timerCallback() asks
 * for the result until one arrives or the run ends, and applyResult() feeds views and readouts.
 * stereoMode decides which cards are visible and how resized() shares the height, while the span
 * and position sliders scroll both views together. Parameter changes are posted when they come on
 * the message thread and otherwise flagged for a poll to take.
 */
#include "ui/limiter/ReservePanel.h"

#include "core/MessageThreadPoll.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/foundation/widgets/WidgetIcons.h"

#include <cmath>

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}

constexpr std::array<const char*, 3> modeKeys { "reservepanel_stereo", "reservepanel_left", "reservepanel_right" };
} // namespace

ReservePanel::ReservePanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("ReservePanel");
    setCardCached (true);
    setBorderThickness (1.4f);
    LocaleManager::getInstance().addListener (this);

    for (auto* readout : { &leftReadout, &rightReadout })
    {
        readout->setColour (juce::Label::textColourId, WidgetColours::text);
        readout->setFont (juce::Font (12.0f));
        readout->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*readout);
    }
    leftReadout.setText ("L: -- dBFS", juce::dontSendNotification);
    rightReadout.setText ("R: -- dBFS", juce::dontSendNotification);

    closeButton.setName ("CloseButton");
    closeButton.setIconSvg (WidgetIcons::close());
    closeButton.setIconMode (ToggleIconButtonComponent::outline);
    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [safe = juce::Component::SafePointer<ReservePanel> (this)]
    {
        if (auto* panel = safe.getComponent(); panel != nullptr && panel->onCloseRequested)
            panel->onCloseRequested();
    };
    addAndMakeVisible (closeButton);

    // The carrier is not a parameter: it is not saved with the session.
    carrierKnob = std::make_unique<RotaryKnobContainer> ("CARRIER FREQ");
    carrierKnob->setRotaryRange (20.0, 20000.0, 1.0);
    carrierKnob->setDecimalPlaces (0);
    carrierKnob->setValue (4000.0);
    // The size the bottom row settles at (70 px knob, 25 px caption), so that the first
    // layout already shows it.
    carrierKnob->setKnobBounds (0, 0, 70, 100);
    addAndMakeVisible (*carrierKnob);

    testButton = std::make_unique<HorizontalButton> ("TEST");
    testButton->setClickingTogglesState (false);
    testButton->setToggleTexts ("TEST", "TESTING...");
    testButton->setFontHeight (14.0f);
    testButton->onClick = [safe = juce::Component::SafePointer<ReservePanel> (this)]
    {
        if (auto* panel = safe.getComponent())
            panel->startTest();
    };
    addAndMakeVisible (*testButton);

    modeButton = std::make_unique<HorizontalButton> ("STEREO");
    modeButton->setClickingTogglesState (false);
    modeButton->setFontHeight (12.0f);
    modeButton->onClick = [safe = juce::Component::SafePointer<ReservePanel> (this)]
    {
        if (auto* panel = safe.getComponent())
            panel->advanceStereoMode();
    };
    addAndMakeVisible (*modeButton);

    for (auto* card : { &leftCard, &rightCard })
    {
        *card = std::make_unique<RoundedPanelBase> (15.0f);
        (*card)->setOutlineOnly (true);
        addAndMakeVisible (**card);
    }
    leftView = std::make_unique<TestWaveformView>();
    rightView = std::make_unique<TestWaveformView>();
    rightView->setShowsLeftChannel (false);
    leftCard->addAndMakeVisible (*leftView);
    rightCard->addAndMakeVisible (*rightView);

    positionSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    positionSlider->setName ("viewPosition");
    positionSlider->setRange (0.0, 1.0);
    positionSlider->setValue (0.0, juce::dontSendNotification);
    positionSlider->setEnabled (false);
    spanSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    spanSlider->setName ("viewSpan");
    spanSlider->setRange (0.01, 1.0);
    spanSlider->setValue (1.0, juce::dontSendNotification);
    for (auto* slider : { positionSlider.get(), spanSlider.get() })
    {
        slider->addListener (this);
        slider->setLookAndFeel (&miniSliderLookAndFeel);
        addAndMakeVisible (*slider);
    }

    setLookAndFeel (&lookAndFeel);
    parameters.addParameterListener ("reserveTestButton", this);
    parameters.addParameterListener ("reserveStereoMode", this);

    // Replaces the English start texts and sets TEST's selected state, so it needs the widgets
    // above to exist.
    localeChanged();

    // A run started from an editor that has since closed: this panel shows its end and its
    // result. (A run publishes its result before it clears busy.)
    if (processor.isTestToneBusy())
    {
        testButton->setEnabled (false);
        startTimer (33);
    }
    else if (TestToneResult result; processor.fetchTestToneResult (result))
    {
        applyResult (result);
    }
}

ReservePanel::~ReservePanel()
{
    setLookAndFeel (nullptr);
    stopTimer();
    for (auto* slider : { positionSlider.get(), spanSlider.get() })
    {
        slider->removeListener (this);
        slider->setLookAndFeel (nullptr);
    }
    closeButton.onClick = nullptr;
    parameters.removeParameterListener ("reserveTestButton", this);
    parameters.removeParameterListener ("reserveStereoMode", this);
    // The poll's callback holds a bare this pointer, so the poll has to be gone before the members
    // it reaches. The parameter listeners are removed first, so nothing new is flagged for it.
    parameterChangePoll.reset();
    LocaleManager::getInstance().removeListener (this);
}

// Converts a linear peak to dB with one decimal: 0.5 gives 20 x log10 (0.5) = -6.02, shown as
// -6.0. The 1e-8 floor keeps the logarithm's argument positive for a zero or negative peak; it
// comes to -160 dB, which the outer limit raises to -100.0.
juce::String ReservePanel::formatReadout (const juce::String& prefix, float peak, const juce::String& unit)
{
    const auto level = juce::jmax (-100.0f, 20.0f * std::log10 (juce::jmax (peak, 1.0e-8f)));
    return prefix + ": " + juce::String (level, 1) + unit;
}

// Disabling TEST also keeps the host parameter from starting a second run, because
// onTestParameter() checks that state before it calls this. timerCallback() enables the button
// again.
void ReservePanel::startTest()
{
    processor.startOfflineTestToneAnalysis ((float) carrierKnob->getValue());
    testButton->setSelected (true);
    testButton->setEnabled (false);
    startTimer (33);
}

void ReservePanel::timerCallback()
{
    // The timer keeps running without a parent, so the result is picked up once the panel is
    // attached again.
    if (getParentComponent() == nullptr)
        return;

    // Busy is read before the result: a run publishes its result before it clears busy, so a
    // run seen ended has its result ready here, if it made one.
    const auto busy = processor.isTestToneBusy();
    TestToneResult result;
    // A result ends the wait even if busy was read as true: the run may have published it and not
    // yet cleared the flag.
    if (processor.fetchTestToneResult (result))
    {
        applyResult (result);
        testButton->setEnabled (true);
        testButton->setSelected (false);
        stopTimer();
    }
    else if (busy)
    {
        testButton->setEnabled (false);
        testButton->setSelected (true);
    }
    else
    {
        // The run ended without a result (no sample rate yet, or stages not configured):
        // nothing more will come, so the panel stops asking.
        testButton->setEnabled (true);
        testButton->setSelected (false);
        stopTimer();
    }
}

void ReservePanel::applyResult (const TestToneResult& result)
{
    for (auto* view : { leftView.get(), rightView.get() })
    {
        view->setResult (result);
        view->repaint();
    }
    // Kept so that refreshReadouts() can write the same peaks again in another language without a
    // new run.
    shownPeaks = std::make_pair (result.peakLeft, result.peakRight);
    refreshReadouts();
}

void ReservePanel::refreshReadouts()
{
    const auto unit = text ("reservepanel_unit");
    const auto leftPrefix = text ("reservepanel_prefix_left");
    const auto rightPrefix = text ("reservepanel_prefix_right");
    if (shownPeaks.has_value())
    {
        leftReadout.setText (formatReadout (leftPrefix, shownPeaks->first, unit), juce::dontSendNotification);
        rightReadout.setText (formatReadout (rightPrefix, shownPeaks->second, unit), juce::dontSendNotification);
    }
    else
    {
        leftReadout.setText (leftPrefix + ": --" + unit, juce::dontSendNotification);
        rightReadout.setText (rightPrefix + ": --" + unit, juce::dontSendNotification);
    }
}

// Steps through 0, 1, 2 and back to 0, changing the panel's own mode without writing the
// parameter. The layout has to be redone because a single card gets the whole card height, while
// two share it.
void ReservePanel::advanceStereoMode()
{
    stereoMode = (stereoMode + 1) % 3;
    modeButton->setToggleTexts (text (modeKeys[(size_t) stereoMode]), text (modeKeys[(size_t) stereoMode]));
    applyModeVisibility();
    resized();
}

void ReservePanel::applyModeVisibility()
{
    leftCard->setVisible (stereoMode != 2);
    rightCard->setVisible (stereoMode != 1);
    for (auto* view : { leftView.get(), rightView.get() })
        view->repaint();
}

// Reads the parameter's current index instead of taking a value from the caller, so changes that
// are handled late still end at the latest mode.
void ReservePanel::followStereoModeParameter()
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter ("reserveStereoMode"));
    if (choice == nullptr)
        return;

    // The loop below ends because stereoMode stays in 0..2 and the target is held to the same
    // range; a target of 3 would never be reached. Going from 2 to 1 takes two steps: 2, 0, 1.
    const auto wanted = juce::jlimit (0, 2, choice->getIndex());
    while (stereoMode != wanted)
        advanceStereoMode();
}

void ReservePanel::onTestParameter (bool on)
{
    // Pressed from the host: the same as a click, while TEST can be clicked. It is not
    // remembered, and the panel never turns the parameter back off.
    if (on && testButton->isEnabled() && (getParentComponent() == nullptr || getParentComponent()->isEnabled()))
        startTest();
}

void ReservePanel::post (std::function<void (ReservePanel&)> call)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ReservePanel> (this), call = std::move (call)]
        {
            if (auto* panel = safe.getComponent())
                call (*panel); });
}

// In pendingParameterChanges the value 2 marks a stereo mode change and 1 a TEST press; releasing
// TEST sets nothing. fetch_or keeps one mark from erasing the other, and presses repeated before
// the next poll become one.
void ReservePanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto isTest = parameterID == "reserveTestButton";
    if (! isTest && parameterID != "reserveStereoMode")
        return;

    // Even on the message thread the work is posted, so it runs after the parameter's callback has
    // returned and not inside it.
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
    {
        if (isTest)
            post ([on = newValue > 0.5f] (ReservePanel& panel)
                { panel.onTestParameter (on); });
        else
            post ([] (ReservePanel& panel)
                { panel.followStereoModeParameter(); });
        return;
    }

    // Host automation on the audio thread: a posted message would allocate and lock there.
    if (! isTest)
        pendingParameterChanges.fetch_or (2u);
    else if (newValue > 0.5f)
        pendingParameterChanges.fetch_or (1u);
}

void ReservePanel::takePendingParameterChanges()
{
    // exchange() reads and clears in one step, so a change that arrives during the handling stays
    // set for the next poll. A value of 3 applies the mode first and then tries to start the test.
    const auto pending = pendingParameterChanges.exchange (0);
    if ((pending & 2u) != 0)
        followStereoModeParameter();
    if ((pending & 1u) != 0)
        onTestParameter (true);
}

void ReservePanel::parentHierarchyChanged()
{
    RoundedPanelBase::parentHierarchyChanged();

    // Marks set while there is no parent stay in pendingParameterChanges until a poll takes them.
    MessageThreadPoll::keepWhile (
        parameterChangePoll, getParentComponent() != nullptr, [this]
        { takePendingParameterChanges(); },
        10);
}

void ReservePanel::sliderValueChanged (juce::Slider* slider)
{
    // The position is a fraction of the scrollable part on both sides, so 1 always reaches
    // the range's end whatever the span.
    if (slider == spanSlider.get())
    {
        currentSpan = juce::jlimit (0.01f, 1.0f, (float) spanSlider->getValue());
        // A full span leaves nothing to scroll, so the position goes back to 0 and its slider is
        // disabled. That reset is silent and does not call back here; the loop below hands the
        // position to the views.
        const auto scrollable = currentSpan < 1.0f;
        if (! scrollable)
            positionSlider->setValue (0.0, juce::dontSendNotification);
        positionSlider->setEnabled (scrollable);

        for (auto* view : { leftView.get(), rightView.get() })
        {
            view->setSpan (currentSpan);
            view->setViewPosition ((float) positionSlider->getValue());
        }
    }
    else if (slider == positionSlider.get())
    {
        if (currentSpan >= 1.0f)
        {
            positionSlider->setValue (0.0, juce::dontSendNotification);
            positionSlider->setEnabled (false);
        }
        for (auto* view : { leftView.get(), rightView.get() })
            view->setViewPosition ((float) positionSlider->getValue());
    }
}

void ReservePanel::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        post ([] (ReservePanel& panel)
            { panel.localeChanged(); });
        return;
    }

    refreshReadouts();
    carrierKnob->setLabelText (text ("reservepanel_carrier"));
    testButton->setToggleTexts (text ("reservepanel_test"), text ("reservepanel_testing"));
    testButton->setSelected (processor.isTestToneBusy());
    modeButton->setToggleTexts (text (modeKeys[(size_t) stereoMode]), text (modeKeys[(size_t) stereoMode]));
    for (auto* view : { leftView.get(), rightView.get() })
        view->setTexts (text ("reservepanel_left"), text ("reservepanel_right"), text ("reservepanel_peak"), text ("reservepanel_pulse"));
    repaint();
}

void ReservePanel::resized()
{
    const auto W = juce::jmax (0, getWidth() - 24);
    const auto innerHeight = juce::jmax (0, getHeight() - 24);
    const auto bottom = 12 + innerHeight;
    auto y = 12;
    // Grants up to the wanted height from what is left and moves y down by it, so a row squeezed
    // out at the bottom gets 0 instead of overrunning. With bottom at 388 and y at 380, take (18)
    // gives 8.
    const auto take = [&] (int wanted)
    {
        const auto h = juce::jlimit (0, juce::jmax (0, bottom - y), wanted);
        y += h;
        return h;
    };

    // Header: close at the right, the mode button left of it, TEST centred in what is left.
    const auto headerY = y;
    const auto h0 = take (26);
    // At W = 476 the close button starts at 12 + 476 - 30 = 458, the mode button at 452 - 70 =
    // 382, and TEST at 12 + 284 / 2 = 154, centred between 12 and 376.
    const auto closeWidth = juce::jmin (W, 30);
    auto right = 12 + W - closeWidth;
    closeButton.setBounds (right, headerY, closeWidth, h0);
    closeButton.toFront (false);
    right -= juce::jmin (right - 12, 6);
    const auto modeWidth = juce::jmin (right - 12, 70);
    modeButton->setBounds (right - modeWidth, headerY, modeWidth, h0);
    testButton->setBounds (12 + (W - 30 - 6 - 70 - 6 - 80) / 2, headerY, 80, juce::jmin (h0, 26));

    take (12);
    // y is saved before take() moves it: C++ does not fix the order in which a call's arguments
    // are evaluated, so passing y beside take() could give the old or the new value. The card and
    // position rows do the same.
    const auto spanY = y;
    spanSlider->setBounds (12, spanY, W, take (18));
    take (12);

    // The 132 px held back cover a 12 px gap, the 18 px position slider and 102 px for the bottom
    // row. In a 400 px high panel H is 388 - 80 = 308 and L is 176, so two cards get (176 - 12) /
    // 2 = 82 px apiece and a single one gets 176.
    const auto H = bottom - y;
    const auto L = juce::jmax (100, H - 132);
    const auto placeCard = [&] (RoundedPanelBase& card, TestWaveformView& view, int wanted)
    {
        const auto cardY = y;
        card.setBounds (12, cardY, W, take (wanted));
        view.setBounds (card.getLocalBounds().reduced (6));
    };
    if (stereoMode == 0)
    {
        const auto each = juce::jmin (H, (L - 12) / 2);
        placeCard (*leftCard, *leftView, each);
        take (12);
        placeCard (*rightCard, *rightView, each);
    }
    else
    {
        auto& shownCard = stereoMode == 1 ? *leftCard : *rightCard;
        auto& shownView = stereoMode == 1 ? *leftView : *rightView;
        placeCard (shownCard, shownView, juce::jmin (H, L));
    }
    take (12);

    const auto positionY = y;
    positionSlider->setBounds (12, positionY, W, take (18));

    // Bottom row: readouts either side of the knob; the knob settles at 70 px in a 100 px area.
    const auto rowTop = y;
    const auto h = bottom - y;
    // Both sizes are read before the knob gets its new bounds at the end, so they reflect its
    // previous layout.
    const auto s = carrierKnob->getKnobSize();
    const auto t = carrierKnob->getCaptionHeight();
    // 176 is two 80 px readouts plus an 8 px gap on either side of the knob. At W = 476 and s =
    // 70, b is (476 - 246) / 2 = 115, which puts the left readout at 127, the knob at 215 and the
    // right readout at 293.
    const auto b = juce::jmax (0, W - (s + 176)) / 2;
    const auto readoutY = rowTop + (h - 16) / 2;
    leftReadout.setBounds (12 + b, readoutY, 80, 16);
    rightReadout.setBounds (12 + b + s + 96, readoutY, 80, 16);
    const auto A = juce::jmax (100, s + t);
    carrierKnob->setKnobBounds (12 + b + 88, rowTop + (h - (s + t)) / 2, A - 30, A);
}
