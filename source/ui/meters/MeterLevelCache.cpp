/*
 * Fills the level array that a panel's meters read, from one of two sources. refresh prefers the
 * hub's published block, which replaces all eighteen values. Failing that, it reads waiting
 * records from the metering ring and keeps the highest peak per channel, which replaces only the
 * four input and output peaks. The getters point into the same array, so a meter sees new values
 * at its next read.
 */
#include "ui/meters/MeterLevelCache.h"

#include <cmath>

namespace
{
float peakDb (float sample) noexcept
{
    // The floor is -100 dB: 0.5 gives about -6.02, and zero skips the logarithm, which would be
    // minus infinity.
    const auto magnitude = std::abs (sample);
    return magnitude > 0.0f ? juce::jmax (20.0f * std::log10 (magnitude), -100.0f) : -100.0f;
}
} // namespace

void MeterLevelCache::reset() noexcept
{
    // Indices 0 to 11 are the input and output groups; 12 to 17 are drive, where 0 dB means no
    // gain reduction.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = i < (size_t) (2 * valuesPerGroup) ? -100.0f : 0.0f;
}

bool MeterLevelCache::refresh (YSRALimiterAudioProcessor& processor, int blockIndex, int readerSlot, juce::int64 notBeforeTicks) noexcept
{
    auto* hub = processor.getVisualizationHub();
    auto* display = hub != nullptr ? hub->getDisplayState() : nullptr;

    if (display != nullptr)
    {
        const auto& block = display->blocks[(size_t) juce::jlimit (0, 1, blockIndex)];
        // The acquire load comes first so that the timestamp and levels are not read ahead of the
        // flag. The flag is not cleared here, so several refreshes may copy the same block.
        if (block.fresh.load (std::memory_order_acquire) && block.timestamp.load (std::memory_order_relaxed) >= notBeforeTicks)
        {
            const auto copyGroup = [this, &block] (Group group, MeterBlock::Level peakL, MeterBlock::Level peakR,
                                       MeterBlock::Level rmsL, MeterBlock::Level rmsR)
            {
                set (group, leftPeak, block.get (peakL));
                set (group, rightPeak, block.get (peakR));
                const auto left = block.get (rmsL), right = block.get (rmsR);
                set (group, leftRms, left);
                set (group, rightRms, right);
                // The readouts repeat the RMS (for drive, the mean) values, not the peaks.
                set (group, leftReadout, left);
                set (group, rightReadout, right);
            };
            copyGroup (input, MeterBlock::peakInputLeft, MeterBlock::peakInputRight, MeterBlock::rmsInputLeft, MeterBlock::rmsInputRight);
            copyGroup (output, MeterBlock::peakOutputLeft, MeterBlock::peakOutputRight, MeterBlock::rmsOutputLeft,
                MeterBlock::rmsOutputRight);
            copyGroup (drive, MeterBlock::gainReductionPeakLeft, MeterBlock::gainReductionPeakRight,
                MeterBlock::gainReductionMeanLeft, MeterBlock::gainReductionMeanRight);
            return true;
        }
    }

    // Nothing published yet: the peaks straight from the ring. A torn record stays for the
    // next pass, which tries the same slot again.
    auto& ring = processor.getDisplayRings().meterFifo;
    // The count is taken once, so the loop ends even if one slot stays unreadable or new records
    // keep arriving.
    const auto passes = juce::jmin (ring.getNumReady (readerSlot), maxRingRecordsPerRefresh);
    float inL = -100.0f, inR = -100.0f, outL = -100.0f, outR = -100.0f;
    MeterRecord record;
    for (int i = 0; i < passes; ++i)
    {
        if (! ring.readRecord (readerSlot, record))
            continue;
        inL = juce::jmax (inL, peakDb (record.inputLeft));
        inR = juce::jmax (inR, peakDb (record.inputRight));
        outL = juce::jmax (outL, peakDb (record.outputLeft));
        outR = juce::jmax (outR, peakDb (record.outputRight));
    }

    // With no record read these are still -100, so the peaks drop rather than hold their last
    // values.
    set (input, leftPeak, inL);
    set (input, rightPeak, inR);
    set (output, leftPeak, outL);
    set (output, rightPeak, outR);
    return false;
}
