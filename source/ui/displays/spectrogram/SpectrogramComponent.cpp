/*
 * Turns stereo pairs into rows of levels for the channel picked by the buttons, and holds the view
 * state that the drawing code projects into slices. Pairs come in through pullSamples or pullFrom
 * to pushSample, which adds a row to the history when the analysis completes a frame; the timer
 * then repaints the slice area if the history has moved on. Parameter changes are parked in
 * atomics with a bit mask, and applyPending hands them to the setters on the message thread. The
 * timer depends on both the active flag and visibility, so code that changes either ends in
 * updateTimer.
 */
#include "ui/displays/spectrogram/SpectrogramComponent.h"

#include "core/MessageThreadPoll.h"
#include "ui/displays/spectrogram/SpectrogramSettings.h"
#include "ui/displays/spectrum/SpectrumColours.h"
#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/ShowingWatcher.h"

#include <cmath>

namespace
{
// Indexed by channel number, like channelTexts and the buttons array, so all three must keep the
// order stereo, left, right, mid, sides.
const char* const localeKeys[] = { "fft_stereo", "fft_left", "fft_right", "fft_mid", "fft_sides" };

// One row per channel. localeChanged picks from these once a parameter tree is attached; before
// that the texts come from LocaleManager through localeKeys.
LocalisedTextTable channelTexts[] = {
    { "STEREO", "СТЕРЕО", "ステレオ", "ESTÉREO", "STEREO", "ESTÉREO", "STÉRÉO" },
    { "L", "Л", "左", "E", "L", "I", "G" },
    { "R", "П", "右", "D", "R", "D", "D" },
    { "MID", "СРЕДН", "ミッド", "MEIO", "MITTE", "MEDIO", "MID" },
    { "SIDES", "СТОРОН", "サイド", "LADOS", "SEITEN", "LADOS", "CÔTÉS" },
};

// In the order their fallbacks are applied; yaw to depth are applied together.
const char* const settingIds[] = { "spectrogram_history", "spectrogram_slices", "spectrogram_fade", "spectrogram_intensity",
    "spectrogram_projection", "spectrogram_placement", "spectrogram_yaw", "spectrogram_pitch", "spectrogram_roll",
    "spectrogram_depth", "spectrogram_perspective", "spectrogram_averaging", "spectrogram_release" };

// Positions in settingIds, and also the slots of pendingValue and the bits of pendingMask. A new
// entry must take the same place in both lists, and numSettings in the header must grow with them.
// For example, yawSetting is 6, so "spectrogram_yaw" uses slot 6 and mask bit 64.
enum Setting
{
    historySetting,
    slicesSetting,
    fadeSetting,
    intensitySetting,
    projectionSetting,
    placementSetting,
    yawSetting,
    pitchSetting,
    rollSetting,
    depthSetting,
    perspectiveSetting,
    averagingSetting,
    releaseSetting
};

// Rounds a parameter's float to an option index, so 2.9998 gives 3 where a plain cast would give
// 2. A tie goes to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives
// 4.
int indexOf (float value)
{
    return (int) std::nearbyint (value); // ties to even
}

// Asks for the message manager without creating one. If none exists, the thread that constructs
// the component stands in for the message thread, and parameterChanged compares against that id
// from then on.
juce::Thread::ThreadID messageThreadOf()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr ? mm->getCurrentMessageThread() : juce::Thread::getCurrentThreadId();
}
} // namespace

