/*
 * Moves presets out of the legacy category folder into one of two algorithm folders, and removes
 * legacy files that a newer copy has replaced. Both jobs start from a FolderIndex snapshot, which
 * decides whether a legacy file is stale or still to be migrated. A migrated copy is written with
 * its version raised by one before the legacy file is deleted, so the copy outranks an original
 * that could not be removed. The two make functions at the end wrap these jobs as definitions: a
 * manual migration behind a sign-in check, and a silent automatic clean-up.
 */
#include "settings/SoftColumnPresets.h"

#include "core/DataFolders.h"
#include "core/SafeFileWrite.h"
#include "core/UntrustedText.h"
#include "settings/MigrationFileStore.h"
#include "settings/SoftColumnFolderIndex.h"

#include <climits>

namespace Migration::SoftColumnPresets
{
namespace
{
    juce::File userFolder()
    {
        // An empty root is passed on as an empty File, which the folder getters and listings test
        // for, instead of having USER appended to it.
        const auto root = getSharedPresetRoot();
        return root == juce::File() ? juce::File() : root.getChildFile ("USER");
    }

    juce::Array<juce::File> xmlFilesIn (const juce::File& folder)
    {
        if (folder == juce::File() || ! folder.isDirectory())
            return {};
        return folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    }

    /** The preset's document, or null when it cannot be read or parsed safely. */
    std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file)
    {
        std::unique_ptr<juce::XmlElement> xml;
        UntrustedText::parseXmlFile (file, xml);
        return xml;
    }

    std::string path (const juce::File& f) { return f.getFullPathName().toStdString(); }
    std::string name (const juce::File& f) { return f.getFileName().toStdString(); }

    /** Where a migrated preset goes: its own name, unless a file of that name there is not an
        earlier copy of the same preset (another preset, or one that cannot be read), which
        keeps its name and leaves the next free one, "Name (2).xml" and on. */
    juce::File destinationFor (const juce::File& folder, const juce::File& legacyFile, const juce::String& uuid)
    {
        const auto wanted = folder.getChildFile (legacyFile.getFileName());
        if (! wanted.exists())
            return wanted;

        // The same non-empty uuid means an earlier copy of this preset, so its name is reused and
        // the file is replaced. Without a uuid nothing proves the match, and the new file gets a
        // numbered name.
        if (wanted.existsAsFile() && uuid.isNotEmpty())
            if (const auto present = readPreset (wanted); present != nullptr && present->getStringAttribute ("preset_uuid") == uuid)
                return wanted;

        // Takes the first name not in use: with "Pad.xml" belonging to another preset and "Pad
        // (2).xml" also present, the result is "Pad (3).xml".
        for (int n = 2;; ++n)
        {
            const auto free = folder.getChildFile (legacyFile.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                                   + legacyFile.getFileExtension());
            if (! free.exists())
                return free;
        }
    }
} // namespace

juce::File getLegacyFolder()
{
    const auto user = userFolder();
    return user == juce::File() ? juce::File() : user.getChildFile (legacyCategory);
}

juce::File getCategoryFolder (const juce::String& category)
{
    const auto user = userFolder();
    return user == juce::File() ? juce::File() : user.getChildFile (category);
}

juce::Array<juce::File> listLegacyPresetFiles()
{
    return xmlFilesIn (getLegacyFolder());
}

// Chooses the target folder from the softSafetyAlgorithm attribute, read as a number: "1" and
// "0.5" go to the mvp2 category, while "0", text that is not a number and a missing attribute go
// to the legacy algorithm category.
juce::String categoryFor (const juce::XmlElement& root)
{
    if (root.hasAttribute ("softSafetyAlgorithm") && root.getStringAttribute ("softSafetyAlgorithm").getDoubleValue() >= 0.5)
        return mvp2AlgorithmCategory;
    return legacyAlgorithmCategory;
}

// Reads the leading digits of the version: "12b" gives 12, and an empty or non-numeric value gives
// 0. A missing attribute gives 1 instead, so it ranks above those.
int readVersion (const juce::XmlElement& root)
{
    if (! root.hasAttribute ("version"))
        return 1;

    const auto text = root.getStringAttribute ("version");
    long long value = 0;
    for (auto c : text)
    {
        if (! juce::CharacterFunctions::isDigit (c))
            break;
        // Clamped so that the written version (one more) still fits.
        value = juce::jmin ((long long) INT_MAX - 1, value * 10 + (c - '0'));
    }
    return (int) value;
}

