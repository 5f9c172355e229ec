/*
 * Lays out a title, a close button and a viewport, to which the stand-alone program adds an input
 * mute toggle and JUCE's device selector. The embedded flag decides whether the card shows its own
 * fill, border and background or leaves them to its host. Mute state runs both ways: a click goes
 * to StandaloneServices, and the listener call from there sets the toggle without notifying, so it
 * does not come back as a click. A theme change recolours the selector, while a language change
 * replaces it. The selector can be null even in the stand-alone program, so its users check first.
 */
#include "standalone/CompactAudioSettingsPanel.h"

#include "standalone/CustomStandaloneFilterWindow.h"
#include "standalone/DeviceSelectorTexts.h"
#include "ui/foundation/ViewportScrollBars.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

namespace
{
// Null parameters count as not stand-alone, so such a panel has neither selector nor mute toggle
// and its viewport stays empty.
bool isStandaloneProcessor (juce::AudioProcessorValueTreeState* parameters)
{
    return parameters != nullptr && runsAsStandalone (parameters->processor);
}

// The two inner stops sit at 8 % and 87 % of the way, so the start colour gives way quickly and
// the end colour appears only in the last stretch. The colours are read anew for each paint.
juce::ColourGradient borderGradient (float x1, float y1, float x2, float y2)
{
    juce::ColourGradient g (WidgetColours::glassBorderStart.get(), x1, y1, WidgetColours::glassBorderEnd.get(), x2, y2, false);
    g.addColour (0.08, WidgetColours::glassBorderNear.get());
    g.addColour (0.87, WidgetColours::glassBorderFar.get());
    return g;
}
} // namespace

CompactAudioSettingsPanel::CompactAudioSettingsPanel (juce::AudioProcessorValueTreeState* p)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , standalone (isStandaloneProcessor (p))
{
    setName ("CompactAudioSettingsPanel");
    LocaleManager::getInstance().addListener (this);

    if (parameters != nullptr)
    {
        background = std::make_unique<DynamicBackgroundContainer> (*parameters, true);
        background->setCornerStyle (true, 15.0f);
        addAndMakeVisible (*background);
        // The background must lie behind the title, buttons and viewport, which share this parent.
        background->toBack();
    }

    auto& locale = LocaleManager::getInstance();
    titleLabel.setText (locale.getText ("audio_settings_title"), juce::dontSendNotification);
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setName ("AudioSettingsTitle");
    addAndMakeVisible (titleLabel);

    closeButton.setName ("AudioSettingsClose");
    closeButton.setLookAndFeel (&closeButtonLookAndFeel);
    closeButton.onClick = [safe = juce::Component::SafePointer<CompactAudioSettingsPanel> (this)]
    {
        if (auto* panel = safe.getComponent(); panel != nullptr && panel->onClose)
            panel->onClose();
    };
    addAndMakeVisible (closeButton);

    if (standalone)
    {
        createDeviceSelector();

        muteToggle.setButtonText (locale.getText ("mute_audio_input"));
        muteToggle.setName ("MuteInputToggle");
        // The instance is remembered so that the destructor can tell whether the one it registered
        // with is still the current one. The click handler looks the instance up again instead,
        // and does nothing when there is none.
        muteSource = StandaloneServices::getInstance();
        if (muteSource != nullptr)
        {
            muteToggle.setToggleState (muteSource->isInputMuted(), juce::dontSendNotification);
            muteSource->addMuteInputListener (this);
        }
        muteToggle.onClick = [this]
        {
            if (auto* services = StandaloneServices::getInstance())
                services->setInputMuted (muteToggle.getToggleState());
        };
        addAndMakeVisible (muteToggle);
    }

    hideViewportScrollBars (viewport);
    addAndMakeVisible (viewport);

    applyEmbeddedStyle();
    refreshControlColours();
}

CompactAudioSettingsPanel::~CompactAudioSettingsPanel()
{
    LocaleManager::getInstance().removeListener (this);
    // The remembered pointer is used only while it still equals the current instance, because the
    // services object may have been replaced or destroyed before this panel.
    if (muteSource != nullptr && StandaloneServices::getInstance() == muteSource)
        muteSource->removeMuteInputListener (this);

    // JUCE expects a look-and-feel to be out of use when it is destroyed, so the button and the
    // selector tree let go of the panel's own ones here.
    closeButton.setLookAndFeel (nullptr);
    // The viewport was given the selector without ownership; it is detached first, then the
    // unique_ptr deletes it.
    viewport.setViewedComponent (nullptr, false);
    if (deviceSelector != nullptr)
        applyLookAndFeelToTree (deviceSelector.get(), nullptr);
    deviceSelector.reset();
    background.reset();
}

// Leaves deviceSelector null and the viewport empty when there is no window or plugin holder,
// since the selector needs the holder's device manager.
void CompactAudioSettingsPanel::createDeviceSelector()
{
    auto* window = CustomStandaloneFilterWindow::getInstance();
    if (window == nullptr || window->getPluginHolder() == nullptr)
        return;

    // Has to run before the selector is constructed, because that is when the labels get their
    // words.
    DeviceSelectorTexts::installForCurrentLanguage();
    // Allows 0 to 2 input and 0 to 2 output channels, with no MIDI inputs or output, channels
    // listed singly rather than as stereo pairs, and the advanced options not hidden behind a
    // button.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (window->getPluginHolder()->deviceManager,
        0, 2, 0, 2, false, false, false, false);
    deviceSelector->setName ("AudioDeviceSelector");
    deviceSelector->setSize (280, 320);
    applyLookAndFeelToTree (deviceSelector.get(), &panelLookAndFeel);
    applyDeviceSelectorColours (deviceSelector.get());
    viewport.setViewedComponent (deviceSelector.get(), false);
}

