/*
 * Stacks an optional system volume section above the embedded device card and passes theme and
 * language changes on to both; showing and hiding concern the volume section alone. That section
 * exists only when the processor runs stand-alone, so its users check for null, while the card
 * exists from constructor to destructor. prepareToShow, prepareToHide and localeChanged repost
 * themselves to the message thread through a SafePointer, and a posted call does nothing once the
 * drawer is gone.
 */
#include "standalone/AudioSettingsDrawerPanel.h"

AudioSettingsDrawerPanel::AudioSettingsDrawerPanel (juce::AudioProcessorValueTreeState& p)
    : parameters (p)
{
    setName ("AudioSettingsDrawerPanel");
    LocaleManager::getInstance().addListener (this);

    if (runsAsStandalone (parameters.processor))
    {
        volumeSection = std::make_unique<DesktopOutputVolumeSection> (&parameters);
        addAndMakeVisible (*volumeSection);
    }

    compactPanel = std::make_unique<CompactAudioSettingsPanel> (&parameters);
    compactPanel->setEmbedded (true);
    compactPanel->onClose = [safe = juce::Component::SafePointer<AudioSettingsDrawerPanel> (this)]
    {
        if (auto* drawer = safe.getComponent(); drawer != nullptr && drawer->onCloseRequested)
            drawer->onCloseRequested();
    };
    addAndMakeVisible (*compactPanel);

    localeChanged();
    refreshTheme();
}

AudioSettingsDrawerPanel::~AudioSettingsDrawerPanel()
{
    // Unregistering comes first so that no language change arrives while the children are being
    // deleted: localeChanged uses compactPanel without a null check.
    LocaleManager::getInstance().removeListener (this);
    compactPanel->onClose = nullptr;
    volumeSection.reset();
    compactPanel.reset();
}

void AudioSettingsDrawerPanel::prepareToShow()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AudioSettingsDrawerPanel> (this)]
            {
                if (auto* d = safe.getComponent())
                    d->prepareToShow(); });
        return;
    }

    // Set only past the thread check, so after a call from another thread isPreparedToShow keeps
    // its old value until the posted call runs.
    preparedToShow = true;
    if (volumeSection != nullptr)
    {
        volumeSection->setActive (true);
        volumeSection->refreshFromSystem();
        volumeSection->restartPollTimer();
    }
}

void AudioSettingsDrawerPanel::prepareToHide()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AudioSettingsDrawerPanel> (this)]
            {
                if (auto* d = safe.getComponent())
                    d->prepareToHide(); });
        return;
    }

    preparedToShow = false;
    if (volumeSection != nullptr)
        volumeSection->setActive (false);
}

void AudioSettingsDrawerPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    if (volumeSection == nullptr)
    {
        compactPanel->setBounds (0, 0, W, H);
        return;
    }

    // A height of 300 gives top 12, a 74 px section and the card at y 86 with the remaining 214
    // px; a height of 50 leaves the section 38 px and the card none.
    const int top = juce::jmin (H, 12);
    const int s = juce::jmax (0, juce::jmin (H - top, 74));
    volumeSection->setBounds (12, top, juce::jmax (0, W - 24), s);
    compactPanel->setBounds (0, top + s, W, H - top - s);
}

void AudioSettingsDrawerPanel::refreshTheme()
{
    if (volumeSection != nullptr)
        volumeSection->refreshTheme();
    compactPanel->refreshTheme();
    repaint();
}

void AudioSettingsDrawerPanel::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<AudioSettingsDrawerPanel> (this)]
            {
                if (auto* d = safe.getComponent())
                    d->localeChanged(); });
        return;
    }

    if (volumeSection != nullptr)
        volumeSection->updateTexts();
    compactPanel->localeChanged();
}