SpectrogramComponent::SpectrogramComponent()
    : messageThreadId (messageThreadOf())
{
    // The order is set first because the history below is cleared to the analysis's point count.
    analysis.setFftOrder (SpectrumAnalysis::minOrder, 2);
    analysis.setAveragingTime (averagingTime);
    analysis.setAttackTime (0.01f);
    analysis.setReleaseTime (releaseTime);
    analysis.clear();
    history.clear (analysis.getPointCount(), view.minDb);

    title.setText (LocaleManager::getInstance().getText ("spectrogram_title"), juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);
    title.setFont (juce::Font (12.0f, juce::Font::bold));
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
        setupChannelButton (c);

    // Selected without a notification: a late asynchronous -100 would undo a stored floor.
    floorMenu.addItemList ({ "-20 dB", "-40 dB", "-60 dB", "-80 dB", "-100 dB" }, 1);
    floorMenu.setSelectedId (5, juce::dontSendNotification);
    floorMenu.setJustificationType (juce::Justification::centred);
    floorMenu.setLookAndFeel (&floorLookAndFeel);
    floorMenu.onChange = [this]
    { onFloorMenuChanged(); };
    addAndMakeVisible (floorMenu);

    // The slider is a value holder that is never seen or clicked: alpha 0 and no mouse
    // interception let mouse events over it reach this component, whose wheel handler moves it.
    // Its onValueChange passes the value on to the grid warp.
    warpSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    warpSlider.setRange (-1.0, 1.0, 0.01);
    warpSlider.setValue (0.0, juce::dontSendNotification);
    warpSlider.setAlpha (0.0f);
    warpSlider.setInterceptsMouseClicks (false, false);
    warpSlider.onValueChange = [this]
    { setGridWarp ((float) warpSlider.getValue()); };
    addAndMakeVisible (warpSlider);

    // Matches the initial channel of 0; later selections go through setChannel, which keeps the
    // two in step.
    buttons[0]->setSelected (true);
    applyThemeColours();

    LocaleManager::getInstance().addListener (this);
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing)
        { showingChanged (showing); });
    // Comes last because a size change calls resized, which dereferences all five buttons and lays
    // out the title, menu and slider.
    setSize (340, 250);
}

SpectrogramComponent::~SpectrogramComponent()
{
    // The timer, the parameter tree and the locale manager could all call back into this object,
    // so they are disconnected before the members they would touch are destroyed.
    stopTimer();
    detachParameters();
    LocaleManager::getInstance().removeListener (this);
    showingWatcher.reset();
    settingsPoll.reset();
    for (auto& b : buttons)
        b->removeListener (this);
    // The menu refers to a look-and-feel that is a member here, so the link is cut while both
    // still exist.
    floorMenu.setLookAndFeel (nullptr);
}

void SpectrogramComponent::setupChannelButton (int c)
{
    auto& b = buttons[(size_t) c];
    const auto text = LocaleManager::getInstance().getText (localeKeys[c]);
    b = std::make_unique<HorizontalButton> (text);
    addAndMakeVisible (*b);
    // Both toggle states get the same text; only the colours set in applyThemeColours tell a
    // selected channel from the others.
    b->setToggleTexts (text, text);
    b->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    b->setFontHeight (12.0f);
    b->addListener (this);
}

void SpectrogramComponent::applyThemeColours()
{
    for (auto& b : buttons)
    {
        b->setColour (juce::ComboBox::outlineColourId, DisplayColours::textPrimary);
        b->setColour (juce::TextButton::textColourOffId, DisplayColours::textPrimary);
        b->setColour (juce::TextButton::textColourOnId, SpectrumColours::buttonTextOn);
        b->refreshTheme();
    }
    title.setColour (juce::Label::textColourId, DisplayColours::textPrimary);
    // Background and text are fully transparent, so the closed menu shows its arrow but not the
    // chosen floor.
    floorMenu.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    floorMenu.setColour (juce::ComboBox::textColourId, juce::Colour (0x00000000));
    floorMenu.setColour (juce::ComboBox::arrowColourId, DisplayColours::textPrimary);
}

void SpectrogramComponent::refreshTheme()
{
    // The slices are kept in a cached pixel layer, which has to be dropped before the repaint or
    // the old picture could be reused after a theme change.
    art.invalidate();
    applyThemeColours();
    repaint();
}

//==============================================================================
void SpectrogramComponent::attachParameters (juce::AudioProcessorValueTreeState& tree)
{
    // Leaves any earlier tree first, so that no listener stays behind on it. The new tree is held
    // by raw pointer and must outlive this component or be detached before it goes.
    detachParameters();
    parameters = &tree;
    for (auto* id : settingIds)
        if (tree.getParameter (id) != nullptr)
            tree.addParameterListener (id, this);

    // Listeners are already in place when the values are read, so a change that arrives from
    // another thread meanwhile is parked and applied later instead of being lost. getValue is
    // normalised to 0..1; convertFrom0to1 turns it into the real range that applySetting expects.
    // An id the tree does not have keeps its current setting.
    for (int i = 0; i < numSettings; ++i)
        if (auto* p = tree.getParameter (settingIds[i]))
            applySetting (i, p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue())));

    // The plot factors start at 0.9 and go to full size once parameters are attached.
    plotWidthFactor = plotHeightFactor = 1.0f;
    // The button texts now come from the attached tree instead of LocaleManager, so they are set
    // again and laid out.
    localeChanged();
    repaint();
}

