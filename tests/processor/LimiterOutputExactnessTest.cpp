#include "CeilingSignals.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>

using namespace AudioRun;
using CeilingSignals::Kind;

// Guards against a faster limiter path changing what the limiter puts out: every type, full band
// and multiband, at host blocks 1, 16, 64, 511 and random sizes (empty ones included), steady and
// with parameter changes, type switches and resets mid-stream, must reproduce, bit for bit, the
// output of the plain per-sample passes the hashes below were recorded from.
//
// KORVANE_RECORD_EXACTNESS=1 prints the table afresh (run it on the build the hashes should come
// from, never on the change under test). The settled scenario runs long enough for the settling
// that a type choice starts (hold mode throughout the other scenarios) to end, so the plain
// passes are held to their recorded output too; how its hashes were recorded is noted in the table.
namespace
{
enum class Scenario
{
    steady,  // drive +12 dB on noise and bursts, nothing changes
    changes, // parameters, the type, limiter 2, the safety stage and resets change between blocks
    fastRate, // steady at 192 kHz with a long lookahead
    gentle,   // drive +3 dB on a loud low tone, where the bands' own gains decide
    hostile,  // NaN, infinities, denormals and huge samples in the input
    settled,  // long enough for the settling a type choice starts to end, then drive, input,
              // threshold, lookahead, link and release changes that start none
    hostileSettled // settled, then NaN, infinities and huge samples mid-block, a long subnormal
                   // silence and a full-scale step, at 22.05 kHz in blocks of 1 to 17 frames
                   // and at 192 kHz in random ones
};

struct Case
{
    int type;
    bool multiband;
    int block; // 0: random sizes
    Scenario scenario;
};

std::string nameOf (const Case& c)
{
    static const char* scenarios[] = { "steady", "changes", "192k", "gentle", "hostile", "settled", "hostile-settled" };
    const auto block = c.block > 0 ? (c.scenario == Scenario::hostileSettled ? "1to" : "") + std::to_string (c.block)
                                   : std::string ("random");
    return "type" + std::to_string (c.type) + (c.multiband ? "/multiband" : "/fullband") + "/block" + block + "/"
           + scenarios[(int) c.scenario];
}

Signal material (int frames, double rate, bool bass)
{
    if (bass)
    {
        // A loud low tone under quiet noise: one band carries the peaks.
        auto tone = CeilingSignals::make (Kind::sine40, frames, rate);
        const auto hiss = CeilingSignals::make (Kind::whiteNoise, frames, rate, 13);
        for (int i = 0; i < frames; ++i)
        {
            tone.left[(size_t) i] = 1.8f * tone.left[(size_t) i] + 0.1f * hiss.left[(size_t) i];
            tone.right[(size_t) i] = 1.8f * tone.right[(size_t) i] + 0.1f * hiss.right[(size_t) i];
        }
        return tone;
    }

    // Noise with bursts on top: steady reduction and sudden peaks in one signal.
    auto s = CeilingSignals::make (Kind::whiteNoise, frames, rate, 5);
    const auto bursts = CeilingSignals::make (Kind::drumBursts, frames, rate, 9);
    for (int i = 0; i < frames; ++i)
    {
        s.left[(size_t) i] = 0.6f * s.left[(size_t) i] + bursts.left[(size_t) i];
        s.right[(size_t) i] = 0.6f * s.right[(size_t) i] + bursts.right[(size_t) i];
    }
    return s;
}

/** What changes before block number `k` of the changes scenario. */
void changeBefore (YSRALimiterAudioProcessor& p, const Case& c, int k, double rate, int maxBlock)
{
    switch (k % 23)
    {
        case 2: setPlain (p, "drive", 20.0f); break;
        case 4: setPlain (p, "input", -3.0f); break;
        case 5: setPlain (p, "threshold", -6.0f); break;
        case 7:
            setPlain (p, "lookaheadLimiter1Slot1", 2.0f);
            setPlain (p, "lookaheadSimpleLimiter1Slot1", 3.0f);
            setPlain (p, "standardLookaheadL1S1", 2.5f);
            setPlain (p, "enhancedLookaheadL1S1", 4.0f);
            break;
        case 9: setPlain (p, "enabledSimpleLimiter2Slot1", 1.0f); break;
        case 10: setPlain (p, "ch_link", 0.5f); break;
        case 11:
            // Drive up and input down by the same amount at once.
            setPlain (p, "drive", 26.0f);
            setPlain (p, "input", -9.0f);
            break;
        case 12: setPlain (p, "typeLimiter1Slot1", (float) ((c.type + 1 + k / 23) % 4)); break;
        case 13: setPlain (p, "safety_enabled", 1.0f); break;
        case 14: setPlain (p, "releaseLimiter1Slot1", 80.0f); break;
        case 15:
            setPlain (p, "standardReleaseL1S1", 150.0f);
            setPlain (p, "enhancedReleaseL1S1", 150.0f);
            setPlain (p, "releaseSimpleLimiter1Slot1", 150.0f);
            break;
        case 16: setPlain (p, "enabledSimpleLimiter2Slot1", 0.0f); break;
        case 17: p.reset(); break;
        case 18: setPlain (p, "typeLimiter1Slot1", (float) c.type); break;
        case 19: setPlain (p, "tone", c.multiband ? 0.0f : 1.0f); break;
        case 20:
            setPlain (p, "tone", c.multiband ? 1.0f : 0.0f);
            setPlain (p, "safety_enabled", 0.0f);
            break;
        case 21: p.prepareToPlay (rate, maxBlock); break;
        case 22:
            setPlain (p, "drive", 12.0f);
            setPlain (p, "input", 0.0f);
            setPlain (p, "threshold", 0.0f);
            break;
        default: break;
    }
}

/** What changes before block number `k` of the settled scenario once the settling is over:
    nothing that starts another. */
void settledChangeBefore (YSRALimiterAudioProcessor& p, int k)
{
    switch (k % 8)
    {
        case 0: setPlain (p, "ch_link", 0.6f); break;
        case 1: setPlain (p, "drive", 18.0f); break;
        case 2:
            setPlain (p, "lookaheadSimpleLimiter1Slot1", 2.0f);
            setPlain (p, "standardLookaheadL1S1", 2.0f);
            setPlain (p, "enhancedLookaheadL1S1", 2.0f);
            setPlain (p, "lookaheadLimiter1Slot1", 2.0f);
            break;
        case 3: setPlain (p, "threshold", -4.0f); break;
        case 4:
            setPlain (p, "releaseSimpleLimiter1Slot1", 120.0f);
            setPlain (p, "standardReleaseL1S1", 60.0f);
            setPlain (p, "enhancedReleaseL1S1", 60.0f);
            break;
        case 5: setPlain (p, "input", -2.0f); break;
        case 6: setPlain (p, "ch_link", 0.0f); break;
        case 7:
            setPlain (p, "drive", 12.0f);
            setPlain (p, "input", 0.0f);
            break;
        default: break;
    }
}

Signal render (const Case& c)
{
    constexpr int randomMax = 700;
    const auto hostileSettled = c.scenario == Scenario::hostileSettled;
    const auto rate = c.scenario == Scenario::fastRate || (hostileSettled && c.block == 0)
                          ? 192000.0
                          : (hostileSettled ? 22050.0 : (c.scenario == Scenario::changes ? 44100.0 : 48000.0));
    const auto seconds = c.scenario == Scenario::changes ? 0.3 : (c.scenario == Scenario::settled ? 2.2 : (hostileSettled ? 2.8 : 0.15));
    const auto frames = (int) (rate * seconds);
    const auto maxBlock = c.block > 0 ? c.block : randomMax;

    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "typeLimiter1Slot1", (float) c.type);
    setPlain (*p, "tone", c.multiband ? 1.0f : 0.0f);
    setPlain (*p, "drive", c.scenario == Scenario::gentle ? 3.0f : 12.0f);
    if (c.scenario == Scenario::gentle)
        setPlain (*p, "tone_balance", 0.7f);
    if (c.scenario == Scenario::fastRate)
    {
        setPlain (*p, "lookaheadLimiter1Slot1", 5.0f);
        setPlain (*p, "lookaheadSimpleLimiter1Slot1", 5.0f);
        setPlain (*p, "standardLookaheadL1S1", 5.0f);
        setPlain (*p, "enhancedLookaheadL1S1", 5.0f);
    }
    p->prepareToPlay (rate, maxBlock);

