// The processor driven by a host drawing block sizes at random (0 to 4,096 frames), at 44.1
// and 192 kHz: the type, multiband, lookaheads and ENHANCED's average and hold lengths moved
// between blocks, resets now and then, NaN, infinities, the largest float and subnormals in
// the input. The output with the wider vectors must be the narrow output bit for bit; with
// the settings held, the output must not depend on how the host cuts the blocks.
#include "support/AudioRunHelpers.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace random_blocks
{
using namespace AudioRun;

// Draws one frame of the test input. Out of 2000 equally likely picks, four give NaN, either
// infinity or the largest float, so each of these turns up about once in 2000 draws, and the rest
// are ordinary samples.
float input (std::mt19937& rng, int i)
{
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    const auto pick = rng() % 2000;
    if (pick == 0)
        return std::numeric_limits<float>::quiet_NaN();
    if (pick == 1)
        return std::numeric_limits<float>::infinity();
    if (pick == 2)
        return -std::numeric_limits<float>::infinity();
    if (pick == 3)
        return std::numeric_limits<float>::max();
    const auto x = u (rng);
    // The frame index sets the loudness. Frames 5000 to 9999 of each 20000 shrink below the
    // smallest normal float and become subnormal; elsewhere the gain switches between 0.3 and 1.0
    // every 2000 frames. Frame 2500 gets 1.0, frame 4500 gets 0.3, frame 7000 is subnormal.
    return (i / 5000) % 4 == 1 ? x * 1.0e-39f : x * (0.3f + 0.7f * (float) ((i / 2000) % 2));
}

/** Renders `frames` of one seeded input; settings move between blocks when `moving`, blocks
    cut at random when `randomBlocks`, else `fixedBlock` frames at a time. */
Signal render (int type, bool multiband, double rate, int frames, bool moving, bool randomBlocks, int fixedBlock)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "typeLimiter1Slot1", (float) type);
    setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
    setPlain (*p, "drive", 12.0f);
    p->prepareToPlay (rate, 4096);

    // Separate generators with fixed seeds keep the draws independent: cutting blocks at random or
    // moving settings uses up no signal draws, so every render of the same length gets the same
    // input.
    std::mt19937 signal (7), host (13), settings (29);
    std::vector<float> l ((size_t) frames), r ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        l[(size_t) i] = input (signal, i);
        // About one frame in nine has identical channels; the others differ, which gives the
        // channel linking something to act on.
        r[(size_t) i] = signal() % 9 == 0 ? l[(size_t) i] : input (signal, i);
    }

    Signal out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 4096);
    for (int start = 0, k = 0; start < frames; ++k)
    {
        if (moving)
        {
            // About one block in four sets the type. Three quarters of those return to the type
            // under test and the rest draw any of 0 to 3, so the run keeps coming back to the type
            // it is named for.
            if (settings() % 4 == 0)
                setPlain (*p, "typeLimiter1Slot1", (float) (settings() % 4 == 0 ? settings() % 4 : (unsigned) type));
            if (settings() % 9 == 0)
                setPlain (*p, "tone", settings() % 2 == 0 ? 1.0f : 0.0f);
            setPlain (*p, "enhancedRunningAvgSizeL1S1", (float) (1 + settings() % 256));
            setPlain (*p, "enhancedRunningAvgWeightL1S1", (float) (settings() % 5) * 0.25f);
            setPlain (*p, "enhancedMaxFilterLengthL1S1", (float) (1 + settings() % 512));
            // Gives 0.1 to 9.9 in steps of 0.2, as do the two lookaheads below.
            setPlain (*p, "enhancedLookaheadL1S1", 0.1f + (float) (settings() % 50) * 0.2f);
            setPlain (*p, "standardLookaheadL1S1", 0.1f + (float) (settings() % 50) * 0.2f);
            setPlain (*p, "lookaheadLimiter1Slot1", 0.1f + (float) (settings() % 50) * 0.2f);
            setPlain (*p, "ch_link", (float) (settings() % 3) * 0.5f);
            setPlain (*p, "threshold", -(float) (settings() % 12));
            if (settings() % 60 == 0)
                p->reset();
        }
        // A quarter of the random draws span 0 to 4096 frames and the others 0 to 63, so empty and
        // very short blocks are common. An empty block leaves start where it was and the loop
        // draws again; a fixedBlock of 0 would therefore never finish, and callers pass 0 only
        // together with randomBlocks.
        const auto drawn = randomBlocks ? (host() % 4 == 0 ? (int) (host() % 4097) : (int) (host() % 64)) : fixedBlock;
        const auto n = std::min (drawn, frames - start);
        // The last argument keeps the 4096-frame allocation while the block shrinks and grows.
        block.setSize (2, n, false, false, true);
        std::copy_n (l.data() + start, n, block.getWritePointer (0));
        std::copy_n (r.data() + start, n, block.getWritePointer (1));
        p->processBlock (block, midi);
        std::copy_n (block.getReadPointer (0), n, out.left.data() + start);
        std::copy_n (block.getReadPointer (1), n, out.right.data() + start);
        start += n;
    }
    return out;
}

// Returns the first frame where either channel differs, or -1. Comparing bytes lets a NaN match
// the same NaN and tells -0 from +0, which == would not. Both signals must have the same length.
int firstDifference (const Signal& a, const Signal& b)
{
    for (size_t i = 0; i < a.left.size(); ++i)
        if (std::memcmp (&a.left[i], &b.left[i], sizeof (float)) != 0 || std::memcmp (&a.right[i], &b.right[i], sizeof (float)) != 0)
            return (int) i;
    return -1;
}
} // namespace random_blocks

TEST (LimiterRandomBlocks, WideVectorsGiveTheNarrowOutputUnderRandomBlocksAndMovingSettings)
{
    using namespace random_blocks;
    for (const double rate : { 44100.0, 192000.0 })
        for (const bool multiband : { false, true })
            for (const int type : { 0, 1, 2, 3 })
            {
                const auto frames = (int) (rate * 1.2);
                Signal wide, narrow;
                {
                    // The braces end each width choice before the next begins, and each covers a
                    // whole render, including the construction of its processor.
                    const WideVectors::Scope width (true);
                    wide = render (type, multiband, rate, frames, true, true, 0);
                }
                {
                    const WideVectors::Scope width (false);
                    narrow = render (type, multiband, rate, frames, true, true, 0);
                }
                EXPECT_EQ (firstDifference (wide, narrow), -1) << "type " << type << " multiband " << multiband << " rate " << rate;
            }
}

TEST (LimiterRandomBlocks, HeldSettingsGiveTheSameOutputWhateverTheBlocks)
{
    using namespace random_blocks;
    for (const double rate : { 44100.0, 192000.0 })
        for (const bool multiband : { false, true })
            for (const int type : { 0, 1, 2, 3 })
            {
                const auto frames = (int) (rate * 0.6);
                // Settings must be held here: they move at block starts, so different cuts would
                // otherwise change them at different frames.
                const auto random = render (type, multiband, rate, frames, false, true, 0);
                const auto whole = render (type, multiband, rate, frames, false, false, 4096);
                const auto single = render (type, multiband, rate, frames, false, false, 1);
                EXPECT_EQ (firstDifference (random, whole), -1) << "random vs 4096, type " << type << " multiband " << multiband << " rate " << rate;
                EXPECT_EQ (firstDifference (single, whole), -1) << "1 vs 4096, type " << type << " multiband " << multiband << " rate " << rate;
            }
}

