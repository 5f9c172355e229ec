#pragma once

#include "processor/YSRALimiterAudioProcessor.h"

#include <array>
#include <functional>

/** The eighteen level values a meter panel shows: three groups (input, output, drive) of six
    (left and right peak, left and right RMS, left and right readout), in dB. For the drive group
    peak and RMS are the gain reduction's peak and mean, in positive dB.

    Filled on the message thread from a metering thread's published block, or, before anything
    was published, from the peaks of the metering ring read on the panel's own reader slot.
    The sections' meters read the values through the getters. Message thread only.
*/
class MeterLevelCache
{
public:
    enum Group
    {
        input,
        output,
        drive
    };

    enum Entry
    {
        leftPeak,
        rightPeak,
        leftRms,
        rightRms,
        leftReadout,
        rightReadout
    };

    static constexpr int valuesPerGroup = 6;
    static constexpr int maxRingRecordsPerRefresh = 1024;

    MeterLevelCache() noexcept { reset(); }

    /** Input and output at -100 dB, drive at 0 dB. */
    void reset() noexcept;

    /** Copies block `blockIndex` of the hub's display state when it is fresh and was published
        at or after `notBeforeTicks` (high-resolution ticks) (true); otherwise reads at most 1024
        records of the metering ring on `readerSlot` into the input and output peaks, leaving
        every other value as it was (false). */
    bool refresh (YSRALimiterAudioProcessor& processor, int blockIndex, int readerSlot, juce::int64 notBeforeTicks = 0) noexcept;

    float get (Group group, Entry entry) const noexcept { return levels[(size_t) (group * valuesPerGroup + entry)]; }
    void set (Group group, Entry entry, float value) noexcept { levels[(size_t) (group * valuesPerGroup + entry)] = value; }

    /** A getter of one value, for a meter's callbacks; valid while this cache lives. */
    std::function<float()> getter (Group group, Entry entry) const
    {
        const auto* value = &levels[(size_t) (group * valuesPerGroup + entry)];
        return [value]
        { return *value; };
    }

private:
    std::array<float, 3 * valuesPerGroup> levels {};
};