void SpectrogramComponent::detachParameters()
{
    if (parameters == nullptr)
        return;
    for (auto* id : settingIds)
        parameters->removeParameterListener (id, this);
    parameters = nullptr;
}

void SpectrogramComponent::parameterChanged (const juce::String& parameterId, float newValue)
{
    // May run on the audio thread: atomic stores only, unless this is the message thread.
    for (int i = 0; i < numSettings; ++i)
        if (parameterId == settingIds[i])
        {
            // The value is stored before its bit is set with release order. applyPending takes the
            // mask with acquire order, so a bit it sees guarantees that the value written before
            // it is visible too.
            pendingValue[(size_t) i].store (newValue, std::memory_order_relaxed);
            pendingMask.fetch_or (1u << i, std::memory_order_release);
        }

    // On the message thread the change takes effect before this returns, along with anything other
    // threads have parked so far.
    if (juce::Thread::getCurrentThreadId() == messageThreadId)
        applyPending();
}

void SpectrogramComponent::applyPending()
{
    // Taking and clearing the mask is one atomic step, so a change that arrives during the loop
    // sets its bit again and is handled by the next call. Several changes to one setting between
    // two calls collapse into the latest value.
    const auto mask = pendingMask.exchange (0, std::memory_order_acquire);
    for (int i = 0; i < numSettings; ++i)
        if ((mask & (1u << i)) != 0)
            applySetting (i, pendingValue[(size_t) i].load (std::memory_order_relaxed));
}

void SpectrogramComponent::applySetting (int index, float value)
{
    switch (index)
    {
        // The option index becomes a row count limited by the history's capacity, which
        // setVisibleRows enforces again.
        case historySetting:
            setVisibleRows (SpectrogramSettings::visibleRowsFor (indexOf (value), history.getCapacity()));
            break;
        case slicesSetting:
            setSlices (SpectrogramSettings::slicesFor (indexOf (value)));
            break;
        case fadeSetting:
            setFade (SpectrogramSettings::fadeFor (indexOf (value)));
            break;
        case intensitySetting:
            setIntensity (SpectrogramSettings::intensityFor (indexOf (value)));
            break;
        case projectionSetting:
            setProjection3D (value >= 0.5f);
            break;
        case placementSetting:
            setPlacement (indexOf (value));
            break;
        case yawSetting:
            // Each angle has its own parameter but they share one setter, so the other three are
            // passed back as they stand.
            setViewAngles (value, view.pitch, view.roll, view.depth);
            break;
        case pitchSetting:
            setViewAngles (view.yaw, value, view.roll, view.depth);
            break;
        case rollSetting:
            setViewAngles (view.yaw, view.pitch, value, view.depth);
            break;
        case depthSetting:
            setViewAngles (view.yaw, view.pitch, view.roll, value);
            break;
        case perspectiveSetting:
            setPerspective (value);
            break;
        case averagingSetting:
            setAveraging ((int) value);
            break;
        case releaseSetting:
            setRelease ((int) value);
            break;
        default:
            break;
    }
}

//==============================================================================
void SpectrogramComponent::setActive (bool shouldBeActive)
{
    if (shouldBeActive != active)
    {
        active = shouldBeActive;
        analysis.clear();
        history.clear (analysis.getPointCount(), view.minDb);
        repaint();
    }
    // Hosts call this on every tick. An active view whose timer runs needs nothing: asking
    // whether it shows costs a round trip to the window system, and the showing watcher
    // reports every change (a minimised window's included).
    if (! (active && isTimerRunning()))
        updateTimer();
}

