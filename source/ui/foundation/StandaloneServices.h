#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Told when the stand-alone program's live input is muted or unmuted; called on the message
    thread. */
class MuteInputListener
{
public:
    virtual ~MuteInputListener() = default;
    virtual void muteInputStateChanged (bool muted) = 0;
};

/** What the stand-alone program's main window offers the panels of the one library both
    deliverables link: the input mute and the native audio device dialog.

    The window registers itself for its lifetime with setInstance; a plug-in has no such window,
    so its panels find none and leave the stand-alone pieces out. Message thread, unless said.
*/
class StandaloneServices
{
public:
    virtual ~StandaloneServices() = default;

    virtual bool isInputMuted() const = 0;
    /** Sets the mute; the listeners hear of a change. */
    virtual void setInputMuted (bool muted) = 0;

    /** Any thread, no duplicates; listeners are told on the message thread. */
    virtual void addMuteInputListener (MuteInputListener* listener) = 0;
    virtual void removeMuteInputListener (MuteInputListener* listener) = 0;

    /** Opens the device dialog over the parent's window, or brings the open one to the front. */
    virtual void showNativeAudioSettingsDialog (juce::Component& parent, juce::AudioProcessorValueTreeState& parameters) = 0;

    /** Applies the current theme colours to an open device dialog. */
    virtual void refreshNativeAudioSettingsDialogColours() {}

    /** The registered window's services, or null (plug-ins, and before the window exists). */
    static StandaloneServices* getInstance() noexcept;
    /** The window sets itself after construction and null before it goes. */
    static void setInstance (StandaloneServices* services) noexcept;
};

/** Whether the processor was made by the stand-alone program's wrapper (decided at run time, so
    one library serves the program and the plug-in). Any thread. */
bool runsAsStandalone (const juce::AudioProcessor& processor) noexcept;
