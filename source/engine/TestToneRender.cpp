/*
 * Feeds a mono signal to both channels of a temporary limiter chain, block by block, and collects
 * the output at the same frame positions. The chain carries its state from one block to the next,
 * so blocks must run in order.
 */
#include "engine/TestToneRender.h"

#include "engine/LimiterChain.h"

#include <memory>

TestToneRender::Channels TestToneRender::render (const std::vector<float>& signal, double fs, int blockSize,
    const EngineSettings& s, float adaptiveDriveOffsetDb)
{
    // Written as a negation so that a NaN rate is rejected too.
    if (! (fs > 0.0) || blockSize < 1)
        return {};

    // Several megabytes of rings: on the heap, and gone with the run.
    auto engine = std::make_unique<LimiterEngine>();
    // The chain is built on a reference to the engine, so it is declared later and destroyed
    // first.
    auto chain = std::make_unique<LimiterChain> (*engine);
    chain->prepare (fs, blockSize, 2, s);

    const auto numFrames = (int) signal.size();
    Channels out { std::vector<float> ((size_t) numFrames), std::vector<float> ((size_t) numFrames) };
    juce::AudioBuffer<float> block, inputCopy;
    block.setSize (2, blockSize);
    inputCopy.setSize (2, blockSize);

    for (int start = 0; start < numFrames; start += blockSize)
    {
        const auto count = std::min (blockSize, numFrames - start);
        // The last block may be shorter: 88200 frames in blocks of 512 leave 136.
        block.setSize (2, count, false, false, true);
        inputCopy.setSize (2, count, false, false, true);
        for (int c = 0; c < 2; ++c)
        {
            block.copyFrom (c, 0, signal.data() + start, count);
            inputCopy.copyFrom (c, 0, signal.data() + start, count);
        }

        // With bypass set neither branch runs, and the copied input goes out unchanged.
        if (s.limiter_bypass.load() && ! s.bypass.load())
            chain->processLimiterBypass (block, s);
        else if (! s.bypass.load())
            chain->process (block, inputCopy, s, adaptiveDriveOffsetDb);

        std::copy_n (block.getReadPointer (0), count, out.left.begin() + start);
        std::copy_n (block.getReadPointer (1), count, out.right.begin() + start);
    }
    return out;
}
