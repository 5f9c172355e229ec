#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace AudioRun;

namespace
{
struct Change
{
    int frame;
    std::vector<std::pair<const char*, float>> values;
};

/** Host block sizes, one per call; 0 is an empty block (a parameter flush). */
using Partition = std::function<int()>;

Partition every (int n)
{
    return [n]
    { return n; };
}

Partition randomSizes (int seed, int largest)
{
    auto rng = std::make_shared<juce::Random> (seed);
    return [rng, largest]
    { return rng->nextInt (5) == 0 ? 0 : 1 + rng->nextInt (largest); };
}

/** A loud stretch that the limiters work on, a quiet one they release in, and a loud end. */
Signal programme (int frames, double rate)
{
    auto s = noise (frames, 1.0f, 11);
    const auto tone = sine (frames, 211.0, rate, 0.9f);
    for (int i = 0; i < frames; ++i)
    {
        const auto level = i < frames / 3 ? 1.6f : (i < 2 * frames / 3 ? 0.05f : 1.1f);
        s.left[(size_t) i] = level * (0.5f * s.left[(size_t) i] + tone.left[(size_t) i]);
        s.right[(size_t) i] = level * (0.5f * s.right[(size_t) i] + tone.right[(size_t) i]);
    }
    return s;
}

/** Runs `in` through processBlock cut as `next` says, applying each change before the frame it
    names; blocks end at change frames so that changes land on the same samples every time. */
Signal runCut (YSRALimiterAudioProcessor& p, const Signal& in, const std::vector<Change>& changes, const Partition& next)
{
    Signal out { std::vector<float> (in.left.size()), std::vector<float> (in.right.size()) };
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, in.size());
    size_t changeIndex = 0;
    for (int start = 0; start < in.size();)
    {
        while (changeIndex < changes.size() && changes[changeIndex].frame <= start)
            for (const auto& [id, value] : changes[changeIndex++].values)
                setPlain (p, id, value);

        const auto end = changeIndex < changes.size() ? std::min (changes[changeIndex].frame, in.size()) : in.size();
        const auto n = std::min (next(), end - start);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, in.left.data() + start, n);
        block.copyFrom (1, 0, in.right.data() + start, n);
        p.processBlock (block, midi);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.left.begin() + start);
        std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.right.begin() + start);
        start += n;
    }
    return out;
}

std::unique_ptr<YSRALimiterAudioProcessor> preparedWith (const std::vector<std::pair<const char*, float>>& settings, double rate,
    int announced)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    for (const auto& [id, value] : settings)
        setPlain (*p, id, value);
    p->prepareToPlay (rate, announced);
    return p;
}

void expectIdentical (const Signal& cut, const Signal& whole)
{
    for (int i = 0; i < whole.size(); ++i)
    {
        ASSERT_EQ (cut.left[(size_t) i], whole.left[(size_t) i]) << "frame " << i << " left";
        ASSERT_EQ (cut.right[(size_t) i], whole.right[(size_t) i]) << "frame " << i << " right";
    }
}

const std::vector<std::pair<const char*, Partition>>& partitions()
{
    static const std::vector<std::pair<const char*, Partition>> table {
        { "1", every (1) },
        { "7", every (7) },
        { "16", every (16) },
        { "63", every (63) },
        { "64", every (64) },
        { "65", every (65) },
        { "511", every (511) },
        { "random with empty blocks", randomSizes (5, 700) },
    };
    return table;
}
} // namespace

// Guards against any per-call work (cached block values, ring writes, envelope times, latency
// delay, crossfade) making the output depend on where the host cuts its blocks: every type, full
// band and multiband, at every rate, with settings automated at the same samples each time.
TEST (BlockPartition, OutputIsBitIdenticalWhateverTheHostsBlockSizes)
{
    // Threshold, drive and release move; the limiter bypass goes on and off; limiter 2 and the
    // safety limiter join late.
    const std::vector<Change> automation {
        { 1300, { { "threshold", -9.0f }, { "drive", 4.0f }, { "releaseLimiter1Slot1", 30.0f }, { "standardReleaseL1S1", 30.0f },
                    { "enhancedReleaseL1S1", 30.0f }, { "releaseSimpleLimiter1Slot1", 30.0f } } },
        { 1800, { { "limiter_bypass", 1.0f } } },
        { 1900, { { "limiter_bypass", 0.0f }, { "output", -2.0f } } },
        { 2600, { { "enabledSimpleLimiter2Slot1", 1.0f }, { "safety_enabled", 1.0f } } },
        { 3200, { { "threshold", -3.0f }, { "drive", 0.0f } } },
    };
    constexpr int frames = 4096;

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        const auto in = programme (frames, rate);
        for (const bool multiband : { false, true })
            for (int type = 0; type < 4; ++type)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, type " + juce::String (type) + (multiband ? ", multiband" : ", full band"));
                const std::vector<std::pair<const char*, float>> settings { { "typeLimiter1Slot1", (float) type },
                    { "tone", multiband ? 1.0f : 0.0f } };
                const auto whole = runCut (*preparedWith (settings, rate, frames), in, automation, every (frames));
                // The full-band types hold the ceiling; multiband combines its bands' gains.
                if (! multiband)
                    ASSERT_LT (peak (whole.left, frames / 6, 1300), 1.05f) << "the limiter did not limit";

                // Every partition at one rate; at the others, the ones around a vector's width and
                // the random one (a processor is slow to make).
                for (const auto& [name, partition] : partitions())
                {
                    const std::string size (name);
                    if (rate != 48000.0 && size != "1" && size != "63" && size != "65" && size != "random with empty blocks")
                        continue;
                    SCOPED_TRACE ("blocks of " + size);
                    expectIdentical (runCut (*preparedWith (settings, rate, frames), in, automation, partition), whole);
                }
            }
    }
}

