/*
 * Measures momentary loudness by K-weighting stereo samples, summing their squares in 100 ms
 * blocks and turning the last four block powers into one figure. A processing call first handles
 * resets, then makes sure a window exists, then cuts the frames into segments that never cross a
 * block or chunk end. The sums of each segment go to addToBlock(), the one place where blocks
 * close and the result changes, and storeReading() then publishes it for other threads. The paired
 * and fourfold entry points share filter passes between meters, and fall back to separate passes
 * when the arguments do not allow that.
 */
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
    // No usable rate equals -1, so startWindowIfNeeded() sets up the filter and the block
    // constants again before the next frames, even at an unchanged rate.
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
        // With the flag down, beginProcess() runs clear() before any more frames are measured.
        // Until then the block state keeps its old values.
        initialised = false;
    }
    reading.store (floorLufs, std::memory_order_relaxed);
}

void LoudnessMeter::beginProcess() noexcept
{
    // The exchange reads and lowers the flag in one step, so a request that arrives just after it
    // stays set for the next block. A reset leaves the meter uninitialised, hence the check for
    // clear() comes second.
    if (resetRequested.exchange (false, std::memory_order_acq_rel))
        resetReading();

    if (! initialised)
        clear();
}

float LoudnessMeter::process (const float* left, const float* right, int frames) noexcept
{
    beginProcess();

    // Unusable arguments still get here after beginProcess(), so a requested reset takes effect
    // even on a call without frames.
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
            // The segment ends at the block end or the chunk end, whichever is nearer. At 48 kHz a
            // block is 4800 frames: from an empty block, nine chunks of 512 leave 192 to go, so
            // the tenth chunk is split into 192 and 320. A full block is emptied at once by
            // addToBlock(), so k is at least 1 and the loop advances.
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
    // The finite check comes after the narrowing to float, so it covers the value that readers
    // really get.
    reading.store (std::isfinite (value) ? value : floorLufs, std::memory_order_relaxed);
}

void LoudnessMeter::processPair (LoudnessMeter& a, const float* aLeft, const float* aRight, LoudnessMeter& b,
    const float* bLeft, const float* bRight, int frames) noexcept
{
    // One meter given twice has a single filter and block state, so its two inputs must run one
    // after the other. process() also deals with a null left channel or a missing frame count for
    // each meter by itself.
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
    // Both windows must be started before the comparison below, since a cleared meter has a block
    // length of 0 until then.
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
            // The length taken from a also fits b: they start level, and both get the same k in
            // every addToBlock(), so they close their blocks together.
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

void LoudnessMeter::processTwoPairs (LoudnessMeter& a, const float* aLeft, const float* aRight, LoudnessMeter& b,
    const float* bLeft, const float* bRight, LoudnessMeter& c, const float* cLeft, const float* cRight,
    LoudnessMeter& d, const float* dLeft, const float* dRight, int frames) noexcept
{
    if (! KWeightingFilter::fourFilterPassPays())
    {
        processPair (a, aLeft, aRight, b, bLeft, bRight, frames);
        processPair (c, cLeft, cRight, d, dLeft, dRight, frames);
        return;
    }
    processTwoPairsInOnePass (a, aLeft, aRight, b, bLeft, bRight, c, cLeft, cRight, d, dLeft, dRight, frames);
}

void LoudnessMeter::processTwoPairsInOnePass (LoudnessMeter& a, const float* aLeft, const float* aRight,
    LoudnessMeter& b, const float* bLeft, const float* bRight, LoudnessMeter& c, const float* cLeft, const float* cRight,
    LoudnessMeter& d, const float* dLeft, const float* dRight, int frames) noexcept
{
    LoudnessMeter* const meters[4] { &a, &b, &c, &d };
    const float* left[4] { aLeft, bLeft, cLeft, dLeft };
    const float* right[4] { aRight, bRight, cRight, dRight };
    auto usable = frames > 0;
    // Compares each meter with those after it, as a meter that appears twice cannot take part in a
    // shared pass. The fallback keeps the order a, b, c, d.
    for (int j = 0; j < 4; ++j)
        for (int k = j + 1; k < 4; ++k)
            usable = usable && meters[j] != meters[k];
    for (const auto* l : left)
        usable = usable && l != nullptr;
    if (! usable)
    {
        processPair (a, aLeft, aRight, b, bLeft, bRight, frames);
        processPair (c, cLeft, cRight, d, dLeft, dRight, frames);
        return;
    }

    for (int k = 0; k < 4; ++k)
    {
        meters[k]->beginProcess();
        right[k] = right[k] == nullptr ? left[k] : right[k];
    }
    KWeightingFilter* const filters[4] { &a.filter, &b.filter, &c.filter, &d.filter };
    double divisors[4] {};
    for (int k = 0; k < 4; ++k)
    {
        meters[k]->startWindowIfNeeded (meters[k]->sampleRate, false);
        // Read after the window start, which may have just set the normaliser for a new rate.
        divisors[k] = meters[k]->normaliser;
    }

    // Each meter's segments end where measureFrames' would, at its own block ends and at the
    // chunk ends; the pass runs to the nearest segment end of any meter, and a meter whose
    // segment goes on carries its sums into the next part: summed in frame order from 0, the
    // same sums as one part.
    std::array<double, 8> sums {};
    for (int done = 0; done < frames;)
    {
        const int m = std::min (chunkFrames, frames - done);
        int segmentStart[4] {}, segmentEnd[4] {};
        const auto startSegment = [&] (int k, int pos)
        {
            const auto& meter = *meters[k];
            segmentStart[k] = pos;
            // The end is counted from the chunk start and is at most m, so every meter has a
            // segment end at the end of the chunk.
            segmentEnd[k] = pos + (int) std::min (meter.blockLength - meter.samplesInBlock, (double) (m - pos));
        };
        for (int k = 0; k < 4; ++k)
            startSegment (k, 0);
        for (int pos = 0; pos < m;)
        {
            // If a needs 100 more frames for its block and the others need 300, a chunk of 512 at
            // 48 kHz runs as 100, 200 and 212 frames. At 100 only a hands over its sums and starts
            // a new segment; the others carry theirs on to 300.
            const int next = *std::min_element (std::begin (segmentEnd), std::end (segmentEnd));
            const int at = done + pos;
            const float* const l[4] { left[0] + at, left[1] + at, left[2] + at, left[3] + at };
            const float* const r[4] { right[0] + at, right[1] + at, right[2] + at, right[3] + at };
            KWeightingFilter::filterAndAddSquaresFour (filters, l, r, divisors, next - pos, sums);
            pos = next;
            for (int k = 0; k < 4; ++k)
            {
                if (segmentEnd[k] != pos)
                    continue;
                // Must come before startSegment(), which reads samplesInBlock to find the next
                // end. The count is the whole segment, which may span several passes, not just the
                // last one.
                meters[k]->addToBlock (sums[(size_t) (2 * k)], sums[(size_t) (2 * k + 1)], pos - segmentStart[k]);
                sums[(size_t) (2 * k)] = sums[(size_t) (2 * k + 1)] = 0.0;
                if (pos < m)
                    startSegment (k, pos);
            }
        }
        done += m;
    }
    for (auto* meter : meters)
        meter->storeReading();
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

// Works on its own window state and returns the double result; the published reading is left as it
// is. The right channel starts at planar + frames, so frames must be the full length of one
// channel.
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
        // The working area holds the left channel in its first half and the right in its second,
        // chunkFrames each.
        double* yr = weighted.data() + chunkFrames;
        filter.processChannels (planar + done, planar + frames + done, yl, yr, m);
        accumulate (yl, yr, m);
        done += m;
    }

    return result;
}

