#pragma once

#include "platform/DesktopOutputVolume.h"

/*  The desktop volume on Linux: the playback volume and switch of an ALSA mixer element (the
    first of "Master", "PCM", "Speaker", "Headphone", else the first element with a playback
    volume) of the sound card the output device belongs to, else of the default mixer. A system
    without such an element has no desktop volume: unavailable. */
namespace AlsaOutputVolume
{
/** One mixer element's playback volume and switch, as libasound (or a test) offers them. */
class Element
{
public:
    virtual ~Element() = default;
    virtual bool getRange (long& minimum, long& maximum) = 0;
    virtual bool getVolume (long& value) = 0;
    virtual bool setVolume (long value) = 0;
    virtual bool hasSwitch() = 0;
    /** True when the switch is on (playing). */
    virtual bool getSwitch (bool& on) = 0;
};

/** Opens the element for an output device; null when there is none. */
class Mixer
{
public:
    virtual ~Mixer() = default;
    virtual std::unique_ptr<Element> openElement (const juce::String& outputDeviceName) = 0;
};

/** The mixers of libasound. */
std::unique_ptr<Mixer> createSystemMixer();

/** The desktop volume over a mixer. */
std::unique_ptr<DesktopOutputVolume> create (std::unique_ptr<Mixer> mixer, const juce::String& outputDeviceName);
} // namespace AlsaOutputVolume
