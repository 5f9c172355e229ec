/*
 * Builds the tables that map a preset group id to the parameter ids it covers, together with a
 * display name, description and two numeric codes. Hand-written and generated id lists come first,
 * a merged and deduplicated list is made from many of them, and a constant map then stores its own
 * copy of each list it uses. Callers reach the map through a lookup that ignores letter case and
 * falls back to the full state group. The lists are built during static initialisation, so
 * initialisers of globals in other source files must not rely on them being ready.
 */
#include "processor/ParameterNameTables.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace ParameterNameTables
{
// Definitions in this one file are initialised top to bottom, which is the building
// order the derived lists rely on.

const IdList ysraPass1L1Ids { "typeLimiter1Slot1", "attackLimiter1Slot1", "releaseLimiter1Slot1", "lookaheadLimiter1Slot1", "maxFilterCutoffLimiter1Slot1", "maxFilterSlopeLimiter1Slot1", "maxFilterEnableLimiter1Slot1" };
// The second-stage lists add a threshold id and enabledSimpleLimiter2Slot1, neither of which
// appears in the first-stage lists. That enable id is the same string in all four second-stage
// lists, and the type id is likewise shared within each stage, so renaming either means editing
// every list that holds it.
const IdList ysraPass1L2Ids { "typeLimiter2Slot1", "attackLimiter2Slot1", "releaseLimiter2Slot1", "lookaheadLimiter2Slot1", "maxFilterCutoffLimiter2Slot1", "maxFilterSlopeLimiter2Slot1", "maxFilterEnableLimiter2Slot1", "thresholdLimiter2Slot1", "enabledSimpleLimiter2Slot1" };
const IdList simpleL1Ids { "typeLimiter1Slot1", "attackSimpleLimiter1Slot1", "releaseSimpleLimiter1Slot1", "lookaheadSimpleLimiter1Slot1", "kneeWidthSimpleLimiter1Slot1" };
const IdList simpleL2Ids { "typeLimiter2Slot1", "attackSimpleLimiter2Slot1", "releaseSimpleLimiter2Slot1", "lookaheadSimpleLimiter2Slot1", "kneeWidthSimpleLimiter2Slot1", "thresholdSimpleLimiter2Slot1", "enabledSimpleLimiter2Slot1" };
const IdList standardL1Ids { "typeLimiter1Slot1", "standardLookaheadL1S1", "standardAttackL1S1", "standardReleaseL1S1", "standardSmoothAmountL1S1", "standardAutoEnvTransL1S1", "standardAutoEnvEnabledL1S1", "standardAutoReleaseEnabledL1S1", "standardAutoEnvModeL1S1" };
const IdList standardL2Ids { "typeLimiter2Slot1", "standardThresholdL2S1", "standardLookaheadL2S1", "standardAttackL2S1", "standardReleaseL2S1", "standardSmoothAmountL2S1", "standardAutoEnvTransL2S1", "standardAutoEnvEnabledL2S1", "standardAutoReleaseEnabledL2S1", "standardAutoEnvModeL2S1", "enabledSimpleLimiter2Slot1" };
const IdList enhancedL1Ids { "typeLimiter1Slot1", "enhancedLookaheadL1S1", "enhancedAttackL1S1", "enhancedReleaseL1S1", "enhancedRunningAvgSizeL1S1", "enhancedRunningAvgWeightL1S1", "enhancedMaxFilterLengthL1S1", "enhancedMaxFilterHoldL1S1" };
const IdList enhancedL2Ids { "typeLimiter2Slot1", "enhancedThresholdL2S1", "enhancedLookaheadL2S1", "enhancedAttackL2S1", "enhancedReleaseL2S1", "enhancedRunningAvgSizeL2S1", "enhancedRunningAvgWeightL2S1", "enhancedMaxFilterLengthL2S1", "enhancedMaxFilterHoldL2S1", "enabledSimpleLimiter2Slot1" };

const IdList globalColumnIds { "ch_link", "threshold", "ysraMaxFilterBufferLength", "ysraMaxFilterHoldSamples", "isYsraMaxFilter", "buff_defense" };
// Some ids here also belong to other groups: safety_enabled is in the safety list,
// outputLevelingEnabled in the soft lists and useMathFunctions in the drive reduction list.
// Loading or saving by group therefore touches them from more than one group.
const IdList multibandColumnIds { "tone", "tone_balance", "frequency_response", "reconstruction_freq_power", "freq_attack_scale", "freq_release_scale", "reconstruction_method", "driveReductionScale", "safety_enabled", "outputLevelingEnabled", "enabledSimpleLimiter2Slot1", "useMathFunctions" };
// Superset of softLegacyIds and softMvp2Ids. Only this list is merged into fullStateIds, so an id
// added to either of the narrower lists must be added here as well or the full state will miss it.
const IdList softColumnIds { "outputLevelingEnabled", "outputBlockSize", "outputOverlap", "outputPeakSmoother", "outputRmsSmoother", "softSafetyPeakSmootherMVP2", "softSafetyRmsSmootherMVP2", "softSafetyLimiterReleaseMVP2", "outputLimiterRelease", "outMaxGainDb", "outMinGainDb", "outCrestComp", "softSafetyAlgorithm", "softSafetyReferenceMode", "softSafetyDeadband", "softSafetyHoldMs", "softSafetyLookaheadMs", "softSafetyCrestBias", "softSafetyExploitAmount" };
const IdList softLegacyIds { "softSafetyAlgorithm", "outputLevelingEnabled", "outputPeakSmoother", "outputRmsSmoother", "outputLimiterRelease", "outMaxGainDb", "outMinGainDb", "outCrestComp" };
const IdList softMvp2Ids { "softSafetyAlgorithm", "outputLevelingEnabled", "outputBlockSize", "outputOverlap", "softSafetyPeakSmootherMVP2", "softSafetyRmsSmootherMVP2", "softSafetyLimiterReleaseMVP2", "softSafetyReferenceMode", "softSafetyDeadband", "softSafetyHoldMs", "softSafetyLookaheadMs", "softSafetyCrestBias", "softSafetyExploitAmount" };
const IdList safetyColumnIds { "safety_enabled", "safety_attack", "safety_release", "safety_knee" };
const IdList meterContainerIds { "input", "output", "drive" };

// Generates 49 ids: useMathFunctions plus 4 prefixes times 6 points times 2 suffixes. They run
// from ysraPass1Point0Drive to enhancedPoint5Reduction, with the Drive and Reduction ids of a
// point next to each other.
const IdList driveReductionIds = []
{
    IdList ids { "useMathFunctions" };
    for (const auto* prefix : { "ysraPass1", "simple", "standard", "enhanced" })
    {
        // Points are numbered from 0 to 5, and the number becomes part of the parameter id, so
        // changing the bound changes which ids exist in both this group and the full state.
        for (int i = 0; i < 6; ++i)
        {
            const auto point = std::string (prefix) + "Point" + std::to_string (i);
            ids.push_back (point + "Drive");
            ids.push_back (point + "Reduction");
        }
    }
    return ids;
}();

// Not merged into fullStateIds, and neither are the three lists that follow; each is reached
// through its own catalogue entry.
const IdList adaptiveInputIds { "inputLevelingEnabled", "inputBlockSize", "inputOverlap", "inputPeakSmoother", "inputRmsSmoother", "inputLimiterRelease", "inMaxGainDb", "inMinGainDb", "inCrestComp", "adaptTargetPercent", "adaptEvalIntervalMs", "adaptRampRateDbSec", "adaptVelocityFloor", "adaptMaxDriveDb", "peakAdaptThreshold", "adaptPeakGateMode", "adaptBaselineMs", "adaptShortWindowMs", "adaptIntegratedWindowMs", "adaptLongWindowMs", "adaptAccelThreshold", "adaptGrEngagementEvals", "adaptGrEngagementDb", "adaptWeightA1Momentary", "adaptWeightBRms", "adaptWeightBMomentary", "adaptWeightCRms", "adaptWeightCMomentary", "adaptShadowAnalysisMode" };

const IdList postDspEqIds { "postdsp_enabled", "postdsp_gain_db", "postdsp_wet_dry", "postdsp_fir_size", "postdsp_use_sos_filters", "postdsp_fir_linear_phase", "postdsp_sos_oversample", "postdsp_sos_freq_spacing" };
const IdList crossfeedIds { "cf_enabled", "cf_insertion_point", "cf_cutoff", "cf_highshelf", "cf_feedback_param_db", "cf_boost_db", "cf_enable_fc", "cf_approach", "cf_focus", "cf_width", "cf_input", "cf_output", "cf_wetdry", "cf_bypass", "cf_Regulate", "cf_peak_smoother", "cf_rms_smoother", "cf_limiter_release", "cf_targetSampleRate", "cf_legacyWarping" };
const IdList macroPresetIds { "macro_enabled", "macro_knob_0", "macro_knob_1", "macro_knob_2", "macro_knob_3", "macro_bipolar_0", "macro_bipolar_1", "macro_bipolar_2", "macro_bipolar_3", "macro_toggle_1", "macro_toggle_2" };

// Joins the lists in argument order and keeps duplicates. Groups are passed by address so that the
// lists themselves are not copied into the initializer list; each pointer is dereferenced
// unchecked and must not be null.
IdList concatIdGroups (std::initializer_list<const IdList*> groups)
{
    IdList result;
    for (const auto* group : groups)
        result.insert (result.end(), group->begin(), group->end());
    return result;
}

const IdList fullStateIds = []
{
    // The order of the groups does not matter here because the result is sorted below.
    auto ids = concatIdGroups ({ &ysraPass1L1Ids, &ysraPass1L2Ids, &simpleL1Ids, &simpleL2Ids, &standardL1Ids, &standardL2Ids, &enhancedL1Ids, &enhancedL2Ids, &globalColumnIds, &multibandColumnIds, &softColumnIds, &safetyColumnIds, &meterContainerIds, &driveReductionIds });

    // These ids belong to none of the group lists, so the full state is the only entry that
    // carries them. They must be appended before the sort to take part in deduplication.
    for (const auto* id : { "globalNavButton", "pass2NavButton", "autoNavButton", "safetyNavButton", "mobile_mood_smooth", "mobile_mood_balanced", "mobile_mood_aggressive" })
        ids.emplace_back (id);

    // std::unique drops only adjacent repeats, so equal ids must be brought together first. For
    // example, typeLimiter1Slot1 arrives four times, once from each first-stage list, and ends up
    // once. The sorting also means the final order is alphabetical by character code, not by
    // group.
    std::sort (ids.begin(), ids.end());
    // std::unique only moves the kept ids to the front and returns the new end; the erase removes
    // the leftover tail.
    ids.erase (std::unique (ids.begin(), ids.end()), ids.end());
    return ids;
}();

// Keys must be written in upper case, because getPresetGroup upper-cases the requested id before
// searching and could never match a key containing lower-case letters.
const std::map<std::string, PresetGroupInfo> StateChunkCatalogue = []
{
    std::map<std::string, PresetGroupInfo> table;
    // The list is taken by value and moved into the entry, so each entry owns its ids. The family
    // code comes before the ids in this parameter list but after them in PresetGroupInfo.
    const auto add = [&table] (const char* id, const char* name, const char* description, int typeCode, int familyCode, IdList ids)
    {
        // emplace leaves an existing entry untouched, so if a key were added twice the first one
        // would win without any error.
        table.emplace (id, PresetGroupInfo { name, description, typeCode, std::move (ids), familyCode });
    };

    add ("FULL_STATE", "Full State", "Complete plugin state with all parameters", 0, 0, fullStateIds);
    add ("YSRA_PASS1_L1", "Ysra pass 1 Pass 1", "YSRA Pass 1 first stage parameters", 4, 0, concatIdGroups ({ &ysraPass1L1Ids }));
    add ("YSRA_PASS1_L2", "Ysra pass 1 Pass 2", "YSRA Pass 1 second stage parameters", 5, 0, concatIdGroups ({ &ysraPass1L2Ids }));
    add ("SIMPLE_L1", "Simple pass 1", "Simple limiter first stage parameters", 6, 0, concatIdGroups ({ &simpleL1Ids }));
    add ("SIMPLE_L2", "Simple pass 2", "Simple limiter second stage parameters", 7, 0, concatIdGroups ({ &simpleL2Ids }));
    add ("STANDARD_L1", "Standard pass 1", "Standard limiter first stage parameters", 8, 0, concatIdGroups ({ &standardL1Ids }));
    add ("STANDARD_L2", "Standard pass 2", "Standard limiter second stage parameters", 9, 0, concatIdGroups ({ &standardL2Ids }));
    add ("ENHANCED_L1", "Enhanced pass 1", "Enhanced limiter first stage parameters", 10, 0, concatIdGroups ({ &enhancedL1Ids }));
    add ("ENHANCED_L2", "Enhanced pass 2", "Enhanced limiter second stage parameters", 11, 0, concatIdGroups ({ &enhancedL2Ids }));
    add ("GLOBAL_COLUMN", "Global Column", "Global parameters", 12, 0, concatIdGroups ({ &globalColumnIds }));
    add ("MULTIBAND_COLUMN", "Multiband Column", "Multiband processing parameters", 13, 0, concatIdGroups ({ &multibandColumnIds }));
    add ("SAFETY_COLUMN", "Safety Column", "Safety limiter parameters", 17, 0, concatIdGroups ({ &safetyColumnIds }));
    add ("SOFT_COLUMN", "Soft Column", "Output leveling and processing parameters (all algorithms)", 14, 0, concatIdGroups ({ &softColumnIds }));
    add ("SOFT_LEGACY", "Soft Safety Legacy", "Legacy soft safety algorithm parameters", 15, 0, concatIdGroups ({ &softLegacyIds }));
    add ("SOFT_MVP2", "Soft Safety MVP2", "MVP2 soft safety algorithm parameters", 16, 0, concatIdGroups ({ &softMvp2Ids }));
    add ("METER_CONTAINER", "METER_CONTAINER", "Input/output gain controls", 18, 0, meterContainerIds);
    add ("DRIVE_REDUCTION", "Drive Reduction Editor", "Drive reduction curve settings", 19, 0, driveReductionIds);
    add ("ADAPT_IN", "Adaptive Input", "Adaptive input gain parameters (input leveling, adaptive drive, servo)", 20, 0, adaptiveInputIds);
    add ("MACRO_PRESET", "Macro Preset", "Macro knob curve assignments and positions", 22, 5, macroPresetIds);
    // An empty id list means the entry contributes only its names and codes; code that walks the
    // ids of such a group finds nothing to iterate.
    add ("META_PRESET", "Meta Preset", "Combined full preset + macro preset snapshot", 23, 5, {});
    add ("CROSSFEED", "CROSSFEED", "Crossfeed spatial processing parameters", 24, 2, crossfeedIds);
    add ("POSTDSPEQ", "PostDSPEQ", "PostDSPEQ parameters and correction curve state", 25, 3, postDspEqIds);
    // Both graph entries use type code 26 and family code 6, so the type code alone does not
    // identify a group; the key does.
    add ("GRAPHS_FULL", "Graphs Full", "Graph panel layout for the wide (main workspace) graph panel", 26, 6, {});
    add ("GRAPHS_SPLIT", "Graphs Split", "Graph panel layout for the SPLIT right-column graph panel", 26, 6, {});
    add ("COLOR", "Color Theme", "Colour theme (ThemeSeeds) preset shared by every product", 27, 7, {});
    return table;
}();

// Returns a copy, so changing the result does not alter the catalogue. For example, "soft_mvp2"
// becomes "SOFT_MVP2" and yields type code 16, while an unknown id such as "soft-mvp2" yields the
// full state entry with type code 0. Callers that need to detect a wrong id must check the
// returned type code or name.
PresetGroupInfo getPresetGroup (const std::string& groupId)
{
    auto upper = groupId;
    // The lambda takes unsigned char because std::toupper has undefined behaviour for negative
    // values, which a plain char can hold for non-ASCII bytes.
    std::transform (upper.begin(), upper.end(), upper.begin(), [] (unsigned char c)
        { return (char) std::toupper (c); });

    if (const auto it = StateChunkCatalogue.find (upper); it != StateChunkCatalogue.end())
        return it->second;
    // The fallback depends on the FULL_STATE key staying in the catalogue; the exception below is
    // reached only if that entry is gone, and it reports the id as the caller spelled it.
    if (const auto it = StateChunkCatalogue.find ("FULL_STATE"); it != StateChunkCatalogue.end())
        return it->second;
    throw std::runtime_error ("Preset group not found: " + groupId);
}
} // namespace ParameterNameTables