// Guards against state carried between the host's calls (the bypass crossfade, the leveling
// units, a type change's new rings and delay) depending on the block sizes.
TEST (BlockPartition, BypassLevelingAndTypeChangesAreBitIdenticalWhateverTheHostsBlockSizes)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        std::vector<Change> automation;
    };
    const Case cases[] = {
        { "bypass on and off",
            {},
            { { 500, { { "bypass", 1.0f } } }, { 1500, { { "bypass", 0.0f } } }, { 2100, { { "bypass", 1.0f } } },
                { 2300, { { "bypass", 0.0f } } } } },
        { "output leveling, stereo unit", { { "outputLevelingEnabled", 1.0f } }, { { 2000, { { "threshold", -8.0f } } } } },
        { "output leveling, block unit from the input",
            { { "outputLevelingEnabled", 1.0f }, { "softSafetyAlgorithm", 1.0f }, { "softSafetyReferenceMode", 1.0f } },
            { { 2000, { { "threshold", -8.0f } } } } },
        { "limiter 1 type changed mid-stream",
            {},
            { { 900, { { "typeLimiter1Slot1", 2.0f } } }, { 1700, { { "typeLimiter1Slot1", 3.0f } } },
                { 2500, { { "typeLimiter1Slot1", 1.0f } } }, { 3300, { { "typeLimiter1Slot1", 0.0f } } } } },
        { "multiband switched mid-stream, limiter 2 types",
            { { "enabledSimpleLimiter2Slot1", 1.0f }, { "typeLimiter2Slot1", 2.0f } },
            { { 1000, { { "tone", 1.0f } } }, { 2000, { { "typeLimiter2Slot1", 3.0f } } }, { 3000, { { "tone", 0.0f } } } } },
    };
    constexpr int frames = 4096;
    const auto in = programme (frames, 48000.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto whole = runCut (*preparedWith (c.settings, 48000.0, frames), in, c.automation, every (frames));
        for (const auto& [name, partition] : partitions())
        {
            SCOPED_TRACE (std::string ("blocks of ") + name);
            expectIdentical (runCut (*preparedWith (c.settings, 48000.0, frames), in, c.automation, partition), whole);
        }
    }
}

// Guards against a host that announces a smaller largest block than it then sends: the larger
// blocks are cut to the announced size and give what the announced blocks would.
TEST (BlockPartition, BlocksLargerThanAnnouncedGiveTheSameSamples)
{
    const std::vector<Change> automation { { 1500, { { "threshold", -10.0f } } }, { 2500, { { "bypass", 1.0f } } },
        { 2900, { { "bypass", 0.0f } } } };
    constexpr int frames = 4096;
    for (const bool multiband : { false, true })
        for (int type = 0; type < 4; ++type)
        {
            SCOPED_TRACE ("type " + juce::String (type) + (multiband ? ", multiband" : ", full band"));
            const std::vector<std::pair<const char*, float>> settings { { "typeLimiter1Slot1", (float) type },
                { "tone", multiband ? 1.0f : 0.0f } };
            const auto in = programme (frames, 96000.0);
            const auto whole = runCut (*preparedWith (settings, 96000.0, frames), in, automation, every (frames));
            for (const int announced : { 1, 16, 63, 64 })
            {
                SCOPED_TRACE ("announced " + juce::String (announced));
                expectIdentical (runCut (*preparedWith (settings, 96000.0, announced), in, automation, randomSizes (announced, 900)), whole);
            }
        }
}

// Guards against the settling after a type change ending at the first block start past 1.5 s
// of audio: with large blocks it ended up to a block early, and the output from there on
// followed the host's block sizes.
TEST (BlockPartition, TheSettlingAfterATypeChangeEndsOnTheSameFrameWhateverTheBlockSizes)
{
    constexpr double rate = 44100.0;
    constexpr int changeFrame = 200;
    const auto frames = changeFrame + (int) (rate * 1.5) + 3000;
    const auto in = programme (frames, rate);

    for (const auto& [type, multiband] : { std::pair { 2, false }, std::pair { 3, true } })
    {
        SCOPED_TRACE ("to type " + juce::String (type) + (multiband ? ", multiband" : ", full band"));
        const std::vector<std::pair<const char*, float>> settings { { "tone", multiband ? 1.0f : 0.0f } };
        const std::vector<Change> automation { { changeFrame, { { "typeLimiter1Slot1", (float) type } } } };
        const auto whole = runCut (*preparedWith (settings, rate, 4096), in, automation, every (4096));
        for (const auto& [name, partition] : { std::pair { "1", every (1) }, std::pair { "511", every (511) },
                 std::pair { "random with empty blocks", randomSizes (9, 3000) } })
        {
            SCOPED_TRACE (std::string ("blocks of ") + name);
            expectIdentical (runCut (*preparedWith (settings, rate, 4096), in, automation, partition), whole);
        }
    }
}