    auto in = material (frames, rate, c.scenario == Scenario::gentle);
    if (c.scenario == Scenario::hostile)
        for (int i = 0; i < frames; ++i)
        {
            auto& l = in.left[(size_t) i];
            auto& r = in.right[(size_t) i];
            if (i % 997 == 500)
                l = std::numeric_limits<float>::quiet_NaN();
            if (i % 1301 == 700)
                r = (i / 1301) % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            if (i % 2000 < 300)
                r *= 1.0e-39f; // denormal
            if (i % 3001 == 1500)
                l = -1.0e30f;
        }
    if (hostileSettled)
        for (int i = (int) (1.7 * rate); i < frames; ++i)
        {
            auto& l = in.left[(size_t) i];
            auto& r = in.right[(size_t) i];
            const auto t = (double) i / rate;
            if (t >= 2.2 && t < 2.6)
            {
                l *= 1.0e-39f; // a silence of subnormals, long enough for the states to decay
                r *= 3.0e-41f;
            }
            else if (t >= 2.6)
                l = r = (i / 37) % 2 == 0 ? 1.0f : -1.0f; // then a full-scale step
            else
            {
                if (i % 1009 == 500)
                    l = std::numeric_limits<float>::quiet_NaN();
                if (i % 1499 == 77)
                    r = std::numeric_limits<float>::infinity();
                if (i % 2003 == 1000)
                    l = -std::numeric_limits<float>::infinity();
                if (i % 887 == 300)
                    l = r = 1.0e30f;
            }
        }
    Signal out { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    std::mt19937 rng (29u + (unsigned) c.type);
    std::uniform_int_distribution<int> size (0, randomMax);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, maxBlock);

