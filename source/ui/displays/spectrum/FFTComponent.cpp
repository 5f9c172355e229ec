/*
 * Runs the spectrum view's controls and feeds its analysis. Samples go straight to the analysis
 * while the view is active, and a timer repaints the plot once new frames have been analysed.
 * Averaging, attack and release changes may arrive on another thread, so they pass through atomic
 * slots that applyPendingSettings empties on the message thread. The timer depends on both the
 * active flag and visibility, so setActive, setFftOrder and showingChanged all go through
 * updateTimer. attachToParameters links the controls to a parameter tree, which then has to
 * outlive this component.
 */
#include "ui/displays/spectrum/FFTComponent.h"

#include "core/MessageThreadPoll.h"
#include "ui/displays/spectrum/SpectrumColours.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/foundation/SliderAndComboAttachments.h"

namespace
{
// The channel tables share one order, which is also the order of the buttons: a channel's index
// selects its text, parameter and button.
const char* const englishTexts[] = { "STEREO", "L", "R", "MID", "SIDES" };
const char* const buttonParameterIds[] = { "stereoButton", "leftButton", "rightButton", "midButton", "sidesButton" };
// A position here is also the slot in pendingChoice and the bit in pendingMask, so
// applyPendingSettings has to follow any reordering.
const char* const timeParameterIds[] = { "fft_averaging", "fft_attack", "fft_release" };

LocalisedTextTable channelTexts[] = {
    { "STEREO", "СТЕРЕО", "ステレオ", "ESTÉREO", "STEREO", "ESTÉREO", "STÉRÉO" },
    { "L", "Л", "左", "E", "L", "I", "G" },
    { "R", "П", "右", "D", "R", "D", "D" },
    { "MID", "СРЕДН", "ミッド", "MEIO", "MITTE", "MEDIO", "MID" },
    { "SIDES", "СТОРОН", "サイド", "LADOS", "SEITEN", "LADOS", "CÔTÉS" },
};

// A negative result means no such choice; the setters test for it and keep the time they had.
template <size_t N>
float pick (const float (&table)[N], int index) noexcept
{
    return index >= 0 && index < (int) N ? table[index] : -1.0f;
}

// Without a message manager the constructing thread stands in. The id is taken once, so
// parameterChanged only has to compare ids.
juce::Thread::ThreadID messageThreadOf()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr ? mm->getCurrentMessageThread() : juce::Thread::getCurrentThreadId();
}
} // namespace

float FFTComponent::averagingSeconds (int index) noexcept
{
    static const float t[] = { 0.02f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f };
    return pick (t, index);
}

float FFTComponent::attackSeconds (int index) noexcept
{
    static const float t[] = { 0.001f, 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.075f, 0.1f };
    return pick (t, index);
}

float FFTComponent::releaseSeconds (int index) noexcept
{
    static const float t[] = { 0.01f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f, 0.5f };
    return pick (t, index);
}