void SpectrogramComponent::pushSample (float left, float right) noexcept
{
    if (! active)
        return;

    // A pair rarely completes a frame, so the frame count before and after tells whether there is
    // a new row. The row is taken from the channel selected at that moment; switching channels
    // affects later rows and leaves the stored ones as they are.
    const auto framesBefore = analysis.getFramesAnalysed();
    analysis.pushSample (left, right);
    if (analysis.getFramesAnalysed() != framesBefore)
        history.push (analysis.getLevels (juce::jlimit (0, 4, channel)), analysis.getPointCount(), analysis.getPointCount(),
            view.minDb, view.maxDb);
}

int SpectrogramComponent::pullFrom (int ready, const std::function<bool (float&, float&)>& read)
{
    // Bounds the work of one call: with 10000 pairs ready, 8192 are taken and 1808 stay for the
    // next. The count is checked before read is called, so no pair is fetched and then dropped at
    // the limit. While the view is inactive pairs are still read and counted, but pushSample
    // discards them.
    const auto n = juce::jmin (ready, maxPairsPerPull);
    int taken = 0;
    float left = 0.0f, right = 0.0f;
    // A failed read ends this pull; the rest stays for the next.
    while (taken < n && read (left, right))
    {
        pushSample (left, right);
        ++taken;
    }
    return taken;
}

int SpectrogramComponent::pullSamples (StereoPairFifo& feed, int reader, RingReadCursor& cursor)
{
    const auto lapsBefore = cursor.getLapCount();
    const auto ready = cursor.prepare (feed, reader, StereoPairFifo::capacity / 2);
    // A higher lap count means that pairs were skipped. The half-filled frame would join samples
    // that were not adjacent in time, so it is started again.
    if (cursor.getLapCount() != lapsBefore)
        analysis.restartFrame();

    const auto taken = pullFrom (ready, [&feed, reader] (float& l, float& r)
        {
            StereoPair pair;
            if (! feed.read (reader, &pair, 1))
                return false;
            l = pair.left;
            r = pair.right;
            return true; });
    if (taken > 0)
        cursor.noteRead (feed, reader);
    return taken;
}

void SpectrogramComponent::setFftOrder (int order, int windowType)
{
    order = juce::jlimit (SpectrumAnalysis::minOrder, SpectrumAnalysis::minOrder + 1, order);
    // False means that the order did not change, and then the rows stay. After a real change the
    // point count may differ, so the old rows are cleared to the new width.
    if (! analysis.setFftOrder (order, windowType))
        return;
    history.clear (analysis.getPointCount(), view.minDb);
    updateTimer();
}

//==============================================================================
void SpectrogramComponent::setViewAngles (float yaw, float pitch, float roll, float depth)
{
    // A host may automate a float parameter with a value that is no number; it would pass the
    // clamps and leave nothing drawable, so such a value keeps the current one.
    const auto take = [] (float& field, float value, float low, float high)
    {
        if (! std::isnan (value))
            field = juce::jlimit (low, high, value);
    };
    // Values are clamped, not wrapped: a yaw of 200 becomes 180 and a roll of -10 becomes 0.
    take (view.yaw, yaw, -180.0f, 180.0f);
    take (view.pitch, pitch, -180.0f, 180.0f);
    take (view.roll, roll, 0.0f, 360.0f);
    take (view.depth, depth, 0.0f, 540.0f);
    repaint();
}

void SpectrogramComponent::setPerspective (float p)
{
    if (! std::isnan (p))
        view.perspective = juce::jlimit (0.5f, 2.5f, p);
    repaint();
}

void SpectrogramComponent::setGridWarp (float warp)
{
    warp = juce::jlimit (-1.0f, 1.0f, warp);
    // Only a real change repaints, so slider notifications that repeat the current value cost
    // nothing.
    if (warp == view.gridWarp)
        return;
    view.gridWarp = warp;
    repaint();
}

void SpectrogramComponent::setSlices (int n)
{
    slices = juce::jlimit (40, 360, n);
    repaint();
}

void SpectrogramComponent::setFade (float f)
{
    fade = juce::jlimit (0.05f, 1.0f, f);
    repaint();
}

void SpectrogramComponent::setIntensity (float i)
{
    intensity = juce::jlimit (0.0f, 1.0f, i);
    repaint();
}