    // Changes fall every few hundred frames whatever the block size.
    const auto framesPerChange = 480;
    int changesMade = 0;
    for (int start = 0; start < frames;)
    {
        if (c.scenario == Scenario::changes)
            while (changesMade * framesPerChange <= start)
                changeBefore (*p, c, changesMade++, rate, maxBlock);
        // The settling lasts 1.5 s; changes every 2400 frames from 1.6 s on.
        const auto settledFrom = (int) (1.6 * rate);
        if (c.scenario == Scenario::settled || hostileSettled)
            while (start >= settledFrom && settledFrom + changesMade * 2400 <= start)
                settledChangeBefore (*p, changesMade++);

        // Hostile-settled blocks of a fixed size vary from 1 frame up to it.
        const auto fixed = hostileSettled && c.block > 0 ? 1 + (int) (rng() % (unsigned) c.block) : c.block;
        const auto n = std::min (c.block > 0 ? fixed : (rng() % 6 == 0 ? 0 : size (rng)), frames - start);
        block.setSize (2, n, false, false, true);
        if (n > 0)
        {
            block.copyFrom (0, 0, in.left.data() + start, n);
            block.copyFrom (1, 0, in.right.data() + start, n);
        }
        p->processBlock (block, midi);
        if (n > 0)
        {
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.left.begin() + start);
            std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.right.begin() + start);
        }
        start += n;
    }
    return out;
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int type = 0; type < 4; ++type)
        for (const bool multiband : { false, true })
        {
            for (const auto scenario : { Scenario::steady, Scenario::changes })
                for (const int block : { 1, 16, 64, 511, 0 })
                    cases.push_back ({ type, multiband, block, scenario });
            cases.push_back ({ type, multiband, 0, Scenario::fastRate });
            cases.push_back ({ type, multiband, 64, Scenario::gentle });
            cases.push_back ({ type, multiband, 0, Scenario::gentle });
            cases.push_back ({ type, multiband, 64, Scenario::hostile });
            cases.push_back ({ type, multiband, 0, Scenario::hostile });
            for (const int block : { 16, 64, 511, 0 })
                cases.push_back ({ type, multiband, block, Scenario::settled });
            for (const int block : { 17, 0 })
                cases.push_back ({ type, multiband, block, Scenario::hostileSettled });
        }
    return cases;
}

// Recorded from the plain per-sample build before the block and vector paths.
const std::map<std::string, uint64_t>& recorded()
{
    static const std::map<std::string, uint64_t> table {
#include "LimiterOutputExactnessHashes.inc"
    };
    return table;
}
} // namespace

