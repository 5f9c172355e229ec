/*
 * Deletes a user preset in three steps: check whether it may go, read its identifier and look for
 * a second copy, then delete and log. A refusal is returned as an outcome with text keys, so
 * nothing here talks to the user. What must be known about the preset is read from its file first,
 * because it is gone afterwards.
 */
#include "presets/PresetDeletion.h"

#include "core/DataFolders.h"
#include "presets/PresetCategories.h"
#include "presets/PresetDeletionLog.h"
#include "presets/PresetFileNames.h"
#include "presets/PresetFileRules.h"
#include "presets/PresetFolders.h"
#include "presets/PresetXmlFile.h"

namespace PresetDeletion
{
namespace
{
    PresetOperationOutcome refusal (const char* title, const char* message, const PresetInfo& preset)
    {
        PresetOperationOutcome outcome;
        outcome.titleKey = title;
        outcome.messageKey = message;
        outcome.detail = preset.name;
        return outcome;
    }

    // Looks for a whole folder name anywhere in the path, with either separator and
    // case-sensitively: "USER" matches "/USER/" but not "/USERS/".
    bool pathHas (const juce::File& file, const char* folder)
    {
        const auto path = file.getFullPathName();
        return path.contains ("/" + juce::String (folder) + "/") || path.contains ("\\" + juce::String (folder) + "\\");
    }

    /** The preset's identifier (any non-empty preset_uuid) and name, read before it goes. */
    struct Identity
    {
        juce::String uuid, name;
    };

    Identity identityOf (const juce::File& file)
    {
        // The file name stands in until the XML supplies a name, so an unreadable file still has a
        // name but an empty identifier.
        Identity identity { {}, PresetFileNames::baseNameOf (file) };
        const auto xml = PresetXmlFile::read (file);
        if (xml.ok())
        {
            identity.uuid = xml.root->getStringAttribute ("preset_uuid");
            if (xml.root->hasAttribute ("name"))
                identity.name = xml.root->getStringAttribute ("name");
        }
        return identity;
    }

    bool deleteAndRecord (const juce::File& file, const juce::String& uuid)
    {
        // A file that is already missing counts as deleted and is still logged; one that resists
        // deletion returns before anything is logged.
        if (file.existsAsFile() && ! file.deleteFile())
            return false;
        if (uuid.isNotEmpty())
            PresetDeletionLog::recordDeletion (uuid);
        return true;
    }
} // namespace

PresetOperationOutcome checkDeletable (const PresetInfo& preset)
{
    // The order picks the notice when several reasons apply: a mood preset in a FACTORY folder is
    // reported as a factory preset.
    if (preset.isFactory || pathHas (preset.file, "FACTORY"))
        return refusal ("presetdialog_error_factory_title", "presetdialog_error_factory_message", preset);
    if (preset.folderCategory.equalsIgnoreCase ("MOOD_PRESET"))
        return refusal ("presetdialog_error_mood_title", "presetdialog_error_mood_message", preset);
    if (! pathHas (preset.file, "USER"))
        return refusal ("presetdialog_error_user_only_title", "presetdialog_error_user_only_message", preset);
    if (! preset.file.existsAsFile())
        return refusal ("presetdialog_error_delete_title", "presetdialog_error_not_found_message", preset);

    PresetOperationOutcome outcome;
    outcome.success = true;
    outcome.detail = preset.name;
    return outcome;
}

juce::File findUserCopyOfPreset (const juce::File& presetFile)
{
    if (pathHas (presetFile, "FACTORY"))
        return {};

    const auto name = identityOf (presetFile).name;
    const auto category = PresetCategories::categoryFromPresetPath (presetFile.getFullPathName());
    // The category also serves as the folder name below, so it has to be in upper case.
    if (! PresetCategories::isLimiterTypeCategory (category) || category != category.toUpperCase())
        return {};

    const auto folder = childOf (childOf (getSharedPresetRoot(), "USER"), category);
    // Names are compared by the same rule as in identityOf, the attribute first and the file name
    // otherwise. The match can be presetFile itself when it lies in this folder, which is why
    // deletePreset compares the paths.
    return PresetFileRules::findFirstPresetIn (folder, [&name] (const juce::XmlElement& root, const juce::File& file)
        { return (root.hasAttribute ("name") ? root.getStringAttribute ("name") : PresetFileNames::baseNameOf (file)) == name; });
}

PresetOperationOutcome deletePreset (const PresetInfo& preset)
{
    auto outcome = checkDeletable (preset);
    if (! outcome.success)
        return outcome;

    // Both lookups read the preset's file, so they must come before the deletion. The identifier
    // has to be non-empty for the copy to be deleted, since two presets without one would
    // otherwise compare as equal.
    const auto identity = identityOf (preset.file);
    const auto copy = PresetCategories::isLimiterTypeCategory (preset.folderCategory) ? findUserCopyOfPreset (preset.file) : juce::File();

    if (! deleteAndRecord (preset.file, identity.uuid))
    {
        outcome = refusal ("presetdialog_error_delete_title", "presetdialog_error_delete_failed_message", preset);
        return outcome;
    }

    // Only a copy of this very preset goes with it; a same-named preset of its own stays.
    if (copy != juce::File() && copy != preset.file && copy.existsAsFile() && identity.uuid.isNotEmpty()
        && identityOf (copy).uuid == identity.uuid)
        deleteAndRecord (copy, identity.uuid);

    outcome.success = true;
    return outcome;
}
} // namespace PresetDeletion
