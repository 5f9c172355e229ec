#pragma once

#include "standalone/AudioSettingsLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

/** The device dialog in the theme's colours. */
class NativeAudioLookAndFeel : public CompactAudioLookAndFeel
{
};

/** The stand-alone program's own device dialog: the device selector (up to two inputs and two
    outputs) with the input-mute toggle, in a framed card, in a dialog window centred over the
    editor. One at a time: the holder keeps it. Message thread. */
class NativeAudioSettingsDialog
{
public:
    using DialogHolder = juce::Component::SafePointer<juce::DialogWindow>;
    using LookAndFeelHolder = std::unique_ptr<NativeAudioLookAndFeel>;

    /** Brings the open dialog to the front, or opens a new one; returns it. */
    static juce::DialogWindow* show (juce::Component& parent, juce::AudioDeviceManager& deviceManager, DialogHolder& dialog,
        LookAndFeelHolder& lookAndFeel, juce::AudioProcessorValueTreeState* parameters);

    /** Closes an open dialog, then deletes the look-and-feel it used. */
    static void deleteLookAndFeelAfterModalCleanup (DialogHolder& dialog, LookAndFeelHolder& lookAndFeel);

    /** Applies the current theme to an open dialog. */
    static void refreshDialogColours (DialogHolder& dialog, LookAndFeelHolder& lookAndFeel);
};
