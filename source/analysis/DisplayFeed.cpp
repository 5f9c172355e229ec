/*
 * Fans one audio block out to the display rings and, when given, the hub. Both paths reserve a run
 * of sample indexes first, then push record by record, so the indexed rings stay in step. The
 * bypassed path leaves the stereo-pair rings untouched.
 */
#include "analysis/DisplayFeed.h"

#include "analysis/VisualizationHub.h"

namespace DisplayFeed
{
void writeProcessedBlock (DisplayRings& rings,
    const float* const* input,
    const float* const* output,
    int numChannels,
    const float* gainLeft,
    const float* gainRight,
    int numSamples,
    const DspStateRecord& blockSnapshot,
    float stateCode,
    VisualizationHub* hub) noexcept
{
    if (numChannels < 1 || input == nullptr || output == nullptr)
        return;

    // Mono reads channel 0 twice, and the left gain with it, whatever gainRight holds.
    const int second = numChannels > 1 ? 1 : 0;
    const float* gainR = numChannels > 1 ? gainRight : gainLeft;

    // Must come before the counter moves: a negative count cast to unsigned would throw the index
    // far off.
    if (numSamples <= 0)
        return;

    // One atomic step per block instead of per sample gives the same consecutive indexes.
    const auto firstIndex = rings.displaySampleCounter.fetch_add ((uint64_t) numSamples, std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        // With the counter at 1000, a block of 4 takes 1000 to 1003 and the next starts at 1004.
        const auto sampleIndex = firstIndex + (uint64_t) i;
        const MeterRecord m { input[0][i],
            input[second][i],
            output[0][i],
            output[second][i],
            gainLeft != nullptr ? gainLeft[i] : 1.0f,
            gainR != nullptr ? gainR[i] : 1.0f };

        rings.meterFifo.push (m);
        rings.waveformFifo.push (m, sampleIndex);
        rings.dspStateFifo.push (blockSnapshot, stateCode, sampleIndex);
    }

    if (hub != nullptr)
        hub->pushPolarBlock (input[0], input[second], numSamples);

    // These pairs carry no sample index, so they can follow in a loop of their own.
    for (int i = 0; i < numSamples; ++i)
    {
        const StereoPair pair { output[0][i], output[second][i] };
        rings.vectorscopeFifo.push (pair);
        rings.spectrumFifo.push (pair);
        rings.polarSampleFifo.push (pair);
        rings.polarLevelFifo.push (pair);
    }
}

void writeBypassedBlock (DisplayRings& rings,
    const float* const* channels,
    int numChannels,
    int numSamples,
    VisualizationHub* hub) noexcept
{
    if (numSamples <= 0)
        return;

    const DspStateRecord idle {};
    // Unlike the processed path, a mono block leaves the right side at 0 instead of repeating the
    // left, and a block without channels still advances the counter with silent records.
    const bool hasLeft = channels != nullptr && numChannels > 0;
    const bool hasRight = channels != nullptr && numChannels > 1;
    const auto firstIndex = rings.displaySampleCounter.fetch_add ((uint64_t) numSamples, std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto sampleIndex = firstIndex + (uint64_t) i;
        const float l = hasLeft ? channels[0][i] : 0.0f;
        const float r = hasRight ? channels[1][i] : 0.0f;
        const MeterRecord m { l, r, l, r, 1.0f, 1.0f };

        rings.meterFifo.push (m);
        rings.waveformFifo.push (m, sampleIndex);
        rings.dspStateFifo.push (idle, 3.0f, sampleIndex);

        if (hub != nullptr)
            hub->pushPolarSample (l, r);
    }
}
} // namespace DisplayFeed