void SpectrogramComponent::setLevelRange (float floorDb, float maxDb)
{
    view.maxDb = maxDb;
    // Keeps at least 1 dB between floor and top, so the range cannot be empty or reversed: a floor
    // of 5 with a top of 0 gives -1.
    view.minDb = juce::jmin (maxDb - 1.0f, floorDb);
    repaint();
}

void SpectrogramComponent::setProjection3D (bool trueThreeD)
{
    view.projection3D = trueThreeD;
    repaint();
}

void SpectrogramComponent::setPlacement (int p)
{
    // Clamps to 0..3: -1 gives 0, 2 stays 2 and 7 gives 3.
    view.placement = p < 1 ? 0 : p > 2 ? 3
                                       : p;
    repaint();
}

void SpectrogramComponent::setVisibleRows (int rows)
{
    visibleRows = juce::jlimit (8, history.getCapacity(), rows);
    repaint();
}

void SpectrogramComponent::setAveraging (int index)
{
    // A time that is not above 0 marks an index without an option, and the current averaging
    // stays. setRelease works the same way.
    if (const auto t = SpectrogramSettings::averagingSecondsFor (index); t > 0.0f)
    {
        averagingTime = t;
        analysis.setAveragingTime (t);
    }
}

void SpectrogramComponent::setRelease (int index)
{
    if (const auto t = SpectrogramSettings::releaseSecondsFor (index); t > 0.0f)
    {
        releaseTime = t;
        analysis.setReleaseTime (t);
    }
}

void SpectrogramComponent::setChannel (int c)
{
    channel = juce::jlimit (0, SpectrumAnalysis::numChannels - 1, c);
    // Exactly one button ends up selected, whether the channel came from a click or from a call.
    for (int i = 0; i < SpectrumAnalysis::numChannels; ++i)
        buttons[(size_t) i]->setSelected (i == channel);
    repaint();
}

