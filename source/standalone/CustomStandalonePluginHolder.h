#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <functional>
#include <memory>

/** Runs the processor on the computer's audio device for the stand-alone program, and keeps the
    program's state files: the processor's block in "plugin_state.bin", the device set-up and the
    input mute in "audio_device_state.xml", the last state file chosen in "window_state.xml".

    The device's callback feeds the processor through a work buffer: a mono input feeds both
    sides, the muted input feeds silence, outputs beyond the processor's stay silent. The holder
    lock covers every block and every prepare and release, so the processor is never released or
    replaced in the middle of a block; inside a block the processor's own callback lock is held
    and a suspended processor is not run.

    Message thread, except for the device callbacks.
*/
class CustomStandalonePluginHolder : public juce::AudioIODeviceCallback,
                                     private juce::Timer,
                                     private juce::Value::Listener
{
public:
    CustomStandalonePluginHolder (const juce::String& preferredDefaultDeviceName = {},
        const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
        bool shouldAutoOpenMidiDevices = false);
    ~CustomStandalonePluginHolder() override;

    //==============================================================================
    /** Null only while the window replaces it. */
    std::unique_ptr<YSRALimiterAudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    /** The processor has both a main input and a main output. */
    bool processorHasPotentialFeedbackLoop = true;
    /** The audio thread's copy of shouldMuteInput. */
    std::atomic<bool> muteInput { true };
    /** The input-mute setting the user interface edits (true until the device file says otherwise). */
    juce::Value shouldMuteInput;

    /** Shows a warning box; replaceable so that tests can read what would be shown. */
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;

    //==============================================================================
    void createPlugin();
    void deletePlugin();

    void savePluginState();
    void reloadPluginState();

    void stopPlaying();
    void startPlaying();

    void setupAudioDevices (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
        const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);
    void shutDownAudioDevices();

    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    void askUserToSaveState (const juce::String& fileSuffix = {});
    void askUserToLoadState (const juce::String& fileSuffix = {});

    /** What the Save and Load dialogs do with the file chosen; failures say why and change
        nothing of the processor or the file. */
    juce::Result saveStateToFile (const juce::File& file);
    juce::Result loadStateFromFile (const juce::File& file);

    juce::File getLastStateFile() const;
    void setLastStateFile (const juce::File& file);

    void showAudioSettingsDialog();

    /** Whether the device opened; the text says why not. */
    bool hasOpenDevice() const { return deviceManager.getCurrentAudioDevice() != nullptr; }
    juce::String getDeviceError() const { return deviceError; }

    bool isPrepared() const;
    double getPreparedSampleRate() const;
    int getPreparedBlockSize() const;

    static juce::String makeFilePattern (const juce::String& fileSuffix);

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
        float* const* outputChannelData, int numOutputChannels, int numSamples,
        const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** The device settings with the input-mute toggle, for the Options menu's dialog. */
    class SettingsComponent : public juce::Component
    {
    public:
        SettingsComponent (CustomStandalonePluginHolder& owner, juce::AudioDeviceManager& deviceManager,
            int maxAudioInputChannels, int maxAudioOutputChannels);
        ~SettingsComponent() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::ToggleButton& getMuteToggle() noexcept { return shouldMuteButton; }
        juce::AudioDeviceSelectorComponent& getSelector() noexcept { return deviceSelector; }

    private:
        CustomStandalonePluginHolder& owner;
        juce::AudioDeviceSelectorComponent deviceSelector;
        juce::Label shouldMuteLabel;
        juce::ToggleButton shouldMuteButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
    };

private:
    void prepareForDevice (juce::AudioIODevice* device);
    /** Releases the processor if prepared and clears what it was prepared for; lock held. */
    void releaseLocked();
    void timerCallback() override;
    void valueChanged (juce::Value& value) override;
    void reportLoadFailure (const juce::String& title, const juce::String& message);

    juce::AudioBuffer<float> workBuffer;
    juce::MidiBuffer incomingMidi;
    juce::MidiMessageCollector player;

    juce::CriticalSection lock;
    bool prepared = false;
    double preparedRate = 0.0;
    int preparedBlockSize = 0;

    bool autoOpenMidiDevices = false;
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> options;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;
    juce::String deviceError;

    std::unique_ptr<juce::FileChooser> stateFileChooser;
    /** The Options menu's device dialog while open: it works on deviceManager, so it goes first. */
    juce::Component::SafePointer<juce::DialogWindow> settingsDialog;
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomStandalonePluginHolder)
};