void CompactAudioSettingsPanel::setEmbedded (bool shouldBeEmbedded)
{
    // An unchanged value returns early, which saves a new layout and repaint. The constructor
    // therefore calls applyEmbeddedStyle itself to bring the base class in line with the initial
    // flag.
    if (embedded == shouldBeEmbedded)
        return;

    embedded = shouldBeEmbedded;
    applyEmbeddedStyle();
    if (background != nullptr)
        background->setVisible (! embedded);
    resized();
    repaint();
}

void CompactAudioSettingsPanel::applyEmbeddedStyle()
{
    setOutlineOnly (embedded);
    setBorderThickness (embedded ? 0.0f : 1.4f);
    setLayerEffectEnabled (! embedded);
    repaint();
}

void CompactAudioSettingsPanel::refreshControlColours()
{
    titleLabel.setColour (juce::Label::textColourId, WidgetColours::text.get());
    muteToggle.setColour (juce::ToggleButton::textColourId, WidgetColours::text.get());
    muteToggle.setColour (juce::ToggleButton::tickColourId, WidgetColours::primaryAccent.get());
    hideViewportScrollBars (viewport);
}

void CompactAudioSettingsPanel::refreshTheme()
{
    refreshControlColours();
    panelLookAndFeel.applyThemeColours();
    if (deviceSelector != nullptr)
    {
        // The look-and-feel goes on before the colours, in the same order as in
        // createDeviceSelector.
        applyLookAndFeelToTree (deviceSelector.get(), &panelLookAndFeel);
        applyDeviceSelectorColours (deviceSelector.get());
    }
    repaint();
}

void CompactAudioSettingsPanel::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CompactAudioSettingsPanel> (this)]
            {
                // A posted language change is dropped when the panel has been deleted or has no
                // parent by the time it runs; a direct call on the message thread has no such
                // condition.
                if (auto* panel = safe.getComponent(); panel != nullptr && panel->getParentComponent() != nullptr)
                    panel->localeChanged(); });
        return;
    }

    auto& locale = LocaleManager::getInstance();
    titleLabel.setText (locale.getText ("audio_settings_title"), juce::dontSendNotification);
    if (standalone)
        muteToggle.setButtonText (locale.getText ("mute_audio_input"));

    // The selector words its labels once, when it is built: a new one speaks the new language.
    if (deviceSelector != nullptr)
    {
        // The old selector is detached and stripped of its look before it is deleted. The new one
        // starts at a fixed 280 px width, so resized must follow to fit it to the panel.
        viewport.setViewedComponent (nullptr, false);
        applyLookAndFeelToTree (deviceSelector.get(), nullptr);
        deviceSelector.reset();
        createDeviceSelector();
        resized();
    }
    repaint();
}

void CompactAudioSettingsPanel::muteInputStateChanged (bool muted)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CompactAudioSettingsPanel> (this), muted]
            {
                if (auto* panel = safe.getComponent())
                    panel->muteInputStateChanged (muted); });
        return;
    }
    muteToggle.setToggleState (muted, juce::dontSendNotification);
}

void CompactAudioSettingsPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    if (background != nullptr)
    {
        background->setVisible (! embedded);
        background->setBounds (0, 0, W, H);
    }

    // Each min takes its share from what is left, so small panels shrink parts to 0 instead of
    // giving negative heights. At 324 x 424: c 300, b 30, d 400, t 38, g1 12, y 62 and r 350. With
    // the toggle, m is 30 and g2 is 8, so the viewport starts at y 100 with height 312 and ends 12
    // px above the bottom. At height 60 the title takes all 36 px and r is 0.
    const int c = juce::jmax (0, W - 24);
    const int b = juce::jmin (c, 30);
    const int d = juce::jmax (0, H - 24);
    const int t = juce::jmin (d, 38);

    closeButton.setBounds (c - b + 14, 14, juce::jmax (0, b - 4), juce::jmax (0, t - 4));
    titleLabel.setBounds (12, 12, c - b, t);

    const int g1 = juce::jmin (d - t, 12);
    const int y = t + g1 + 12;
    const int r = d - t - g1;

    if (! standalone)
    {
        viewport.setBounds (12, y, c, r);
        return;
    }

    const int m = juce::jmin (r, 30);
    muteToggle.setBounds (12, y, c, m);
    const int g2 = juce::jmin (r - m, 8);
    viewport.setBounds (12, y + m + g2, c, r - m - g2);

    // The selector is kept 16 px narrower than the viewport, 284 in the example above, with a
    // fixed height that the viewport scrolls when it is shorter.
    if (deviceSelector != nullptr)
        deviceSelector->setSize (juce::jmax (0, c - 16), 320);
}

void CompactAudioSettingsPanel::paint (juce::Graphics& g)
{
    if (embedded)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::ColourGradient fill (WidgetColours::cardFillStart.get(), 0.0f, 0.0f, WidgetColours::cardFillEnd.get(), w, h, false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 15.0f);
}

void CompactAudioSettingsPanel::paintOverChildren (juce::Graphics& g)
{
    // Children, the background among them, are painted after paint and before this, so drawing the
    // border here keeps it on top.
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (! embedded)
    {
        g.setGradientFill (borderGradient (0.0f, 0.0f, w, h));
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, 15.0f, 1.4f);
    }

    // This 1 px header line is drawn in embedded mode too. It sits at y 50, where the title row
    // ends at full height (12 + 38).
    g.setGradientFill (juce::ColourGradient (WidgetColours::glassBorderStart.get(), 0.0f, 50.0f, WidgetColours::glassBorderEnd.get(), w, 50.0f, false));
    g.fillRect (0.0f, 50.0f, w, 1.0f);
}
