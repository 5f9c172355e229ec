/*
 * Turns stored evaluations into one suggested drive by running them again through the analyser
 * with the settings passed in. evaluate calls replayLane for five combinations of lane and level
 * type and takes a weighted mean of their drives. When lanes 2 and 3 have no records, it uses the
 * RMS replay of lane 1 instead.
 */
#include "engine/adaptive/EvidenceList.h"

#include "engine/adaptive/AdaptiveDriveAnalyzer.h"

#include <algorithm>

void EvidenceList::append (int count, const EvidenceRecord* batchRecords)
{
    const auto n = (size_t) std::clamp (count, 0, EvidenceBatch::capacity);
    // The inner min keeps the unsigned subtraction from wrapping; records that no longer fit are
    // dropped from the end of the batch.
    const auto room = maximumRecords - std::min (maximumRecords, records.size());
    records.insert (records.end(), batchRecords, batchRecords + std::min (n, room));
}

EvidenceResult EvidenceList::replayLane (int lane, bool momentary, const EvidenceParameters& parameters, double sampleRate) const noexcept
{
    AdaptiveDriveAnalyzer analyser;
    analyser.setSampleRate (sampleRate);
    // reset comes before startInRamp because it returns the phase to baseline.
    analyser.reset();
    analyser.configure (parameters);
    // The second lane starts where its live run did: ramping, without a baseline.
    if (lane == 2)
        analyser.startInRamp();

    EvidenceResult result;
    for (const auto& r : records)
    {
        if (r.lane != lane)
            continue;

        result.found = true;
        result.runNumber = r.runNumber;
        if (momentary)
            analyser.updateLoudnessTrend (r.inputMomentaryDb, r.outputMomentaryDb, r.peak, r.gainReductionDb);
        else
            analyser.updateLoudnessTrend (r.inputRmsDb, r.outputRmsDb, r.peak, r.gainReductionDb);

        // The replay stops at the hold, so later records of the lane change nothing. If the
        // records run out first, finished stays false and the drive is what the ramp had reached.
        if (analyser.phase == AdaptiveDriveAnalyzer::hold)
        {
            result.finished = true;
            break;
        }
    }

    result.driveDb = result.scaledDriveDb = analyser.driveOffsetDb;
    result.holdReason = analyser.holdReason;
    return result;
}

EvidenceResult EvidenceList::evaluate (const EvidenceParameters& p, double sampleRate) const noexcept
{
    if (records.empty())
        return {};

    const EvidenceResult lanes[5] = { replayLane (1, true, p, sampleRate), replayLane (2, false, p, sampleRate),
        replayLane (2, true, p, sampleRate), replayLane (3, false, p, sampleRate), replayLane (3, true, p, sampleRate) };

    EvidenceResult result;
    if (lanes[1].found || lanes[2].found || lanes[3].found || lanes[4].found)
    {
        result.found = true;
        // A lane without records is not finished, so all three lanes must be present and held.
        result.finished = std::all_of (std::begin (lanes), std::end (lanes), [] (const auto& l)
            { return l.finished; });
        result.runNumber = lanes[3].runNumber != 0 ? lanes[3].runNumber : lanes[4].runNumber;
        for (size_t i = 0; i < 5; ++i)
            result.laneDrivesDb[i] = lanes[i].driveDb;
        result.holdReason = lanes[3].holdReason;

        const float w[5] = { p.weightA1Momentary, p.weightBRms, p.weightBMomentary, p.weightCRms, p.weightCMomentary };
        float sum = 0.0f, weighted = 0.0f;
        for (size_t i = 0; i < 5; ++i)
        {
            sum += w[i];
            weighted += w[i] * lanes[i].driveDb;
        }
        // Weights 1, 0.7, 1, 1.5, 1 and drives 6, 5, 6, 4, 5 give 26.5 / 5.2, about 5.1 dB. A lane
        // without records still counts with its weight at 0 dB and pulls the mean down. The lower
        // bound avoids dividing by 0 when all weights are 0.
        result.driveDb = weighted / std::max (sum, 0.0001f);
        result.scaledDriveDb = result.driveDb * p.targetPercent;
        return result;
    }

    // The momentary replay of lane 1 is reported in laneDrivesDb here but has no part in the
    // suggested drive.
    const auto single = replayLane (1, false, p, sampleRate);
    result.found = single.found;
    result.finished = single.finished;
    result.driveDb = single.driveDb;
    result.scaledDriveDb = single.driveDb * p.targetPercent;
    result.runNumber = single.runNumber;
    result.holdReason = single.holdReason;
    result.laneDrivesDb[0] = lanes[0].driveDb;
    return result;
}
