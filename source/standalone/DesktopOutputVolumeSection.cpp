/*
 * Shows the system's output volume with the output device's name, and lets the user set that
 * volume with a slider. Dragging the slider writes to the system; in the other direction
 * refreshFromSystem() copies name, availability, volume and mute state into the controls. It runs
 * from a 500 ms timer, on device manager changes and when the "force_volume_slider" property
 * changes. The timer needs setActive (true) and then restartPollTimer() while the section is
 * showing, and it stops itself once either condition fails.
 */
#include "platform/DesktopOutputVolume.h"
#include "standalone/AudioSettingsDrawerPanel.h"
#include "standalone/CustomStandaloneFilterWindow.h"
#include "ui/foundation/widgets/WidgetColours.h"

using Section = AudioSettingsDrawerPanel::DesktopOutputVolumeSection;

// The parameters may be null; the slider is then not forced and no state listener is added.
Section::DesktopOutputVolumeSection (juce::AudioProcessorValueTreeState* p)
    : parameters (p)
{
    setName ("DesktopOutputVolumeSection");

    titleLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    deviceLabel.setFont (juce::Font (11.0f));
    deviceLabel.setJustificationType (juce::Justification::centredLeft);
    deviceLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (deviceLabel);

    unavailableLabel.setFont (juce::Font (11.0f));
    unavailableLabel.setJustificationType (juce::Justification::centredRight);
    unavailableLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (unavailableLabel);

    sliderLookAndFeel = std::make_unique<VolumeSliderLookAndFeel>();
    slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider->setName ("DesktopVolumeSlider");
    slider->setRange (0.0, 1.0, 0.01);
    slider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    slider->setLookAndFeel (sliderLookAndFeel.get());
    // The flag keeps values that came from the system from being written back to it.
    slider->onValueChange = [safe = juce::Component::SafePointer<Section> (this)]
    {
        if (auto* s = safe.getComponent(); s != nullptr && ! s->updatingFromSystem && s->slider != nullptr)
            setSystemOutputVolume ((float) s->slider->getValue());
    };
    addAndMakeVisible (*slider);

    // Listening starts only if the window and its holder exist by now; listenedManager records
    // what the destructor has to undo.
    if (auto* manager = findDeviceManager())
    {
        manager->addChangeListener (this);
        listenedManager = manager;
        const auto name = manager->getAudioDeviceSetup().outputDeviceName;
        setOutputDeviceName (name);
        deviceName = name;
    }

    forceSlider = parameters != nullptr && (bool) parameters->state.getProperty ("force_volume_slider", false);
    // The settings drawer may change it while this section is on screen.
    if (parameters != nullptr)
        parameters->state.addListener (this);
    endpoint = hasSystemOutputVolume();
    // Read before the first refresh, which compares against it to decide whether a mute change
    // needs a repaint.
    muted = isSystemOutputMuted();

    updateTexts();
    refreshFromSystem();
    updateDeviceLabel();
    refreshTheme();
}

Section::~DesktopOutputVolumeSection()
{
    stopTimer();
    if (parameters != nullptr)
        parameters->state.removeListener (this);
    // The manager belongs to the window's plugin holder, so the stored pointer is used only while
    // a window instance still exists.
    if (listenedManager != nullptr && CustomStandaloneFilterWindow::getInstance() != nullptr)
        listenedManager->removeChangeListener (this);
    slider->onValueChange = nullptr;
    // The look-and-feel must be detached before it is destroyed, since the slider holds a plain
    // pointer to it.
    slider->setLookAndFeel (nullptr);
    slider.reset();
    sliderLookAndFeel.reset();
}

void Section::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Comparing the tree as well leaves out a property of the same name on a child tree.
    if (parameters != nullptr && tree == parameters->state && property == juce::Identifier ("force_volume_slider"))
        followForceSetting();
}

// Called when parameters->state is assigned another tree, as replaceState does. No property change
// is reported then, so the setting is read again.
void Section::valueTreeRedirected (juce::ValueTree&)
{
    followForceSetting();
}

