/*
 * Reads identity and version from preset files and picks the file a named preset is saved to.
 * resolvePresetTargetFile ties the parts together: it finds a preset by its name attribute, keeps
 * or makes a uuid and builds the canonical file name from both. It may rename the existing file on
 * disk, so calling it is more than a query. Deleting the obsolete file is left to the caller,
 * after the write.
 */
#include "presets/PresetFileRules.h"

#include "core/IsoTimestamp.h"
#include "platform/ExclusiveFileMove.h"
#include "presets/PresetFileNames.h"
#include "presets/PresetUuid.h"
#include "presets/PresetXmlFile.h"

#include <climits>

namespace PresetFileRules
{
juce::String readPresetUuid (const juce::File& file)
{
    const auto xml = PresetXmlFile::read (file);
    if (! xml.ok())
        return {};
    const auto uuid = xml.root->getStringAttribute ("preset_uuid");
    // A malformed uuid counts as none, so resolvePresetUuid replaces it with a new one.
    return PresetUuid::isValid (uuid) ? uuid : juce::String();
}

juce::String resolvePresetUuid (const juce::File& file, const juce::String& candidate)
{
    if (PresetUuid::isValid (candidate))
        return candidate;
    if (const auto own = readPresetUuid (file); own.isNotEmpty())
        return own;
    // Nothing is stored here; the new uuid lasts only if the caller writes it into the preset.
    return PresetUuid::generate();
}

int nextPresetVersion (const juce::File& file)
{
    const auto xml = PresetXmlFile::read (file);
    if (! xml.ok())
        return 1;

    // Leading sign and digits, held below the largest int so that adding one cannot wrap.
    const auto version = xml.root->getStringAttribute ("version").trim().getLargeIntValue();
    // "7" gives 8, "-3" is raised to 0 and gives 1, and a value at or above INT_MAX gives INT_MAX.
    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) INT_MAX - 1, version) + 1;
}

juce::String presetTimestampNow()
{
    return formatLocalIsoTimestamp (juce::Time::getCurrentTime());
}

juce::File findFirstPresetIn (const juce::File& folder, const std::function<bool (const juce::XmlElement&, const juce::File&)>& matches)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    // The directory listing has no guaranteed order; sorting makes the choice between several
    // matches repeatable.
    files.sort();
    for (const auto& file : files)
    {
        const auto xml = PresetXmlFile::read (file);
        if (xml.ok() && matches (*xml.root, file))
            return file;
    }
    return {};
}

juce::File findPresetFileByName (const juce::File& folder, const juce::String& name)
{
    // A file without a name attribute reads as empty text, so it matches an empty name.
    return findFirstPresetIn (folder, [&name] (const juce::XmlElement& root, const juce::File&)
        { return root.getStringAttribute ("name") == name; });
}

Target resolvePresetTargetFile (const juce::File& folder, const juce::String& name, bool fullState)
{
    Target target;
    // Both the file and the uuid stay empty; callers have to check for that before writing.
    if (folder == juce::File())
        return target;

    const auto existing = findPresetFileByName (folder, name);
    // Without an existing preset, or with one whose uuid is not valid, this is a new uuid, and the
    // canonical name below is built from it.
    target.uuid = resolvePresetUuid (existing, {});
    const auto canonical = folder.getChildFile (PresetFileNames::buildPresetFileName (name, target.uuid));

    if (existing == juce::File() || ! existing.existsAsFile())
    {
        target.file = canonical;
        return target;
    }
    if (existing == canonical)
    {
        target.file = existing;
        return target;
    }

    // Both files exist from here on, so a rename is out of the question and one of the two has to
    // be chosen.
    if (canonical.existsAsFile())
    {
        // A full-state preset is rewritten where it is; the other kinds let the canonical
        // copy win when it is the same preset, and drop the stray one after the write.
        if (! fullState && readPresetUuid (canonical) == target.uuid)
        {
            target.file = canonical;
            target.obsolete = existing;
        }
        else
            target.file = existing;
        return target;
    }

    // Another instance may create the canonical file after the check above. The move then fails
    // instead of replacing it, and the preset is written under its present name.
    target.file = moveFileIfTargetAbsent (existing, canonical) ? canonical : existing;
    return target;
}
} // namespace PresetFileRules
