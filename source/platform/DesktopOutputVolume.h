#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The desktop's own output volume and mute for the device the program plays to (not the
    program's gain). Each call asks the system afresh; nothing is cached. Message thread. */
class DesktopOutputVolume
{
public:
    virtual ~DesktopOutputVolume() = default;

    /** Whether there is a volume control to read and set; false means "unavailable". */
    virtual bool isAvailable() = 0;
    /** 0 to 1; 0 when unavailable. */
    virtual float getVolume() = 0;
    /** Clamped to 0 to 1; nothing when unavailable. */
    virtual void setVolume (float value) = 0;
    /** False when unavailable. */
    virtual bool isMuted() = 0;
};

/** This platform's form, for the output device of that name (empty: the default output). */
std::unique_ptr<DesktopOutputVolume> createDesktopOutputVolume (const juce::String& outputDeviceName);

/*  The program-wide form the volume section uses: the selected output device's name (stored and
    read atomically) and the calls on that device's control. */
void setOutputDeviceName (const juce::String& name);
juce::String getOutputDeviceName();
bool hasSystemOutputVolume();
float getSystemOutputVolume();
void setSystemOutputVolume (float value);
bool isSystemOutputMuted();

/** Makes the program-wide calls use another backend while it lives (tests). */
class ScopedDesktopOutputVolumeOverride
{
public:
    using Factory = std::function<std::unique_ptr<DesktopOutputVolume> (const juce::String& outputDeviceName)>;
    explicit ScopedDesktopOutputVolumeOverride (Factory factory);
    ~ScopedDesktopOutputVolumeOverride();

private:
    Factory previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedDesktopOutputVolumeOverride)
};