FFTComponent::FFTComponent()
    : messageThreadId (messageThreadOf())
{
    for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
        setupChannelButton (c);

    rangeBox.addItemList ({ "-20 dB", "-40 dB", "-60 dB", "-80 dB", "-100 dB" }, 1);
    // Ids start at 1, so 5 is the -100 dB entry. The callback is not set yet and no notification
    // is sent, so this does not reach applyRangeSelection.
    rangeBox.setSelectedId (5, juce::dontSendNotification);
    rangeBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    rangeBox.setColour (juce::ComboBox::textColourId, juce::Colour (0x00000000));
    rangeBox.setColour (juce::ComboBox::arrowColourId, DisplayColours::textPrimary);
    rangeBox.setJustificationType (juce::Justification::centred);
    rangeBox.setLookAndFeel (&rangeLookAndFeel);
    rangeBox.onChange = [this]
    { applyRangeSelection(); };
    addAndMakeVisible (rangeBox);

    title.setText (LocaleManager::getInstance().getText ("fft_spectrum_title"), juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setFont (juce::Font (12.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, DisplayColours::textPrimary);
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    LocaleManager::getInstance().addListener (this);
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        { showingChanged (showing); });
    // Has to follow the creation of the buttons, because the size change calls resized, which
    // dereferences them.
    setSize (340, 250);
}

FFTComponent::~FFTComponent()
{
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    // The pointer is null if attachToParameters was never called.
    if (parameters != nullptr)
        for (auto* id : timeParameterIds)
            parameters->removeParameterListener (id, this);
    // The watcher goes before the poll, because its callback hands settingsPoll to keepWhile and
    // could start it again.
    showingWatcher.reset();
    settingsPoll.reset();
    // The attachments refer to the buttons and the range box, so they are released while those
    // controls still exist.
    for (auto& a : attachments)
        a.reset();
    rangeBox.setLookAndFeel (nullptr);
}

void FFTComponent::setupChannelButton (int channel)
{
    auto& b = buttons[(size_t) channel];
    b = std::make_unique<HorizontalButton> (englishTexts[channel]);
    addAndMakeVisible (*b);
    // Both states show the same text; on and off differ by their text colours.
    b->setToggleTexts (englishTexts[channel], englishTexts[channel]);
    b->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    b->setColour (juce::ComboBox::outlineColourId, DisplayColours::textPrimary);
    b->setColour (juce::TextButton::textColourOffId, DisplayColours::textPrimary);
    b->setColour (juce::TextButton::textColourOnId, SpectrumColours::buttonTextOn);
    b->setClickingTogglesState (true);
    b->setFontHeight (12.0f);
    b->addListener (this);
}

void FFTComponent::attachToParameters (juce::AudioProcessorValueTreeState& tree)
{
    for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
        attachments[(size_t) c] = makeButtonAttachment (tree, buttonParameterIds[c], *buttons[(size_t) c]);
    attachments[5] = makeComboBoxAttachment (tree, "yAxisRange", rangeBox);

    // Brings each button's selected look in line with its parameter, without a notification that
    // would write the value back.
    for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
        if (auto* p = tree.getParameter (buttonParameterIds[c]))
            buttons[(size_t) c]->setSelected (p->getValue() > 0.5f, juce::dontSendNotification);

    // Set before localeChanged, which shows the English texts as long as this is null.
    parameters = &tree;
    localeChanged();
    applyRangeSelection();

    for (int i = 0; i < 3; ++i)
        if (auto* p = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (timeParameterIds[i])))
        {
            // The current index takes the same path as a later change. parameterChanged applies it
            // only on the message thread, so the explicit call covers any other thread, and
            // listening starts once the starting value is in place.
            parameterChanged (timeParameterIds[i], (float) p->getIndex());
            applyPendingSettings();
            tree.addParameterListener (timeParameterIds[i], this);
        }
}

void FFTComponent::setActive (bool shouldBeActive)
{
    if (shouldBeActive != active)
    {
        active = shouldBeActive;
        // Levels from before the switch are dropped, so the view does not come back showing old
        // ones.
        analysis.clear();
        repaint();
    }
    if (active)
        intervalMs = 16;
    // Hosts call this on every tick. An active view whose timer runs at its rate needs
    // nothing: asking whether it shows costs a round trip to the window system, and the
    // showing watcher reports every change (a minimised window's included).
    if (! (active && isTimerRunning() && getTimerInterval() == intervalMs))
        updateTimer();
}

void FFTComponent::pushSample (float left, float right) noexcept
{
    // Samples that arrive while the view is inactive are dropped, not queued.
    if (active)
        analysis.pushSample (left, right);
}

void FFTComponent::setSampleRate (double sampleRate)
{
    // Hosts hand the rate on every tick: only a new one moves the points.
    const auto before = analysis.getSampleRate();
    analysis.setSampleRate (sampleRate);
    // Compares what the analysis holds before and after rather than the argument, so the repaint
    // follows the rate really in use.
    if (analysis.getSampleRate() != before)
        repaint();
}

