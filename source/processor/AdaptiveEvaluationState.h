#pragma once

#include "analysis/SeqlockSlot.h"
#include "engine/adaptive/EvidenceCurves.h"

#include <array>
#include <atomic>
#include <cstdint>

/** How the first shadow's output compared with the processor's own in the last block it ran.
    Written by the audio thread, read anywhere. */
struct ShadowParityReport
{
    std::atomic<bool> inputLevelingEnabled { false }, valid { false }, validCopy { false };
    std::atomic<uint64_t> comparisonCount { 0 }, timeMs { 0 };
    std::atomic<float> shadowInputPeak { 0.0f }, mainOutputPeak { 0.0f }, shadowOutputPeak { 0.0f };
    std::atomic<float> maxDifference { 0.0f }, rmsDifference { 0.0f };
    std::atomic<int32_t> comparedValues { 0 };
};

/** The figures of the three evidence lanes of an adaptive evaluation. The audio thread writes
    them; the editor and the trace read them without a lock. */
struct AdaptiveLaneFigures
{
    struct Lane
    {
        std::atomic<float> offsetDb { 0.0f };
        std::array<std::atomic<float>, 5> results {}; // lane A: results 0, 2, 3, 4, 5; B and C: 0, 3, 5
        std::atomic<float> progress { 0.0f };
        std::atomic<int32_t> auxValue { 0 };
        std::atomic<float> auxLevelDb { -100.0f };
        std::atomic<int32_t> stage { 0 };

        void clear() noexcept
        {
            offsetDb.store (0.0f);
            for (auto& r : results)
                r.store (0.0f);
            progress.store (0.0f);
            auxValue.store (0);
            auxLevelDb.store (-100.0f);
            stage.store (0);
        }
    };

    Lane laneA, laneB, laneC; // lane A's offset is the shown copy of the proposal

    std::atomic<int32_t> displayEvent { 0 }; // 1 a candidate moved, 3 a value was committed
    std::atomic<bool> commitPending { false };
    std::atomic<bool> laneBWarm { false };
    std::atomic<int32_t> shadowLaneDelaySamples { 0 }, shadowLaneSpanSamples { 0 };
    std::atomic<float> laneAHandoverOffsetDb { 0.0f };
    std::atomic<bool> laneBPeakNoted { false };
    // The highest engagement count the run's driving analysers reached: the three-lane run hands
    // over to lane C (still in its baseline) and resets every shadow when it ends, and the
    // timeline still has to see that the run engaged. A new run clears it.
    std::atomic<int32_t> tracedEngagementCount { 0 };

    std::atomic<float> laneAEvidenceOffsetDb { 0.0f };
    std::atomic<float> evidenceAMomentary { 0.0f }, evidenceBRms { 0.0f }, evidenceBMomentary { 0.0f };
    std::atomic<float> evidenceCRms { 0.0f }, evidenceCMomentary { 0.0f };
    std::atomic<bool> evidenceAReady { false }, evidenceBReady { false }, evidenceCReady { false };
    std::atomic<uint64_t> evidenceARun { 0 }, evidenceBRun { 0 }, evidenceCRun { 0 };

    /** Every lane figure, countdown, evidence value, flag and run number back to 0. */
    void clear() noexcept
    {
        laneA.clear();
        laneB.clear();
        laneC.clear();
        displayEvent.store (0);
        laneBWarm.store (false);
        shadowLaneDelaySamples.store (0);
        shadowLaneSpanSamples.store (0);
        laneAHandoverOffsetDb.store (0.0f);
        laneBPeakNoted.store (false);
        tracedEngagementCount.store (0);
        clearEvidence();
    }

    void clearEvidence() noexcept
    {
        laneAEvidenceOffsetDb.store (0.0f);
        for (auto* e : { &evidenceAMomentary, &evidenceBRms, &evidenceBMomentary, &evidenceCRms, &evidenceCMomentary })
            e->store (0.0f);
        for (auto* r : { &evidenceAReady, &evidenceBReady, &evidenceCReady })
            r->store (false);
        for (auto* r : { &evidenceARun, &evidenceBRun, &evidenceCRun })
            r->store (0);
    }
};

/** The processor's evidence curve: the audio thread keeps its own copy and publishes it whole
    after each change; readers take a consistent copy or none. */
class PublishedEvidenceCurve
{
public:
    PublishedEvidenceCurve() { slot.initialise (EvidenceCurves {}); }

    /** Audio thread. */
    EvidenceCurves& working() noexcept { return curve; }
    void publish() noexcept { slot.write (curve); }

    /** Any thread: false when the copy was torn twice (try again later). */
    bool read (EvidenceCurves& destination) const noexcept { return slot.read (destination); }

private:
    EvidenceCurves curve;
    SeqlockSlot<EvidenceCurves> slot {};
};