void LoudnessMeter::startWindowIfNeeded (double rate, bool restart) noexcept
{
    // A NaN rate would differ from storedRate on every call and restart the window each time, so
    // it is replaced before the comparison.
    if (! isUsableRate (rate))
        rate = 48000.0;

    if (rate != storedRate || restart || blockLength <= 0.0)
    {
        // The filter is designed for the rate actually measured, on or off the usual table.
        filter.setDesignRate (rate);
        filter.setUp();
        // Whole frames only: 44100 Hz gives 4410 and 11025 Hz gives 1102. The lower limit of 1
        // keeps very low rates from producing a block that can never take a frame.
        blockLength = std::max (std::floor (rate * 0.10000000000000003), 1.0);
        // Close to the frame count of four blocks. Squares are divided by it as they are summed,
        // so four block sums add up to the mean square of the window without further scaling.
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

    // Segments never exceed what the block still needs, so a block closes at exactly blockLength
    // frames and nothing has to be carried over.
    if (samplesInBlock >= blockLength)
    {
        blockPowers[0][(size_t) blockSlot] = accumulators[0];
        blockPowers[1][(size_t) blockSlot] = accumulators[1];

        // The count does not yet include the block being closed, so the fourth block, with
        // completedBlocks at 3, is the first to give a result.
        if (completedBlocks + 1.0 > 3.0)
        {
            double sum = 0.0;
            for (const auto& channel : blockPowers)
                for (const double p : channel)
                    sum += p;
            // A summed power of 0.1 reads -10 - 0.691 = -10.691. Zero would give minus infinity
            // and reads -100 instead, as does a sum that is NaN.
            result = sum > 0.0 ? 10.0 * std::log10 (sum) - 0.691 : -100.0;
        }

        samplesInBlock = 0.0;
        accumulators = {};
        // The slots form a ring, so the next block to close overwrites the oldest of the four.
        blockSlot = (blockSlot + 1) % 4;
        completedBlocks += 1.0;
    }
}
