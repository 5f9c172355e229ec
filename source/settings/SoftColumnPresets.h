#pragma once

#include "settings/MigrationTypes.h"

#include <juce_core/juce_core.h>

#include <optional>

/*  The preset group SOFT_COLUMN was split into SOFT_LEGACY and SOFT_MVP2, one per soft-safety
    algorithm. These two migrations carry the user's old files over (USER tree only). What is
    pending is read from the folders on every count, so both are idempotent and survive a crash
    between writing a new file and deleting the old one.
*/
namespace Migration::SoftColumnPresets
{
inline constexpr const char* migrationId = "2026-09-soft-column-presets-v1";
inline constexpr const char* staleCopiesMigrationId = "2026-09-soft-column-stale-copies-v1";

inline constexpr const char* legacyCategory = "SOFT_COLUMN";
inline constexpr const char* legacyAlgorithmCategory = "SOFT_LEGACY";
inline constexpr const char* mvp2AlgorithmCategory = "SOFT_MVP2";

/** "USER"/"SOFT_COLUMN" below the shared preset root. */
juce::File getLegacyFolder();
/** "USER"/<category> below the shared preset root. */
juce::File getCategoryFolder (const juce::String& category);

/** The "*.xml" files directly in the legacy folder, in listing order; empty without the folder. */
juce::Array<juce::File> listLegacyPresetFiles();

/** "SOFT_MVP2" when "softSafetyAlgorithm" is 0.5 or more, else "SOFT_LEGACY". */
juce::String categoryFor (const juce::XmlElement& root);

/** The preset's revision: the leading digits of "version" (0 without any), 1 when missing. */
int readVersion (const juce::XmlElement& root);

struct NewerCopy
{
    juce::File file;
    int version = 0;
};

/** A file in SOFT_LEGACY or SOFT_MVP2 with the same "preset_uuid" and a higher version. */
std::optional<NewerCopy> findNewerMigratedCopy (const juce::File& legacyFile);

/** Legacy files that already have a newer migrated copy. */
int countStaleCopies();
/** Legacy files without one (files that do not parse count here). */
int countUnmigrated();

enum class Outcome
{
    migrated = 0,
    skipped = 1,
    failed = 2
};

struct FileOutcome
{
    Outcome outcome = Outcome::failed;
    std::string line;
};

/** Moves one legacy file into the folder of its algorithm, rewriting its group attributes. A
    file of the same name there that is not a copy of the same preset is kept: the moved one
    takes the next free name and its line says so. */
FileOutcome migratePresetFile (const juce::File& legacyFile);

/** Worker of the soft-column migration: moves every legacy file. */
Result migrateAll (Progress& progress);
/** Worker of the stale-copies migration: deletes legacy files that have a newer copy. */
Result removeStaleCopies (Progress& progress);

/** Deletes the legacy folder when it holds nothing visible (hidden and dot-named entries go with it). */
void removeLegacyFolderIfEmpty();

/** The manual migration, blocked until the user is signed in. */
Definition makeDefinition (std::function<bool()> isSignedIn, std::function<void()> requestSignIn);
/** The silent clean-up of stale copies. */
Definition makeStaleCopiesDefinition();
} // namespace Migration::SoftColumnPresets
