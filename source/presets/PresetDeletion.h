#pragma once

#include "presets/PresetInfo.h"
#include "presets/PresetOutcomes.h"

/*  Deleting a user preset, without the dialogs: the refusals, the file, a second copy of the
    same preset in the shared USER folder of its limiter type, and the deletion log, which
    records only identifiers of files that are really gone. Message thread.
*/
namespace PresetDeletion
{
/** Why a preset may not be deleted (factory flag or FACTORY path, mood preset, outside any
    USER tree, file missing), as a notice whose "{0}" is the preset's name; success when it
    may be. */
PresetOperationOutcome checkDeletable (const PresetInfo& preset);

/** The same-named preset in <shared root>/USER/<limiter-type category> for a preset of a
    limiter-type folder; an empty path when there is none. */
juce::File findUserCopyOfPreset (const juce::File& presetFile);

/** Deletes the preset (after checkDeletable) and its user copy when that is another file of
    the same preset_uuid; each file that was deleted is recorded in the deletion log. A file
    that cannot be deleted gives "presetdialog_error_delete_failed_message" and is kept, with
    nothing recorded. */
PresetOperationOutcome deletePreset (const PresetInfo& preset);
} // namespace PresetDeletion
