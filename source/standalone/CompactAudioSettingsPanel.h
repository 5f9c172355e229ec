#pragma once

#include "standalone/AudioSettingsLookAndFeel.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/StandaloneServices.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

class DynamicBackgroundContainer;

/** The audio device card of the audio settings drawer: a header with its title and a round close
    button, the input-mute toggle, and the device selector (output, input, rate, buffer, at most
    two channels each way) in a viewport that scrolls without bars. In a plug-in there is no
    device and no mute: only the header and an empty viewport.

    Stand alone it draws its own card and background; embedded (the drawer) only the divider under
    its header. Message thread; locale and mute notices from elsewhere post themselves there.
*/
class CompactAudioSettingsPanel : public RoundedPanelBase,
                                  public Theme::ThemeRefreshable,
                                  public LocaleListener,
                                  public MuteInputListener
{
public:
    using CompactAudioLookAndFeel = ::CompactAudioLookAndFeel;
    using CircleButtonLookAndFeel = ::CircleButtonLookAndFeel;

    explicit CompactAudioSettingsPanel (juce::AudioProcessorValueTreeState* parameters);
    ~CompactAudioSettingsPanel() override;

    std::function<void()> onClose;

    void setEmbedded (bool embedded);
    bool isEmbedded() const noexcept { return embedded; }
    void applyEmbeddedStyle();
    void refreshControlColours();
    void createDeviceSelector();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;
    void muteInputStateChanged (bool muted) override;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::ToggleButton& getMuteToggle() noexcept { return muteToggle; }
    juce::AudioDeviceSelectorComponent* getDeviceSelector() const noexcept { return deviceSelector.get(); }
    DynamicBackgroundContainer* getBackground() const noexcept { return background.get(); }
    bool hasStandaloneParts() const noexcept { return standalone; }

private:
    juce::AudioProcessorValueTreeState* parameters;
    bool standalone = false;
    std::unique_ptr<DynamicBackgroundContainer> background;
    juce::Label titleLabel;
    juce::TextButton closeButton;
    juce::Viewport viewport;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::ToggleButton muteToggle;
    bool embedded = false;
    CircleButtonLookAndFeel closeButtonLookAndFeel;
    CompactAudioLookAndFeel panelLookAndFeel;
    StandaloneServices* muteSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompactAudioSettingsPanel)
};
