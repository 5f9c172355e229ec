#pragma once

#include "ui/foundation/LanguageSelection.h"

/** The adaptive timeline's built-in seven-language texts (en, ru, jp, pt, de, es, fr). */
namespace AdaptTimelineTexts
{
/** Hold reason 1 to 3; nullptr for any other reason. */
LocalisedTextTable* holdReason (int reason);
/** Decision 1 analysing, 2 ready, 3 switched, anything else disabled. */
LocalisedTextTable& decision (int decision);
extern LocalisedTextTable analysingSummary;
extern LocalisedTextTable phasePrefix;
extern LocalisedTextTable drivePrefix;
extern LocalisedTextTable laneBWait;

/** Tooltips, in the order the overlay sets them. */
enum class Tip
{
    overlay,
    inputLeveling,
    summary,
    reset,
    advanced,
    expand,
    evidence,
    peakGate,
    targetPercent,
    bend,
    grCount,
    maxDrive,
    grThreshold,
    peakThreshold,
    rampRate,
    evalInterval,
    velocityFloor,
    weightA1Mom,
    weightBRms,
    weightBMom,
    weightCRms,
    weightCMom,
    baseline,
    shadowMode
};
LocalisedTextTable& tooltip (Tip tip);
} // namespace AdaptTimelineTexts