void Section::followForceSetting()
{
    // State changes can arrive on another thread, while the code below touches components. The
    // call is repeated on the message thread, and the safe pointer covers a section deleted in the
    // meantime. The property is read there, so several queued calls all see the latest value and
    // the repeats return early.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Section> (this)]
            {
                if (safe != nullptr)
                    safe->followForceSetting(); });
        return;
    }

    const bool forced = parameters != nullptr && (bool) parameters->state.getProperty ("force_volume_slider", false);
    if (forced == forceSlider)
        return;
    forceSlider = forced;
    refreshFromSystem();
}

juce::AudioDeviceManager* Section::findDeviceManager() const
{
    auto* window = CustomStandaloneFilterWindow::getInstance();
    if (window == nullptr || window->getPluginHolder() == nullptr)
        return nullptr;
    return &window->getPluginHolder()->deviceManager;
}

void Section::updateTexts()
{
    auto& locale = LocaleManager::getInstance();
    titleLabel.setText (locale.getText ("audio_settings_output_volume_title"), juce::dontSendNotification);
    unavailableLabel.setText (locale.getText ("audio_settings_output_volume_unavailable"), juce::dontSendNotification);

    // A real device name is left alone; the fallback text is fetched again so that it follows the
    // current language.
    if (deviceName.isEmpty() || nameIsFallback)
    {
        deviceName = locale.getText ("audio_settings_system_output_label");
        nameIsFallback = true;
        deviceLabel.setText (deviceName, juce::dontSendNotification);
    }
}

void Section::updateDeviceLabel()
{
    if (deviceName.isEmpty())
    {
        deviceName = LocaleManager::getInstance().getText ("audio_settings_system_output_label");
        nameIsFallback = true;
    }
    deviceLabel.setText (deviceName, juce::dontSendNotification);
}

void Section::refreshFromSystem()
{
    if (auto* manager = findDeviceManager())
    {
        const auto name = manager->getAudioDeviceSetup().outputDeviceName;
        setOutputDeviceName (name);
        // The fallback text counts as an empty name. Otherwise a device set-up without a name
        // would differ from the label on every poll. When "A" changes to an empty name, deviceName
        // is cleared and updateDeviceLabel() fills in the fallback.
        const auto shown = nameIsFallback ? juce::String() : deviceName;
        if (name != shown)
        {
            deviceName = name;
            nameIsFallback = name.isEmpty();
            if (nameIsFallback)
                deviceName = {};
            updateDeviceLabel();
        }
    }

    const bool found = hasSystemOutputVolume();
    endpoint = found;
    // An empty bar alone does not say why nothing can be set.
    unavailableLabel.setVisible (! found);
    if (slider == nullptr)
        return;
    // Forcing enables the slider even when no system volume was found; the unavailable label still
    // shows in that case.
    slider->setEnabled (found || forceSlider);

    if (found || forceSlider)
    {
        const auto volume = getSystemOutputVolume();
        // The tolerance is half the slider's 0.01 step, because the slider rounds. A system volume
        // of 0.503 is held as 0.50, and the difference of 0.003 must not trigger a new set on each
        // poll; 0.507 against 0.50 does, and becomes 0.51.
        if (std::abs (volume - (float) slider->getValue()) > 0.005f)
        {
            const juce::ScopedValueSetter<bool> fromSystem (updatingFromSystem, true);
            slider->setValue (volume, juce::dontSendNotification);
        }
        // setValue repaints the slider by itself, so the repaint below is for a changed mute
        // state, which alters the fill colour, or for a slider without a volume.
        const bool nowMuted = isSystemOutputMuted();
        if (nowMuted == muted)
            return;
        muted = nowMuted;
    }
    slider->repaint();
}

// Switching on just sets the flag; polling begins with the next restartPollTimer(). Switching off
// stops it at once.
void Section::setActive (bool shouldBeActive)
{
    active = shouldBeActive;
    if (! active)
        stopTimer();
}

void Section::restartPollTimer()
{
    stopTimer();
    if (slider != nullptr && active && isShowing())
        startTimer (500);
}

