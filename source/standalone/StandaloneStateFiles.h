#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/*  The stand-alone program's own files in the product's state folder: "plugin_state.bin" (the
    processor's saved block), "audio_device_state.xml" (the device set-up and the input mute) and
    "window_state.xml" (window position and the last state file chosen in a dialog). Every file
    is written through a temporary beside it and one rename, so several running copies never
    see half a file. With no data folder the paths are empty and nothing is read or written.
*/
namespace StandaloneStateFiles
{
/** Largest state block read from disk; a saved block of this product is far smaller. */
constexpr juce::int64 maxStateFileBytes = 32 * 1024 * 1024;

/** The state folder, created when missing; empty without a data folder. */
juce::File getStateFolder();

juce::File getPluginStateFile();
juce::File getAudioDeviceStateFile();
juce::File getWindowStateFile();

/** Reads an XML file from disk (size and depth checked); null when absent, a folder, or bad. */
std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

/** Writes the element in the framework's default text form through a temporary file. */
bool writeXmlFile (const juce::File& file, const juce::XmlElement& xml);

/** Reads "window_state.xml" (or starts a new "WindowState" element when it is absent or bad),
    lets the caller change it, and writes it back: attributes the caller does not touch stay. */
bool updateWindowState (const std::function<void (juce::XmlElement&)>& change);

/** Reads a state block; fails, saying why, for a missing or unreadable file, a folder, a pipe
    or device, or a file larger than maxStateFileBytes. An empty file gives an empty block. */
juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& block);

/** Writes a state block through a temporary file; an empty block deletes the file instead. */
bool writeStateFile (const juce::File& file, const juce::MemoryBlock& block);
} // namespace StandaloneStateFiles