void FFTComponent::setFftOrder (int order, int windowType)
{
    // A false result leaves the interval, the timer and the picture alone, so repeated calls with
    // nothing new cost no repaint.
    if (! analysis.setFftOrder (order, windowType))
        return;

    const auto n = analysis.getFftSize();
    // Longer transforms get slower ticks: 16 ms up to 2048 points, 41 ms at 4096 and 83 ms for
    // other sizes above 2048. A later setActive (true) sets 16 ms again.
    intervalMs = n <= 2048 ? 16 : n == 4096 ? 41
                                            : 83;
    updateTimer();
    repaint(); // other points: the tick repaints only after the next frame
}

void FFTComponent::setWindowType (int windowType)
{
    analysis.setWindowType (windowType);
}

void FFTComponent::setAveragingChoice (int index)
{
    // An index outside the table gives -1 and leaves the averaging time as it is.
    if (const auto t = averagingSeconds (index); t > 0.0f)
        analysis.setAveragingTime (t);
}

void FFTComponent::setAttackChoice (int index)
{
    if (const auto t = attackSeconds (index); t > 0.0f)
        analysis.setAttackTime (t);
}

void FFTComponent::setReleaseChoice (int index)
{
    if (const auto t = releaseSeconds (index); t > 0.0f)
        analysis.setReleaseTime (t);
}

void FFTComponent::updateTimer()
{
    // Runs exactly while the analyser is active and on screen.
    if (active && isShowing())
    {
        // Starting a running timer restarts its countdown, so frequent calls could keep putting
        // off the tick. One that already runs at the right interval is left alone.
        if (! isTimerRunning() || getTimerInterval() != intervalMs)
            startTimer (intervalMs);
    }
    else
    {
        stopTimer();
    }
}

void FFTComponent::showingChanged (bool showing)
{
    // While the view shows, the poll picks up choices that another thread has stored; when it is
    // hidden they wait in the atomics.
    MessageThreadPoll::keepWhile (
        settingsPoll, showing, [this]
        { applyPendingSettings(); },
        50);
    // Applies at once what was stored while hidden, before the timer can paint with the old times.
    if (showing)
        applyPendingSettings();
    updateTimer();
}

void FFTComponent::timerCallback()
{
    // Levels change only when a frame is analysed, a hop apart (at 48 kHz about every second
    // tick): the same levels paint the same picture, and whatever else changes it repaints.
    // Only the traces move, and they are clipped to the plot: the grid, labels and what lies
    // under them outside it stay as the last paint left them. A margin keeps the repaint's
    // edge off the plot's, where the framework's clipping would round edge pixels otherwise.
    if (analysis.getFramesAnalysed() != paintedFrames)
    {
        const auto m = getLayoutMetrics();
        repaint (juce::Rectangle<int> (m.plotLeft, m.plotTop, getWidth() - m.plotRight - m.plotLeft, getHeight() - m.plotTop - m.plotBottom)
                     .expanded (2)
                     .getIntersection (getLocalBounds()));
    }
}

void FFTComponent::buttonClicked (juce::Button*)
{
    // A channel switch changes the picture without a new frame, which the tick's frame check would
    // not notice.
    repaint();
}

void FFTComponent::parameterChanged (const juce::String& parameterId, float newValue)
{
    // May run on the audio thread: atomic stores only, unless this is the message thread.
    for (int i = 0; i < 3; ++i)
        if (parameterId == timeParameterIds[i])
        {
            // The value is stored before its bit is set with release order, so whoever sees the
            // bit through the acquiring exchange also sees this value or a newer one. Attack is
            // slot 1 and sets bit value 2. Two quick changes to 3 and then 5 may be applied once,
            // as 5.
            pendingChoice[(size_t) i].store ((int) newValue, std::memory_order_relaxed);
            pendingMask.fetch_or (1u << i, std::memory_order_release);
        }

    // On the message thread the change takes effect at once instead of waiting for the poll.
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
        applyPendingSettings();
}