//==============================================================================
void SpectrogramComponent::updateTimer()
{
    // Runs exactly while the spectrogram is active and on screen.
    if (active && isShowing())
    {
        // Starting a running timer would restart its countdown, and frequent calls could then keep
        // putting off the next tick.
        if (! isTimerRunning())
            startTimer (repaintIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void SpectrogramComponent::showingChanged (bool showing)
{
    MessageThreadPoll::keepWhile (
        settingsPoll, showing, [this]
        { applyPending(); },
        50);
    // Changes parked while the view was hidden are applied at once when it appears, without
    // waiting for the poll.
    if (showing)
        applyPending();
    updateTimer();
}

void SpectrogramComponent::timerCallback()
{
    // Rows come a hop apart, often less than once a tick: the same rows paint the same
    // picture, and everything else that changes it repaints when it changes.
    // Only the slices move, and they are drawn within their area: the frame, axes, labels and
    // what lies under them stay as the last paint left them.
    if (history.getVersion() != paintedHistoryVersion)
        repaint (intersectWithBounds (sliceArea()));
}

void SpectrogramComponent::buttonClicked (juce::Button* b)
{
    for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
        if (b == buttons[(size_t) c].get())
            setChannel (c);
    repaint();
}

void SpectrogramComponent::onFloorMenuChanged()
{
    static const float floors[] = { -20.0f, -40.0f, -60.0f, -80.0f, -100.0f };
    // Ids start at 1, so id 3 picks floors[2], -60 dB. An id of 0 means nothing is selected and
    // leaves the range alone.
    const auto id = floorMenu.getSelectedId();
    if (id >= 1 && id <= 5)
        setLevelRange (floors[id - 1], 0.0f);
    repaint();
}

//==============================================================================
void SpectrogramComponent::localeChanged()
{
    for (int c = 0; c < SpectrumAnalysis::numChannels; ++c)
    {
        const auto text = parameters != nullptr ? pickLocalisedText (channelTexts[c], *parameters)
                                                : LocaleManager::getInstance().getText (localeKeys[c]);
        buttons[(size_t) c]->setToggleTexts (text, text);
    }
    title.setText (LocaleManager::getInstance().getText ("spectrogram_title"), juce::dontSendNotification);
    // A translated title may need more or less room, and resized decides whether it fits.
    resized();
    repaint();
}

void SpectrogramComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    view.componentWidth = w;
    view.componentHeight = h;
    const auto s = view.getUiScale();
    const auto rnd = [] (float v)
    { return (int) std::nearbyint (v); };

    // The row height follows the UI scale within 18 to 30 pixels, and d is the height actually
    // used relative to 22. Button widths, gap and font follow d, so they stay in proportion when
    // the height hits a limit. At scale 1 the height is 22, the wide and narrow buttons are 44 and
    // 22, the gap is 5 and the font 12.
    const auto rh = juce::jlimit (18, 30, rnd (22.0f * s));
    const auto d = (float) rh / 22.0f;
    const auto wide = rnd (44.0f * d), narrow = rnd (22.0f * d);
    const auto gap = juce::jmax (rnd (5.0f * d), 4);
    const auto fh = juce::jlimit (10.0f, 14.0f, 12.0f * d);

    floorMenu.setBounds (rnd (65.0f * s) - rnd (35.0f * s), 3, wide / 2, rh);
    const auto x0 = rnd (65.0f * s) - rnd (15.0f * s) + 2;
    buttons[0]->setBounds (x0, 3, wide, rh);
    buttons[1]->setBounds (x0 + wide + gap, 3, narrow, rh);
    buttons[2]->setBounds (x0 + wide + narrow + 2 * gap, 3, narrow, rh);

    // Room on the right for the container's gear button.
    const auto m = juce::jlimit (24, 30, rnd (30.0f * s));
    const auto e = juce::jlimit (4, 8, rnd (5.0f * s));
    // The right-hand group is placed from the right edge inwards. At scale 1 and width 340, xr is
    // 340 - 10 - 5 - 30 - 5 = 290, so the sides button spans 246 to 290 and the mid button 197 to
    // 241.
    const auto xr = w - rnd (10.0f * s) - e - m - gap;
    buttons[4]->setBounds (xr - wide, 3, wide, rh);
    buttons[3]->setBounds (xr - 2 * wide - gap, 3, wide, rh);

    const auto xl = buttons[2]->getRight() + 12;
    // The title gets what is left between the two groups, with 12 pixels clear on each side. In
    // the same example the right button ends at 150, so xl is 162 and room is 197 - 162 - 12 = 23.
    // If the text plus 12 pixels does not fit, the title is hidden instead of shortened.
    const auto room = juce::jmax (buttons[3]->getX() - xl - 12, 0);
    const juce::Font font (fh, juce::Font::bold);
    if ((int) std::ceil (font.getStringWidthFloat (title.getText())) + 12 <= room)
    {
        title.setFont (font);
        title.setVisible (true);
        title.setBounds (xl, 3, room, rh);
    }
    else
    {
        title.setVisible (false);
        title.setBounds ({});
    }

    warpSlider.setBounds (93, h - 25, 100, 20);
    for (auto& b : buttons)
        b->setFontHeight (fh);
}

void SpectrogramComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto h = getHeight();
    // The same 100 by 20 strip that resized gives the warp slider, tested by hand because the
    // slider lets the mouse through. At height 250 it covers x 93 to 192 and y 225 to 244.
    const auto hover = e.x >= 93 && e.x <= 192 && e.y >= h - 25 && e.y < h - 5;
    setMouseCursor (hover ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    if (hover != warpHover)
    {
        warpHover = hover;
        repaint();
    }
}

void SpectrogramComponent::mouseExit (const juce::MouseEvent&)
{
    if (warpHover)
    {
        warpHover = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void SpectrogramComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto h = getHeight();
    // Synchronous notification runs setGridWarp before this returns. The delta is subtracted and
    // scaled by a quarter: from 0, a deltaY of 0.4 moves the warp to -0.1. Outside the strip the
    // base class handles the wheel, which passes it to the parent component.
    if (e.x > 92 && e.x < 193 && e.y >= h - 25 && e.y < h - 5)
        warpSlider.setValue (juce::jlimit (-1.0, 1.0, warpSlider.getValue() - 0.25 * wheel.deltaY), juce::sendNotificationSync);
    else
        Component::mouseWheelMove (e, wheel);
}