std::optional<NewerCopy> findNewerMigratedCopy (const juce::File& legacyFile)
{
    const auto index = readFolderIndex();
    // A file in the legacy folder already has its identity in the index, so it need not be parsed
    // again.
    for (const auto& entry : index.legacy)
        if (entry.file == legacyFile)
            return index.newerCopyOf (entry.identity);

    // A file outside the legacy folder is read for the question alone.
    const auto xml = readPreset (legacyFile);
    if (xml == nullptr)
        return std::nullopt;
    return index.newerCopyOf ({ xml->getStringAttribute ("preset_uuid"), readVersion (*xml), true });
}

// Counts the legacy files that removeStaleCopies would try to delete. Together with
// countUnmigrated it splits the legacy list in two: of five files, two with a newer copy give 2
// here and 3 there.
int countStaleCopies()
{
    const auto index = readFolderIndex();
    int n = 0;
    for (const auto& entry : index.legacy)
        if (index.newerCopyOf (entry.identity).has_value())
            ++n;
    return n;
}

// Files that are unreadable or have no uuid can never match a copy, so they are counted here and
// stay pending while they remain in the folder.
int countUnmigrated()
{
    const auto index = readFolderIndex();
    int n = 0;
    for (const auto& entry : index.legacy)
        if (! index.newerCopyOf (entry.identity).has_value())
            ++n;
    return n;
}

namespace
{
    /** Moves one legacy file, checking for a newer copy in the index and entering the written
        copy there, so that a later file with the same uuid sees it. */
    FileOutcome migrateWithIndex (const juce::File& legacyFile, FolderIndex& index)
    {
        // The whole document is needed for rewriting, so the file is read again here, and the
        // identity below comes from this read and not from the index.
        auto xml = readPreset (legacyFile);
        if (xml == nullptr)
            return { Outcome::failed, "failed: not valid XML: " + path (legacyFile) };

        const auto category = categoryFor (*xml);
        const auto folder = getCategoryFolder (category);
        if (! SafeFileWrite::ensureDirectory (folder))
            return { Outcome::failed, "failed: cannot create " + path (folder) };

        const PresetIdentity identity { xml->getStringAttribute ("preset_uuid"), readVersion (*xml), true };
        const auto destination = destinationFor (folder, legacyFile, identity.uuid);
        const auto renamed = destination.getFileName() != legacyFile.getFileName();

        // A newer copy wins and the legacy file is deleted, not migrated. With the legacy file at
        // version 3, a copy at 5 leads here; a copy at 3 does not, and the migration goes on to
        // write version 4.
        if (const auto newer = index.newerCopyOf (identity))
        {
            const auto w = std::to_string (newer->version);
            if (legacyFile.deleteFile())
                return { Outcome::skipped, "skipped: newer copy (v" + w + ") already migrated (" + name (legacyFile) + ")" };
            return { Outcome::failed, "failed: newer copy (v" + w + ") exists but could not delete stale " + path (legacyFile) };
        }

        const auto categoryText = juce::String (category);
        xml->setAttribute ("category", categoryText);
        xml->setAttribute ("parameterGroupId", categoryText);
        // Unlike the two attributes above, lookupId is updated only where the preset already has
        // it.
        if (xml->hasAttribute ("lookupId"))
            xml->setAttribute ("lookupId", categoryText);
        // The raised version is what marks the copy as newer than its source. It cannot overflow,
        // since readVersion stops at INT_MAX - 1.
        xml->setAttribute ("version", juce::String (identity.version + 1));
        xml->setAttribute ("client_updated_at", FileStore::formatTimestamp (juce::Time::getCurrentTime()));

        // The framework's default layout: UTF-8 declaration, CR LF, attributes wrapped at 60.
        if (! xml->writeTo (destination, juce::XmlElement::TextFormat()))
            return { Outcome::failed, "failed: cannot write " + path (destination) };

        // Enters the copy under its uuid so the rest of the batch sees it. If two legacy files
        // share a uuid at versions 3 and 2, the first is written as 4, and the second then finds 4
        // above 2 and is deleted as skipped.
        if (identity.uuid.isNotEmpty())
        {
            auto& newest = index.newest[identity.uuid];
            if (identity.version + 1 > newest.version)
                newest = { destination, identity.version + 1 };
        }

        const auto newVersion = std::to_string (identity.version + 1);
        // Deleting comes last, so a failed write leaves the original in place. If only the delete
        // fails, the file is reported as failed although its copy exists; for a preset with a
        // uuid, the next pass sees the original as stale and tries to remove it again.
        if (! legacyFile.deleteFile())
            return { Outcome::failed, "failed: written to " + category.toStdString() + " but could not delete " + path (legacyFile) };

        if (renamed)
            return { Outcome::migrated, "moved " + name (legacyFile) + " -> " + category.toStdString() + " as " + name (destination) + " (v"
                                            + newVersion + "): the name belongs to another preset there" };
        return { Outcome::migrated, "moved " + name (legacyFile) + " -> " + category.toStdString() + " (v" + newVersion + ")" };
    }
} // namespace

