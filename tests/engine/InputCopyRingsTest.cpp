#include "engine/LimiterChain.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr int preparedBlock = 64;

/** A chain on its own engine, fed numbered frames (frame k is k + 1 on the left and -(k + 1)
    on the right), so a ring's contents say which frames it holds. */
struct NumberedChain
{
    std::unique_ptr<LimiterEngine> engine = std::make_unique<LimiterEngine>();
    std::unique_ptr<LimiterChain> chain = std::make_unique<LimiterChain> (*engine);
    EngineSettings settings;
    int framesFed = 0;

    explicit NumberedChain (int type)
    {
        settings.typeLimiter1Slot1.store (type);
        chain->prepare (fs, preparedBlock, 2, settings);
    }

    void feed (int frames)
    {
        juce::AudioBuffer<float> block (2, frames), copy (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            const auto value = (float) (framesFed + i + 1);
            block.setSample (0, i, value);
            block.setSample (1, i, -value);
        }
        copy.makeCopyOf (block, true);
        chain->process (block, copy, settings, 0.0f);
        framesFed += frames;
    }

    void feedBlocks (int frames, std::initializer_list<int> sizes)
    {
        for (auto done = 0; done < frames;)
            for (auto n : sizes)
            {
                n = std::min (n, frames - done);
                if (n > 0)
                    feed (n);
                done += n;
            }
    }

    /** Whether ring t holds, before its write index, the frames fed since `since` (at most its
        length of them), the newest last, with the index where writing every frame leaves it. */
    ::testing::AssertionResult holdsFramesSince (size_t t, int since) const
    {
        const auto& ring = engine->inputCopyRings[t];
        const auto length = ring.buffer.getNumSamples();
        if (ring.writeIndex != framesFed % length)
            return ::testing::AssertionFailure() << "ring " << t << " index " << ring.writeIndex << ", expected " << framesFed % length;
        for (int back = 1; back <= std::min (length, framesFed - since); ++back)
        {
            const auto position = ((ring.writeIndex - back) % length + length) % length;
            const auto expected = (float) (framesFed - back + 1);
            if (ring.buffer.getSample (0, position) != expected || ring.buffer.getSample (1, position) != -expected)
                return ::testing::AssertionFailure() << "ring " << t << ", " << back << " frames back holds "
                                                     << ring.buffer.getSample (0, position) << ", expected " << expected;
        }
        return ::testing::AssertionSuccess();
    }
};
} // namespace

// Guards against a type group's ring missing the frames played while another group ran: a
// switch to it reads its lookahead (and any longer one set later) from that history.
TEST (InputCopyRings, EveryGroupsRingHoldsTheFramesPlayedWhileAnotherRan)
{
    for (int first = 0; first < 4; ++first)
    {
        SCOPED_TRACE ("running type " + std::to_string (first));
        NumberedChain c (first);
        const auto length = c.engine->inputCopyRings[0].buffer.getNumSamples();
        ASSERT_GT (length, preparedBlock);

        // Odd and one-frame blocks, more than a ring's length of them, then each other type
        // for a block of its own.
        c.feedBlocks (3 * length + 5, { 1, 7, 64, 33 });
        for (int next = 0; next < 4; ++next)
        {
            c.settings.typeLimiter1Slot1.store (next);
            c.feed (next == first ? 64 : 13);
            EXPECT_TRUE (c.holdsFramesSince ((size_t) next, 0));
        }

        c.engine->catchUpInputCopyRings();
        for (size_t t = 0; t < 4; ++t)
            EXPECT_TRUE (c.holdsFramesSince (t, 0));
    }
}

// Guards against a reset of the running group's ring taking from the others the frames they
// had not been given yet: they must hold them from before the reset.
TEST (InputCopyRings, AResetOfTheRunningRingLeavesTheOthersTheirHistory)
{
    NumberedChain c (1); // SIMPLE: its reset clears its own ring
    c.feedBlocks (700, { 64, 5 });
    c.engine->resetSimple();
    EXPECT_EQ (c.engine->inputCopyRings[1].buffer.getMagnitude (0, 0, c.engine->inputCopyRings[1].buffer.getNumSamples()), 0.0f);

    c.feed (20);
    c.settings.typeLimiter1Slot1.store (2);
    c.feed (9);
    EXPECT_TRUE (c.holdsFramesSince (2, 0));

    // YSRA PASS1's reset moves its ring's index back to 0 and keeps what the ring holds, frames
    // it had not been given included.
    c.engine->resetYsraPass1Limiter1();
    const auto& ring = c.engine->inputCopyRings[0];
    EXPECT_EQ (ring.writeIndex, 0);
    const auto newest = ((c.framesFed - 1) % ring.buffer.getNumSamples());
    EXPECT_EQ (ring.buffer.getSample (0, newest), (float) c.framesFed);
}