void Section::timerCallback()
{
    // A hidden section stops its own timer, so restartPollTimer() is needed after it is shown
    // again.
    if (active && isShowing())
        refreshFromSystem();
    else
        stopTimer();
}

void Section::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshFromSystem();
}

void Section::resized()
{
    const int W = getWidth(), H = getHeight();
    // Rows take their height from what is left, in order, so a low section shrinks the slider
    // first. At height 80, h is 64: title 20, device name 16, gap 6, and a slider 10 high at y 50.
    // At height 50, h is 34: the name gets 14, and gap and slider get 0.
    const int w = juce::jmax (0, W - 24), h = juce::jmax (0, H - 16);
    const int t = juce::jmin (h, 20);
    titleLabel.setBounds (12, 8, w, t);
    // Shares the title's row; the title is aligned left and this text right.
    unavailableLabel.setBounds (12, 8, w, t);
    const int d = juce::jmin (h - t, 16);
    deviceLabel.setBounds (12, 8 + t, w, d);
    const int g = juce::jmin (h - t - d, 6);
    if (slider != nullptr)
        slider->setBounds (12, 8 + t + d + g, w, juce::jmin (h - t - d - g, 10));
}

void Section::paint (juce::Graphics& g)
{
    const auto text = WidgetColours::text.get();
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (text.withAlpha ((juce::uint8) 0x0f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 12.0f);
    g.setColour (text.withAlpha ((juce::uint8) 0x14));
    // The half-pixel inset keeps the one-pixel outline inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 12.0f, 1.0f);
}

// Labels keep copies of the colours, so this must run again after a theme change; paint() fetches
// its colour anew.
void Section::refreshTheme()
{
    const auto text = WidgetColours::text.get();
    titleLabel.setColour (juce::Label::textColourId, text);
    deviceLabel.setColour (juce::Label::textColourId, text.withAlpha ((juce::uint8) 0xad));
    unavailableLabel.setColour (juce::Label::textColourId, text.withAlpha ((juce::uint8) 0xad));
    if (slider != nullptr)
        slider->repaint();
    repaint();
}

//==============================================================================
void Section::VolumeSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float,
    float, float, juce::Slider::SliderStyle, juce::Slider& s)
{
    const juce::Rectangle<float> track ((float) x, (float) y, (float) width, (float) height);
    const auto radius = (float) height / 2.0f;
    g.setColour (juce::Colour (0x4c999999));
    g.fillRoundedRectangle (track, radius);

    const auto range = s.getMaximum() - s.getMinimum();
    // The fill is worked out from the slider's value, not from the position passed in, and no
    // thumb is drawn. With the range 0 to 1, a value of 0.25 on a 200 pixel track fills 50 pixels.
    // An empty range gives 0 instead of a division by zero.
    const auto p = range > 0.0 ? juce::jlimit (0.0, 1.0, (s.getValue() - s.getMinimum()) / range) : 0.0;
    const auto filled = (float) width * (float) p;
    if (filled <= 0.0f)
        return;

    // The mute state is asked for at drawing time, so a change shows only after a repaint, which
    // refreshFromSystem() requests.
    if (isSystemOutputMuted())
        g.setColour (WidgetColours::text.get().withAlpha ((juce::uint8) 0x26));
    else
        g.setGradientFill (juce::ColourGradient (WidgetColours::primaryAccent.get().withAlpha ((juce::uint8) 0xd9), (float) x, (float) y,
            Theme::Colours::accentPrimaryBright.get().withAlpha ((juce::uint8) 0xbf), (float) x + filled, (float) (y + height), false));
    g.fillRoundedRectangle (track.withWidth (filled), radius);
}

juce::Slider::SliderLayout Section::VolumeSliderLookAndFeel::getSliderLayout (juce::Slider& s)
{
    juce::Slider::SliderLayout layout;
    // The track takes the full width with no margin for a thumb, so mouse positions match the
    // drawn fill.
    layout.sliderBounds = s.getLocalBounds();
    return layout;
}
