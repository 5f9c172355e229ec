#include "analysis/LoudnessMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
bool isUsableRate (double rate) noexcept
{
    return std::isfinite (rate) && rate > 0.0;
}
} // namespace

void LoudnessMeter::prepare (double sampleRateHz) noexcept
{
    sampleRate = isUsableRate (sampleRateHz) ? sampleRateHz : 48000.0;
    clear();
}

void LoudnessMeter::clear() noexcept
{
    if (initialised)
        resetMeasurement();

    filter.release();
    storedRate = -1.0;
    blockLength = 0.0;
    samplesInBlock = 0.0;
    blockSlot = 0;
    completedBlocks = 0.0;
    accumulators = {};
    blockPowers = {};
    result = -100.0;
    initialised = true;
    reading.store (floorLufs, std::memory_order_relaxed);
}

void LoudnessMeter::resetReading() noexcept
{
    if (initialised)
    {
        resetMeasurement();
        initialised = false;
    }
    reading.store (floorLufs, std::memory_order_relaxed);
}

void LoudnessMeter::beginProcess() noexcept
{
    if (resetRequested.exchange (false, std::memory_order_acq_rel))
        resetReading();

    if (! initialised)
        clear();
}

float LoudnessMeter::process (const float* left, const float* right, int frames) noexcept
{
    beginProcess();

    if (left == nullptr || frames <= 0)
        return getReading();

    measureFrames (left, right == nullptr ? left : right, frames);
    return getReading();
}

void LoudnessMeter::measureFrames (const float* left, const float* right, int frames) noexcept
{
    // What measure() does with the chunks of doubles, straight from the floats: the filter and
    // the block sums run in one pass, cut at the same chunk and block boundaries.
    startWindowIfNeeded (sampleRate, false);
    for (int done = 0; done < frames;)
    {
        const int m = std::min (chunkFrames, frames - done);
        for (int pos = 0; pos < m;)
        {
            const int k = (int) std::min (blockLength - samplesInBlock, (double) (m - pos));
            double sumLeft = 0.0, sumRight = 0.0;
            filter.filterAndSumSquares (left + done + pos, right + done + pos, k, normaliser, sumLeft, sumRight);
            addToBlock (sumLeft, sumRight, k);
            pos += k;
        }
        done += m;
    }
    storeReading();
}

void LoudnessMeter::storeReading() noexcept
{
    const auto value = (float) result;
    reading.store (std::isfinite (value) ? value : floorLufs, std::memory_order_relaxed);
}

void LoudnessMeter::processPair (LoudnessMeter& a, const float* aLeft, const float* aRight, LoudnessMeter& b,
    const float* bLeft, const float* bRight, int frames) noexcept
{
    if (&a == &b || aLeft == nullptr || bLeft == nullptr || frames <= 0)
    {
        a.process (aLeft, aRight, frames);
        b.process (bLeft, bRight, frames);
        return;
    }

    a.beginProcess();
    b.beginProcess();
    aRight = aRight == nullptr ? aLeft : aRight;
    bRight = bRight == nullptr ? bLeft : bRight;
    a.startWindowIfNeeded (a.sampleRate, false);
    b.startWindowIfNeeded (b.sampleRate, false);

    // Segments end at chunk and block boundaries; when both meters are at the same point of
    // their blocks, each segment is the same length for both and one pass filters the two.
    if (a.blockLength != b.blockLength || a.samplesInBlock != b.samplesInBlock)
    {
        a.measureFrames (aLeft, aRight, frames);
        b.measureFrames (bLeft, bRight, frames);
        return;
    }

    std::array<double, 4> sums {};
    for (int done = 0; done < frames;)
    {
        const int m = std::min (chunkFrames, frames - done);
        for (int pos = 0; pos < m;)
        {
            const int k = (int) std::min (a.blockLength - a.samplesInBlock, (double) (m - pos));
            const auto at = done + pos;
            KWeightingFilter::filterAndSumSquaresPair (a.filter, aLeft + at, aRight + at, a.normaliser, b.filter,
                bLeft + at, bRight + at, b.normaliser, k, sums);
            a.addToBlock (sums[0], sums[1], k);
            b.addToBlock (sums[2], sums[3], k);
            pos += k;
        }
        done += m;
    }
    a.storeReading();
    b.storeReading();
}

float LoudnessMeter::processBuffer (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    if (channels <= 0)
        return getReading();

    const float* left = buffer.getReadPointer (0);
    const float* right = channels > 1 ? buffer.getReadPointer (1) : left;
    return process (left, right, buffer.getNumSamples());
}

double LoudnessMeter::measure (const double* planar, int frames, double rate, bool restart) noexcept
{
    startWindowIfNeeded (rate, restart);

    if (frames <= 0)
        return result;

    // Longer blocks than the working area go through in chunks; it is never overrun.
    for (int done = 0; done < frames;)
    {
        const int m = std::min (chunkFrames, frames - done);
        double* yl = weighted.data();
        double* yr = weighted.data() + chunkFrames;
        filter.processChannels (planar + done, planar + frames + done, yl, yr, m);
        accumulate (yl, yr, m);
        done += m;
    }

    return result;
}

void LoudnessMeter::startWindowIfNeeded (double rate, bool restart) noexcept
{
    if (! isUsableRate (rate))
        rate = 48000.0;

    if (rate != storedRate || restart || blockLength <= 0.0)
    {
        // The filter is designed for the rate actually measured, on or off the usual table.
        filter.setDesignRate (rate);
        filter.setUp();
        blockLength = std::max (std::floor (rate * 0.10000000000000003), 1.0);
        normaliser = blockLength * 3.999999999999999;
        samplesInBlock = 0.0;
        blockSlot = 0;
        completedBlocks = 0.0;
        accumulators = {};
        blockPowers = {};
        result = -100.0;
        storedRate = rate;
    }
}

void LoudnessMeter::accumulate (const double* yl, const double* yr, int frames) noexcept
{
    for (int pos = 0; pos < frames;)
    {
        const int k = (int) std::min (blockLength - samplesInBlock, (double) (frames - pos));
        double sumLeft = 0.0, sumRight = 0.0;
        for (int i = pos; i < pos + k; ++i)
        {
            sumLeft += yl[i] * yl[i] / normaliser;
            sumRight += yr[i] * yr[i] / normaliser;
        }
        addToBlock (sumLeft, sumRight, k);
        pos += k;
    }
}

void LoudnessMeter::addToBlock (double sumLeft, double sumRight, int frames) noexcept
{
    accumulators[0] += sumLeft;
    accumulators[1] += sumRight;
    samplesInBlock += frames;

    if (samplesInBlock >= blockLength)
    {
        blockPowers[0][(size_t) blockSlot] = accumulators[0];
        blockPowers[1][(size_t) blockSlot] = accumulators[1];

        if (completedBlocks + 1.0 > 3.0)
        {
            double sum = 0.0;
            for (const auto& channel : blockPowers)
                for (const double p : channel)
                    sum += p;
            result = sum > 0.0 ? 10.0 * std::log10 (sum) - 0.691 : -100.0;
        }

        samplesInBlock = 0.0;
        accumulators = {};
        blockSlot = (blockSlot + 1) % 4;
        completedBlocks += 1.0;
    }
}
