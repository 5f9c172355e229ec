/*
 * Holds the fixed list of limiter-slot-1 parameter names with their slot-2 twins and turns it into
 * one lookup map for each direction. Both maps are filled from the same row, so a pair added to
 * the list appears in both at once.
 */
#include "presets/LimiterSlotTwinMaps.h"

const LimiterSlotTwinMaps& buildLimiterSlotTwinMaps()
{
    // The lambda runs once, at the first call. The language guards the initialisation of a
    // function-local static, so threads that arrive meanwhile wait for the finished maps.
    static const LimiterSlotTwinMaps maps = []
    {
        // Slot-1 name first, slot-2 name second. Two spellings occur: "typeLimiter1Slot1" changes
        // its "Limiter1", "standardAttackL1S1" changes its "L1", and the trailing "Slot1" or "S1"
        // stays the same on both sides.
        static const char* const pairs[][2] = {
            { "typeLimiter1Slot1", "typeLimiter2Slot1" },
            { "attackLimiter1Slot1", "attackLimiter2Slot1" },
            { "releaseLimiter1Slot1", "releaseLimiter2Slot1" },
            { "lookaheadLimiter1Slot1", "lookaheadLimiter2Slot1" },
            { "maxFilterCutoffLimiter1Slot1", "maxFilterCutoffLimiter2Slot1" },
            { "maxFilterSlopeLimiter1Slot1", "maxFilterSlopeLimiter2Slot1" },
            { "maxFilterEnableLimiter1Slot1", "maxFilterEnableLimiter2Slot1" },
            { "attackSimpleLimiter1Slot1", "attackSimpleLimiter2Slot1" },
            { "releaseSimpleLimiter1Slot1", "releaseSimpleLimiter2Slot1" },
            { "lookaheadSimpleLimiter1Slot1", "lookaheadSimpleLimiter2Slot1" },
            { "kneeWidthSimpleLimiter1Slot1", "kneeWidthSimpleLimiter2Slot1" },
            { "makeupGainSimpleLimiter1Slot1", "makeupGainSimpleLimiter2Slot1" },
            { "standardLookaheadL1S1", "standardLookaheadL2S1" },
            { "standardAttackL1S1", "standardAttackL2S1" },
            { "standardReleaseL1S1", "standardReleaseL2S1" },
            { "standardSmoothAmountL1S1", "standardSmoothAmountL2S1" },
            { "standardAutoEnvTransL1S1", "standardAutoEnvTransL2S1" },
            { "standardAutoEnvEnabledL1S1", "standardAutoEnvEnabledL2S1" },
            { "standardAutoReleaseEnabledL1S1", "standardAutoReleaseEnabledL2S1" },
            { "standardAutoEnvModeL1S1", "standardAutoEnvModeL2S1" },
            { "enhancedLookaheadL1S1", "enhancedLookaheadL2S1" },
            { "enhancedAttackL1S1", "enhancedAttackL2S1" },
            { "enhancedReleaseL1S1", "enhancedReleaseL2S1" },
            { "enhancedBiquadCutoffL1S1", "enhancedBiquadCutoffL2S1" },
            { "enhancedRunningAvgSizeL1S1", "enhancedRunningAvgSizeL2S1" },
            { "enhancedRunningAvgWeightL1S1", "enhancedRunningAvgWeightL2S1" },
            { "enhancedMaxFilterLengthL1S1", "enhancedMaxFilterLengthL2S1" },
            { "enhancedMaxFilterHoldL1S1", "enhancedMaxFilterHoldL2S1" },
        };

        LimiterSlotTwinMaps built;
        for (const auto& pair : pairs)
        {
            // emplace keeps an entry that already exists, so a name must appear in one row only; a
            // repeated slot-1 name would keep its first twin here while the reverse map took both
            // rows.
            built.l1ToL2.emplace (pair[0], pair[1]);
            built.l2ToL1.emplace (pair[1], pair[0]);
        }
        return built;
    }();
    return maps;
}
