#pragma once

#include "presets/PresetInfo.h"
#include "presets/PresetOutcomes.h"

class YSRALimiterAudioProcessor;

/*  Loading a preset the user chose, without the browser's clicks and alerts. A load that
    fails changes nothing and makes nothing current. Message thread.
*/
namespace PresetLoadFlow
{
/** Applies a preset by its folder category: full state (then the limiters settle), graph
    layouts (stored for their panel mode), parameter groups; colour presets are refused (the
    colour panel applies themes). On failure the outcome carries "presetpanel_load_error_title"
    and "presetpanel_load_error_file_not_found" or "presetpanel_load_error_failed" with the
    preset's name. */
PresetOperationOutcome loadPreset (YSRALimiterAudioProcessor& processor, const PresetInfo& preset);

/** A double-click load: loadPreset, then the limiter types and navigation switches follow the
    loaded group (slot-1 type for an "_L1" group; slot 2 on and its type for "_L2"; the SOFT
    page and algorithm; the SAFETY page). Nothing follows a failed load. */
PresetOperationOutcome loadPresetAndShowIt (YSRALimiterAudioProcessor& processor, const PresetInfo& preset);

/** Every parameter but the keep-list back to its default (one history step "Factory
    defaults"), and no preset current any more. */
void performFactoryReset (YSRALimiterAudioProcessor& processor);
} // namespace PresetLoadFlow
