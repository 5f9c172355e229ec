#include "processor/YSRALimiterAudioProcessor.h"

#include <cmath>

bool YSRALimiterAudioProcessor::isAdaptiveEvaluationBusy() const noexcept
{
    const auto phase = adaptivePhase.load (std::memory_order_relaxed);
    return (phase != 0 && phase != 5) || adaptiveRunActive.load (std::memory_order_relaxed)
           || laneBCollecting.load (std::memory_order_relaxed);
}

bool YSRALimiterAudioProcessor::commitAdaptiveDrive()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return false;

    auto* drive = parameters.getParameter ("drive");
    auto* leveling = parameters.getParameter ("inputLevelingEnabled");
    if (drive == nullptr || leveling == nullptr)
        return false;

    // An offset that is not a number adds nothing rather than poisoning the drive.
    const auto rawOffset = adaptiveDriveOffsetDb.load();
    const auto offset = std::isfinite (rawOffset) ? juce::jmax (rawOffset, 0.0f) : 0.0f;
    const auto current = currentPlainValue (*drive);
    const auto committed = juce::jlimit (0.0f, 20.0f, current + offset);
    const auto changed = std::abs (committed - current) > 0.0001f;
    const auto levelingOn = currentPlainValue (*leveling) > 0.5f;

    // Queued first, the label names the one entry that the writes below fall into.
    if (changed || levelingOn || offset > 0.0001f)
        queueHistoryLabel ("Commit adaptive drive");

    if (changed)
        setParameterPlain ("drive", committed);

    // The least form of the hand-over: the offset goes to 0 right after the raised drive, so
    // one block may still play both. The evaluation's own hand-over is to close that gap.
    adaptiveDriveOffsetDb.store (0.0f);

    if (levelingOn)
        setParameterPlain ("inputLevelingEnabled", 0.0f);

    inputLevelingResetRequested.store (true);
    return true;
}
