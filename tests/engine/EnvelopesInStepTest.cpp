/*
 * Runs two to four stereo envelope blocks through LimiterChain::envelopesInStep and checks them
 * against a plain one-pole loop. EnvelopeBlock owns the level vectors and per-side state; run()
 * lends them to the engine, while formAlone() works out the expected result in a copy. Both sides
 * overwrite levels with envelopes in place, so the copy has to be taken before either runs.
 * Results are compared as raw bits, frame by frame, and then the carried envelope value of each
 * side.
 */
#include "engine/LimiterChain.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Comparing bits instead of floats lets a NaN match the same NaN and tells -0 from +0, both of
// which == would get wrong here.
uint32_t stepBitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

/** One block's envelopes as the block pass forms them alone, frame by frame. */
struct EnvelopeBlock
{
    std::vector<float> left, right;
    float value[2] {}, attack[2] {}, release[2] {};

    // The run only points into left and right, so neither vector may be resized while it is in
    // use. Start value and coefficients are copied: the carried envelope ends up in the run, not
    // in this struct.
    LimiterChain::EnvelopeRun run()
    {
        LimiterChain::EnvelopeRun r;
        r.left = left.data();
        r.right = right.data();
        r.frames = (int) left.size();
        for (int side = 0; side < 2; ++side)
        {
            r.value[side] = value[side];
            r.attack[side] = attack[side];
            r.release[side] = release[side];
        }
        return r;
    }

    void formAlone()
    {
        for (int side = 0; side < 2; ++side)
        {
            auto& x = side == 0 ? left : right;
            auto e = value[side];
            for (auto& l : x)
            {
                // Attack applies only while the level is above the envelope. From e = 0.5 with l =
                // 2 and attack 0.3 the result is 2 - 1.5 · 0.3 = 1.55. A NaN level fails the
                // comparison and takes the release, and the envelope stays NaN from then on.
                e = l + (e - l) * (l > e ? attack[side] : release[side]);
                l = e;
            }
            value[side] = e;
        }
    }
};
} // namespace

// Blocks formed in step are each as formed alone, bit for bit: two to four blocks, every
// length around the four-frame steps, both vector forms, and levels that hold NaN, infinity,
// the largest float, subnormals and both zeros.
TEST (EnvelopesInStep, EachBlockIsAsFormedAlone)
{
    const float specials[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 1.0e-39f, 0.0f, -0.0f, 1.0f };
    // The fixed seed makes a failing frame reproducible.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> level (0.0f, 4.0f);
    std::uniform_int_distribution<int> pick (0, 9);

    for (const auto wide : { true, false })
    {
        const WideVectors::Scope width (wide, { WideVectors::Pass::fullBand });
        for (const auto count : { 2, 3, 4 })
            for (const auto frames : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 511, 512, 513 })
                for (const auto special : { false, true })
                {
                    SCOPED_TRACE (testing::Message() << (wide ? "wide" : "narrow") << ", " << count << " blocks of " << frames
                                                     << (special ? ", special levels" : ""));
                    EnvelopeBlock inStep[4], alone[4];
                    for (int k = 0; k < count; ++k)
                    {
                        auto& b = inStep[k];
                        for (auto* x : { &b.left, &b.right })
                        {
                            x->resize ((size_t) frames);
                            // About one level in ten is special. The index is 0 to 9 modulo 8, so
                            // NaN and infinity come up twice as often as the rest.
                            for (auto& l : *x)
                                l = special && pick (random) == 0 ? specials[(size_t) pick (random) % std::size (specials)] : level (random);
                        }
                        // Each side its own times; one side's attack at 0 and release at 1.
                        b.value[0] = 0.5f + (float) k;
                        b.value[1] = special ? 0.0f : 2.0f;
                        b.attack[0] = 0.3f + 0.1f * (float) k;
                        // Block 2 exists only for counts of 3 and 4. There, side 1 jumps straight
                        // to a higher level and holds its envelope on a lower one.
                        b.attack[1] = k == 2 ? 0.0f : 0.9f;
                        b.release[0] = 0.999f;
                        b.release[1] = k == 2 ? 1.0f : 0.99f - 0.01f * (float) k;
                        alone[k] = b;
                        alone[k].formAlone();
                    }
                    // Blocks from count on are still empty, so their runs have 0 frames, and count
                    // keeps them out of the call.
                    LimiterChain::EnvelopeRun runs[4] { inStep[0].run(), inStep[1].run(), inStep[2].run(), inStep[3].run() };
                    LimiterChain::EnvelopeRun* pointers[4] { &runs[0], &runs[1], &runs[2], &runs[3] };
                    LimiterChain::envelopesInStep (pointers, count);

                    for (int k = 0; k < count; ++k)
                        for (int side = 0; side < 2; ++side)
                        {
                            const auto& got = side == 0 ? inStep[k].left : inStep[k].right;
                            const auto& want = side == 0 ? alone[k].left : alone[k].right;
                            for (int i = 0; i < frames; ++i)
                                ASSERT_EQ (stepBitsOf (got[(size_t) i]), stepBitsOf (want[(size_t) i]))
                                    << "block " << k << ", side " << side << ", frame " << i;
                            // With 0 frames this is the only check made: the start value must come
                            // back untouched.
                            EXPECT_EQ (stepBitsOf (runs[k].value[side]), stepBitsOf (alone[k].value[side]))
                                << "block " << k << ", side " << side << ": the envelope carried on";
                        }
                }
    }
}
