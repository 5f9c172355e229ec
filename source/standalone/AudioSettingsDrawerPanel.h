#pragma once

#include "standalone/CompactAudioSettingsPanel.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ShowingWatcher.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The audio settings drawer's page: in the stand-alone program the desktop output volume above
    the compact device card; in a plug-in only the card (header and an empty viewport).
    The volume is read while the drawer shows: every 500 ms and when the device changes.
    Message thread; prepareToShow / prepareToHide post themselves there when called elsewhere. */
class AudioSettingsDrawerPanel : public juce::Component,
                                 public Theme::ThemeRefreshable,
                                 public LocaleListener
{
public:
    explicit AudioSettingsDrawerPanel (juce::AudioProcessorValueTreeState& parameters);
    ~AudioSettingsDrawerPanel() override;

    /** Brings the page up to date after the drawer started to slide in. */
    void prepareToShow();
    /** Stops what only runs while the page shows, before the drawer slides out. */
    void prepareToHide();

    bool isPreparedToShow() const noexcept { return preparedToShow; }

    /** Run by the page's close control. */
    std::function<void()> onCloseRequested;

    void resized() override;
    void refreshTheme() override;
    void localeChanged() override;

    /** The desktop output volume: the output device's name and a slider for the system's own
        volume of that device, disabled when there is none (unless "force_volume_slider"). */
    class DesktopOutputVolumeSection : public juce::Component,
                                       public Theme::ThemeRefreshable,
                                       private juce::Timer,
                                       private juce::ChangeListener,
                                       private juce::ValueTree::Listener
    {
    public:
        explicit DesktopOutputVolumeSection (juce::AudioProcessorValueTreeState* parameters);
        ~DesktopOutputVolumeSection() override;

        void updateTexts();
        void refreshFromSystem();
        void updateDeviceLabel();
        void setActive (bool shouldBeActive);
        void restartPollTimer();

        void paint (juce::Graphics&) override;
        void resized() override;
        void refreshTheme() override;

        juce::Slider* getSlider() const noexcept { return slider.get(); }
        juce::Label& getTitleLabel() noexcept { return titleLabel; }
        juce::Label& getDeviceLabel() noexcept { return deviceLabel; }
        /** "unavailable", shown beside the title while there is no desktop volume to set. */
        juce::Label& getUnavailableLabel() noexcept { return unavailableLabel; }
        bool isActive() const noexcept { return active; }
        bool isPolling() const noexcept { return isTimerRunning(); }
        bool hasEndpoint() const noexcept { return endpoint; }
        bool isMutedOnSystem() const noexcept { return muted; }
        bool isSliderForced() const noexcept { return forceSlider; }

        class VolumeSliderLookAndFeel : public juce::LookAndFeel_V4
        {
        public:
            void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
            juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        };

    private:
        void timerCallback() override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeRedirected (juce::ValueTree&) override;
        /** Re-reads "force_volume_slider"; posted when the change came off the message thread. */
        void followForceSetting();
        juce::AudioDeviceManager* findDeviceManager() const;

        juce::AudioProcessorValueTreeState* parameters;
        juce::Label titleLabel, deviceLabel, unavailableLabel;
        std::unique_ptr<juce::Slider> slider;
        std::unique_ptr<VolumeSliderLookAndFeel> sliderLookAndFeel;
        juce::String deviceName;
        juce::AudioDeviceManager* listenedManager = nullptr;
        bool forceSlider = false, endpoint = false, updatingFromSystem = false, muted = false, active = false, nameIsFallback = false;
        ShowingWatcher showingWatcher { *this, [this] (bool)
            { restartPollTimer(); } };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopOutputVolumeSection)
    };

    CompactAudioSettingsPanel& getCompactPanel() noexcept { return *compactPanel; }
    DesktopOutputVolumeSection* getVolumeSection() const noexcept { return volumeSection.get(); }

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::unique_ptr<CompactAudioSettingsPanel> compactPanel;
    std::unique_ptr<DesktopOutputVolumeSection> volumeSection;
    bool preparedToShow = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsDrawerPanel)
};
