/*
 * Keeps a JSON log of deleted preset uuids up to date in a read, modify and write cycle under an
 * inter-process lock. recordDeletionForPresetFile takes the uuid out of the preset's XML and hands
 * it to recordDeletion, so it has to run while the file is still there. readLog sorts what it
 * finds into three states, which decide whether the log is extended, set aside or left untouched.
 */
#include "presets/PresetDeletionLog.h"

#include "core/DamagedFile.h"
#include "core/DataFolders.h"
#include "core/InterProcessFileLock.h"
#include "core/IsoTimestamp.h"
#include "core/SafeFileWrite.h"
#include "core/UntrustedText.h"
#include "platform/FileIdentity.h"
#include "presets/PresetFolders.h"
#include "presets/PresetXmlFile.h"

namespace
{
enum class ReadState
{
    // Also stands for a missing or blank file; the value is then void.
    usable,
    damaged, // text that is no JSON object or array: kept aside, not overwritten
    // Not a regular file, over the size limit or turned down by the JSON check; the caller gives
    // up and leaves the file alone.
    refused
};

/** The log's value: an empty var when there is no file or it is empty. */
ReadState readLog (const juce::File& file, juce::var& value)
{
    value = juce::var();
    const auto identity = readFileIdentity (file);
    if (! identity.exists)
        return ReadState::usable;
    // Checked before loading, so that an oversized file is not pulled into memory.
    if (! identity.isRegularFile || identity.sizeInBytes > PresetDeletionLog::maxLogBytes)
        return ReadState::refused;

    const auto text = file.loadFileAsString();
    // Runs ahead of the parser, which recurses once per nesting level and would otherwise meet
    // text of unlimited depth.
    if (UntrustedText::checkJson (text, { PresetDeletionLog::maxJsonDepth, PresetDeletionLog::maxLogBytes }).failed())
        return ReadState::refused;

    juce::var parsed;
    if (juce::JSON::parse (text, parsed).wasOk() && (parsed.isObject() || parsed.isArray()))
    {
        value = parsed;
        return ReadState::usable;
    }
    return text.trim().isEmpty() ? ReadState::usable : ReadState::damaged;
}

juce::String withCrLf (const juce::String& text)
{
    // Existing CR LF pairs are folded to LF first; replacing LF directly would turn them into CR
    // CR LF.
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}
} // namespace

juce::File PresetDeletionLog::getLogFile()
{
    return childOf (childOf (getCompanyDataFolder(), "shared"), "preset_deletions.json");
}

bool PresetDeletionLog::recordDeletion (const juce::String& presetUuid)
{
    if (presetUuid.isEmpty())
        return false;

    const auto file = getLogFile();
    if (file == juce::File())
        return false;

    ensureCompanySharedFolder();
    // Held until the function returns. Reading has to happen inside it too, or an entry added by
    // another instance between read and write would be lost.
    const InterProcessFileLock lock (file, lockWaitMilliseconds, staleLockSeconds);
    if (! lock.isHeld())
        return false;

    juce::var root;
    const auto state = readLog (file, root);
    if (state == ReadState::refused || root.isArray())
        return false;

    // The new log starts afresh, with what could not be read kept beside it for the user.
    juce::File damagedCopy;
    if (state == ReadState::damaged && setDamagedFileAside (file, damagedCopy).failed())
        return false;
    if (! root.isObject())
        root = juce::var (new juce::DynamicObject());
    // Points into the object that root holds, so changes made through it are part of the text
    // written at the end.
    auto* object = root.getDynamicObject();

    auto uuids = object->getProperty ("deleted_uuids");
    if (! uuids.isArray())
        uuids = juce::var (juce::Array<juce::var>());
    // A uuid already listed ends the call without a write, and its first deletion time stays.
    for (const auto& entry : *uuids.getArray())
        if (entry.toString() == presetUuid)
            return true;

    uuids.append (presetUuid);
    object->setProperty ("deleted_uuids", uuids);

    // An array found here is left as it is and the uuid goes in without a time; any other value
    // that is no object is replaced by a new one.
    auto times = object->getProperty ("deleted_at");
    if (! times.isArray())
    {
        if (! times.isObject())
            times = juce::var (new juce::DynamicObject());
        times.getDynamicObject()->setProperty (presetUuid, formatLocalIsoTimestamp (juce::Time::getCurrentTime()));
        object->setProperty ("deleted_at", times);
    }

    return SafeFileWrite::replaceWithText (file, withCrLf (juce::JSON::toString (root, false)));
}

bool PresetDeletionLog::recordDeletionForPresetFile (const juce::File& presetFile)
{
    if (presetFile == juce::File() || ! presetFile.existsAsFile())
        return true;

    const auto xml = PresetXmlFile::read (presetFile);
    if (! xml.ok())
        return true;

    const auto uuid = xml.root->getStringAttribute ("preset_uuid");
    return uuid.isEmpty() ? true : recordDeletion (uuid);
}