TEST (LimiterOutputExactness, EveryTypeAndBlockingMatchesTheRecordedOutput)
{
    const auto record = std::getenv ("KORVANE_RECORD_EXACTNESS") != nullptr;
    for (const auto& c : allCases())
    {
        const auto name = nameOf (c);
        const auto hash = AudioRun::outputHash (render (c));
        if (record)
        {
            std::printf ("        { \"%s\", 0x%016llxull },\n", name.c_str(), (unsigned long long) hash);
            continue;
        }
        const auto found = recorded().find (name);
        ASSERT_NE (found, recorded().end()) << name << " has no recorded hash";
        EXPECT_EQ (hash, found->second) << name << ": 0x" << std::hex << hash;
    }
}

// Guards the narrow forms, which a processor without AVX2 runs: with every pass that has two
// forms narrow (the limiter types' passes, SIMPLE's full-band guard in every multiband type, the
// level window, the loudness filter and the peak bank), every case gives the recorded output.
TEST (LimiterOutputExactness, WithoutTheWiderVectorsSimplesCasesMatchTheRecordedOutput)
{
    const WideVectors::Scope narrow (false);
    for (const auto& c : allCases())
    {
        const auto name = nameOf (c);
        const auto found = recorded().find (name);
        ASSERT_NE (found, recorded().end()) << name << " has no recorded hash";
        EXPECT_EQ (AudioRun::outputHash (render (c)), found->second) << name;
    }
}

// Guards the AVX2 split, which a processor without AVX-512 runs: with the crossover's masked
// form off (the other passes wide), every multiband case gives the recorded output.
TEST (LimiterOutputExactness, WithoutTheMaskedCrossoverMultibandCasesMatchTheRecordedOutput)
{
    const WideVectors::Scope unmasked (false, { WideVectors::Pass::crossoverMasked });
    for (const auto& c : allCases())
    {
        if (! c.multiband)
            continue;
        const auto name = nameOf (c);
        const auto found = recorded().find (name);
        ASSERT_NE (found, recorded().end()) << name << " has no recorded hash";
        EXPECT_EQ (AudioRun::outputHash (render (c)), found->second) << name;
    }
}

// Guards the AVX2 copies a processor without AVX-512 runs in every type: with STANDARD's frame
// chains, ENHANCED's full-band envelope step, SIMPLE's smoother and the loudness filter's pair pass on AVX2's registers and the crossover's masked form off (the
// other passes wide), every case gives the recorded output.
TEST (LimiterOutputExactness, WithAvx2AloneEveryCaseMatchesTheRecordedOutput)
{
    struct Avx2Alone
    {
        Avx2Alone() noexcept
        {
            StandardLimiterBlock::useAvx512 (false);
            EnhancedLimiterBlock::useAvx512 (false);
            SimpleLimiterBlock::useAvx512 (false);
            KWeightingFilter::useAvx512 (false);
        }
        ~Avx2Alone()
        {
            StandardLimiterBlock::useAvx512 (true);
            EnhancedLimiterBlock::useAvx512 (true);
            SimpleLimiterBlock::useAvx512 (true);
            KWeightingFilter::useAvx512 (true);
        }
    };
    const WideVectors::Scope unmasked (false, { WideVectors::Pass::crossoverMasked });
    const Avx2Alone avx2;
    for (const auto& c : allCases())
    {
        const auto name = nameOf (c);
        const auto found = recorded().find (name);
        ASSERT_NE (found, recorded().end()) << name << " has no recorded hash";
        EXPECT_EQ (AudioRun::outputHash (render (c)), found->second) << name;
    }
}

// Guards against the hashes above passing for a reason other than equal output: a render must
// be repeatable, and one sample's last bit must change its hash.
TEST (LimiterOutputExactness, TheComparisonSeesOneBitOfOneSample)
{
    const Case c { 2, true, 0, Scenario::changes };
    const auto a = render (c);
    const auto b = render (c);
    EXPECT_EQ (AudioRun::outputHash (a), AudioRun::outputHash (b));

    auto flipped = a;
    uint32_t bits;
    std::memcpy (&bits, &flipped.right[(size_t) flipped.size() / 2], sizeof (bits));
    bits ^= 1u;
    std::memcpy (&flipped.right[(size_t) flipped.size() / 2], &bits, sizeof (bits));
    EXPECT_NE (AudioRun::outputHash (a), AudioRun::outputHash (flipped));
}
