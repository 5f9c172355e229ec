#pragma once

#include <juce_core/juce_core.h>

/*  The record of deleted presets, "preset_deletions.json" in the company folder's "shared"
    folder, shared by every deliverable and instance: "deleted_uuids" (each identifier once, in
    the order of deletion) and "deleted_at" (identifier -> local time). Other members stay where
    they are. Written as multi-line JSON with CR LF, UTF-8 without a byte-order mark, through a
    hidden temporary; each update holds "preset_deletions.json.lock", so that two instances
    recording at once both keep their entries. A log that cannot be read as JSON is set aside
    as "preset_deletions.json.<date>.damaged" and a new one started. Message thread.
*/
class PresetDeletionLog
{
public:
    /** Adds an identifier. True when it is now recorded (it already was, or the file was
        written); false for an empty identifier, a file whose top level is an array or that is
        too large or deep to read, a lock that could not be had, or a failed write. */
    static bool recordDeletion (const juce::String& presetUuid);

    /** Records the "preset_uuid" of a preset file; true with nothing recorded when the file is
        missing, a folder, not readable as XML or without an identifier. */
    static bool recordDeletionForPresetFile (const juce::File& presetFile);

    /** The log file; an empty path without a data root. */
    static juce::File getLogFile();

    /** Larger logs are not ours to rewrite. */
    static constexpr juce::int64 maxLogBytes = 32 * 1024 * 1024;
    static constexpr int maxJsonDepth = 32;
    /** A lock older than this (either way: clocks move) belongs to an instance that died. */
    static constexpr int staleLockSeconds = 30;
    static constexpr int lockWaitMilliseconds = 5000;
};