void FFTComponent::applyPendingSettings()
{
    // The exchange takes and clears all bits in one step. A change that lands after it sets its
    // bit again and is handled by the next call, so none is lost.
    const auto mask = pendingMask.exchange (0, std::memory_order_acquire);
    if ((mask & 1u) != 0)
        setAveragingChoice (pendingChoice[0].load (std::memory_order_relaxed));
    if ((mask & 2u) != 0)
        setAttackChoice (pendingChoice[1].load (std::memory_order_relaxed));
    if ((mask & 4u) != 0)
        setReleaseChoice (pendingChoice[2].load (std::memory_order_relaxed));
}

void FFTComponent::applyRangeSelection()
{
    static const float floors[] = { -20.0f, -40.0f, -60.0f, -80.0f, -100.0f };
    const auto id = rangeBox.getSelectedId();
    // Id 3 gives -60 dB. Id 0, when nothing is selected, keeps the previous floor.
    if (id >= 1 && id <= 5)
        dbFloor = floors[id - 1];
    repaint();
}

void FFTComponent::localeChanged()
{
    for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
    {
        const auto text = parameters != nullptr ? pickLocalisedText (channelTexts[c], *parameters) : juce::String (englishTexts[c]);
        buttons[(size_t) c]->setToggleTexts (text, text);
    }
    title.setText (LocaleManager::getInstance().getText ("fft_spectrum_title"), juce::dontSendNotification);
    // A translated title may be wider or narrower, and resized decides whether it still fits.
    resized();
    repaint();
}

void FFTComponent::resized()
{
    const auto m = getLayoutMetrics();
    const auto w = getWidth();

    // A square centred on the plot's left edge: with plotLeft 40 and rowHeight 20 it spans x 30 to
    // 50. The next three buttons follow from its right side.
    rangeBox.setBounds (m.plotLeft - m.rowHeight / 2, m.topMargin, m.rowHeight, m.rowHeight);
    auto& stereoButton = *buttons[0];
    stereoButton.setBounds (rangeBox.getRight() + m.buttonGap, m.topMargin, m.wideButtonWidth, m.rowHeight);
    buttons[1]->setBounds (stereoButton.getRight() + m.buttonGap, m.topMargin, m.narrowButtonWidth, m.rowHeight);
    buttons[2]->setBounds (buttons[1]->getRight() + m.buttonGap, m.topMargin, m.narrowButtonWidth, m.rowHeight);
    // The last two buttons are placed from the right, so SIDES ends at the plot's right edge and
    // MID sits before it. The title gets what remains between the two groups.
    const auto sidesX = w - m.plotRight - m.wideButtonWidth;
    buttons[4]->setBounds (sidesX, m.topMargin, m.wideButtonWidth, m.rowHeight);
    buttons[3]->setBounds (sidesX - m.wideButtonWidth - m.buttonGap, m.topMargin, m.wideButtonWidth, m.rowHeight);

    const auto left = buttons[2]->getRight() + 12;
    // With left at 200 and MID at 300, 88 pixels are available. A title 71 wide needs 83 and
    // shows; one 80 wide needs 92 and is hidden rather than cut short.
    const auto available = juce::jmax (0, buttons[3]->getX() - left - 12);
    const juce::Font font (m.buttonFontHeight, juce::Font::bold);
    const auto needed = (int) std::ceil (font.getStringWidthFloat (title.getText())) + 12;
    if (available < needed)
    {
        title.setVisible (false);
        title.setBounds ({});
    }
    else
    {
        title.setVisible (true);
        // Setting the font only when it differs spares the label needless work on each layout.
        if (title.getFont() != font)
            title.setFont (font);
        title.setBounds (left, m.topMargin, available, m.rowHeight);
        // Raises the title above its siblings without taking the keyboard focus; it ignores the
        // mouse, so it blocks no clicks.
        title.toFront (false);
    }

    for (auto& b : buttons)
        b->setFontHeight (m.buttonFontHeight);
}