FileOutcome migratePresetFile (const juce::File& legacyFile)
{
    // Builds an index for this one file and discards it afterwards; migrateAll shares a single
    // index across its files instead.
    auto index = readFolderIndex();
    return migrateWithIndex (legacyFile, index);
}

Result migrateAll (Progress& progress)
{
    Result result;
    if (! getLegacyFolder().isDirectory())
        return result;

    auto index = readFolderIndex();
    // Iterating over legacy is sound because migrateWithIndex changes only the index's newest map,
    // never this list.
    for (const auto& entry : index.legacy)
    {
        const auto outcome = migrateWithIndex (entry.file, index);
        switch (outcome.outcome)
        {
            case Outcome::migrated:
                ++result.migrated;
                break;
            case Outcome::skipped:
                ++result.skipped;
                break;
            case Outcome::failed:
                ++result.failed;
                break;
        }
        result.lines.push_back (outcome.line);
        progress.advance();
    }

    // After a failure the folder is left alone, since a legacy file may still be waiting in it.
    if (result.failed == 0)
        removeLegacyFolderIfEmpty();

    // Files that were only skipped do not ask for follow-up work, as no preset was rewritten.
    result.changed = result.migrated > 0;
    return result;
}

// Deletes each legacy file that has a newer copy and leaves the others for the manual migration.
// Deletions are counted as skipped, so migrated stays 0 and changed stays false. Progress advances
// for stale files only, the same ones that countStaleCopies counts.
Result removeStaleCopies (Progress& progress)
{
    Result result;
    const auto index = readFolderIndex();

    for (const auto& entry : index.legacy)
    {
        const auto newer = index.newerCopyOf (entry.identity);
        if (! newer.has_value())
            continue;

        const auto& file = entry.file;
        if (file.deleteFile())
        {
            ++result.skipped;
            result.lines.push_back ("removed stale copy " + name (file) + " (v" + std::to_string (newer->version)
                                    + " already in " + newer->file.getParentDirectory().getFileName().toStdString() + ")");
        }
        else
        {
            ++result.failed;
            result.lines.push_back ("failed: could not delete stale copy " + path (file));
        }
        progress.advance();
    }

    if (result.failed == 0)
        removeLegacyFolderIfEmpty();

    return result;
}

void removeLegacyFolderIfEmpty()
{
    const auto folder = getLegacyFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    // Hidden entries and dot files do not keep the folder alive: one holding just ".DS_Store" is
    // removed along with it, while a visible file or subfolder stops the removal. The name test
    // also catches dot files on systems that do not treat them as hidden.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        if (! file.exists())
            continue; // attributes cannot be read: does not count
        if (! entry.isHidden() && ! file.getFileName().startsWithChar ('.'))
            return;
    }

    // deleteRecursively does not follow symbolic links out of the folder.
    folder.deleteRecursively (false);
}

// Builds the migration the user starts by hand. Both callbacks are moved into the precondition and
// called later, so whatever they capture must outlive the definition.
Definition makeDefinition (std::function<bool()> isSignedIn, std::function<void()> requestSignIn)
{
    Definition d;
    d.id = migrationId;
    d.titleKey = "migration_soft_column_title";
    d.descriptionKey = "migration_soft_column_description";
    d.trigger = Trigger::manual;
    d.scope = Scope::shared;

    Precondition signedIn;
    signedIn.isMet = std::move (isSignedIn);
    signedIn.messageKey = "migration_needs_sign_in";
    signedIn.actionKey = "migration_action_sign_in";
    signedIn.action = std::move (requestSignIn);
    d.preconditions.push_back (std::move (signedIn));

    d.countPending = []
    { return countUnmigrated(); };
    d.run = [] (Progress& p)
    { return migrateAll (p); };
    return d;
}

// Has no preconditions, so the clean-up does not wait for a sign-in. It takes the shared scope
// like the manual migration, because both delete files from the same legacy folder.
Definition makeStaleCopiesDefinition()
{
    Definition d;
    d.id = staleCopiesMigrationId;
    d.titleKey = "migration_soft_column_stale_title";
    d.descriptionKey = "migration_soft_column_stale_description";
    d.trigger = Trigger::automaticSilent;
    d.scope = Scope::shared;
    d.countPending = []
    { return countStaleCopies(); };
    // A clean-up that fails is tried again in a later process or once the folders change.
    d.inputStamp = []
    { return folderStamp(); };
    d.run = [] (Progress& p)
    { return removeStaleCopies (p); };
    return d;
}
} // namespace Migration::SoftColumnPresets
