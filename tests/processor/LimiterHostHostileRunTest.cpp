#include "support/AudioRunHelpers.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <xmmintrin.h>

// A host at its worst, for every type full band and multiband: blocks of 0, 1, 2, 3, 17, 511,
// 4096 and 4097 frames, lookahead, threshold, release, link and drive moved before every block,
// the type switched on odd blocks, bypass and resume, reset, prepareToPlay at a new rate and
// block size with settings changing around it, a one-channel buffer, the host's flush flags set
// and clear, the processor built and a saved state loaded on another thread, and NaN,
// infinities, 1e30 and subnormals mid-block. Every sample must be finite and under the ceiling
// outside the bypassed stretches and their crossfades, and the whole output bit for bit what
// the plain per-sample passes gave (hashes below, recorded from the build before the block and
// vector paths), with the processor's wider vectors and without them.
//
// KORVANE_RECORD_HOST_HOSTILE=1 prints the table afresh (on the build the hashes should come
// from, never on the change under test).
namespace host_hostile_run
{
using namespace AudioRun;

struct Case
{
    int type;
    bool multiband;
    double rate;
    bool leveling = false; // input leveling on: its shadows restart at the type and drive changes
    bool extremes = false; // the settings flip between their ends every block
};

std::string nameOf (const Case& c)
{
    return "type" + std::to_string (c.type) + (c.multiband ? "/multiband/" : "/fullband/") + std::to_string ((int) c.rate)
           + (c.leveling ? "/leveling" : "") + (c.extremes ? "/extremes" : "");
}

constexpr int blockSizes[] = { 0, 1, 2, 3, 17, 511, 4096, 4097, 3, 1, 17, 2 };
constexpr int maxBlock = 4097;

float hostileInput (std::mt19937& rng, int i, int channel)
{
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    auto x = uniform (rng) * (0.4f + 0.6f * (float) ((i / 3000) % 2));
    if (i % 1013 == 400 + channel)
        x = std::numeric_limits<float>::quiet_NaN();
    else if (i % 1409 == 77)
        x = channel == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    else if (i % 1801 == 900)
        x = channel == 0 ? 1.0e30f : -1.0e30f;
    else if (i % 5000 < 700)
        x *= 1.0e-39f;
    return x;
}

struct Result
{
    std::vector<float> left, right;
    std::vector<bool> checked; // not in a bypass or its crossfade back
};

Result render (const Case& c)
{
    // Built on a host thread, as Linux hosts do.
    std::unique_ptr<YSRALimiterAudioProcessor> p;
    std::thread ([&]
        { p = std::make_unique<YSRALimiterAudioProcessor>(); })
        .join();
    setPlain (*p, "typeLimiter1Slot1", (float) c.type);
    setPlain (*p, "tone", c.multiband ? 1.0f : 0.0f);
    setPlain (*p, "drive", 12.0f);
    if (c.leveling)
        setPlain (*p, "inputLevelingEnabled", 1.0f);
    p->prepareToPlay (c.rate, maxBlock);

    // A saved state of other settings, loaded later on a host thread.
    juce::MemoryBlock saved;
    {
        YSRALimiterAudioProcessor other;
        setPlain (other, "typeLimiter1Slot1", (float) ((c.type + 2) % 4));
        setPlain (other, "tone", c.multiband ? 1.0f : 0.0f);
        setPlain (other, "drive", 15.0f);
        setPlain (other, "threshold", -2.0f);
        setPlain (other, "inputLevelingEnabled", c.leveling ? 1.0f : 0.0f);
        other.getStateInformation (saved);
    }

    const auto frames = (int) (c.rate * 1.5);
    std::mt19937 rng (11u + (unsigned) c.type);
    Result r;
    r.left.assign ((size_t) frames, 0.0f);
    r.right.assign ((size_t) frames, 0.0f);
    r.checked.assign ((size_t) frames, true);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, maxBlock);
    const auto quiet = (int) (0.1 * c.rate); // the 70 ms crossfade back from a bypass
    const auto unchecked = [&] (int from)
    {
        for (int i = std::max (0, from); i < std::min (frames, from + quiet); ++i)
            r.checked[(size_t) i] = false;
    };

    int start = 0;
    for (int k = 0; start < frames; ++k)
    {
        // Every block: the settings the passes keep per block.
        setPlain (*p, "lookaheadLimiter1Slot1", 0.5f + (float) (k % 5));
        setPlain (*p, "lookaheadSimpleLimiter1Slot1", 1.0f + (float) (k % 4));
        setPlain (*p, "standardLookaheadL1S1", 0.5f + (float) (k % 3));
        setPlain (*p, "enhancedLookaheadL1S1", 1.5f + (float) (k % 6));
        setPlain (*p, "threshold", -(float) (k % 7));
        setPlain (*p, "releaseLimiter1Slot1", 20.0f + 15.0f * (float) (k % 5));
        setPlain (*p, "releaseSimpleLimiter1Slot1", 30.0f + 25.0f * (float) (k % 3));
        setPlain (*p, "standardReleaseL1S1", 40.0f + 30.0f * (float) (k % 4));
        setPlain (*p, "enhancedReleaseL1S1", 40.0f + 20.0f * (float) (k % 5));
        setPlain (*p, "ch_link", (float) (k % 3) * 0.5f);
        setPlain (*p, "drive", 6.0f + (float) (k % 9));
        if (c.extremes)
        {
            // Past either end: each parameter takes its limit.
            const auto end = k % 2 == 0 ? 1.0e6f : -1.0e6f;
            for (const auto* id : { "lookaheadLimiter1Slot1", "lookaheadSimpleLimiter1Slot1", "standardLookaheadL1S1",
                     "enhancedLookaheadL1S1", "releaseLimiter1Slot1", "releaseSimpleLimiter1Slot1", "standardReleaseL1S1",
                     "enhancedReleaseL1S1", "attackSimpleLimiter1Slot1", "standardAttackL1S1", "enhancedAttackL1S1",
                     "threshold", "ch_link", "drive" })
                setPlain (*p, id, end);
            setPlain (*p, "kneeWidthSimpleLimiter1Slot1", k % 3 == 0 ? 20.0f : 0.0f);
            setPlain (*p, "maxFilterEnableLimiter1Slot1", (float) (k % 4 < 2));
            setPlain (*p, "enabledSimpleLimiter2Slot1", (float) (k % 5 < 2));
            setPlain (*p, "safety_enabled", (float) (k % 7 < 3));
        }
        if (k % 2 == 1)
            setPlain (*p, "typeLimiter1Slot1", (float) ((c.type + k / 2) % 4));
        if (k % 13 == 6)
            setPlain (*p, "tone", c.multiband ? 0.0f : 1.0f);
        if (k % 13 == 9)
            setPlain (*p, "tone", c.multiband ? 1.0f : 0.0f);

        const auto bypassed = (k >= 9 && k < 12) || (k >= 40 && k < 42);
        setPlain (*p, "bypass", bypassed ? 1.0f : 0.0f);
        if (bypassed || k == 12 || k == 42)
            unchecked (start);
        if (k == 15)
            p->reset();
        if (k == 25 || k == 31)
        {
            // A new block size (and at 25 a new rate for a stretch), settings moving around it.
            setPlain (*p, "typeLimiter1Slot1", (float) ((c.type + 1) % 4));
            p->prepareToPlay (k == 25 ? (c.rate > 48000.0 ? 44100.0 : 96000.0) : c.rate, k == 25 ? 700 : maxBlock);
            setPlain (*p, "typeLimiter1Slot1", (float) c.type);
        }
        if (k == 28)
            std::thread ([&]
                { p->setStateInformation (saved.getData(), (int) saved.getSize()); })
                .join();

        const auto limit = k >= 25 && k < 31 ? 700 : maxBlock;
        const auto n = std::min ({ blockSizes[k % std::size (blockSizes)], frames - start, limit });
        if (k % 17 == 5 && n > 0)
        {
            // One channel only, as a misconfigured host hands over.
            juce::AudioBuffer<float> mono (1, n);
            for (int i = 0; i < n; ++i)
                mono.setSample (0, i, hostileInput (rng, start + i, 0));
            p->processBlock (mono, midi);
            std::copy_n (mono.getReadPointer (0), n, r.left.begin() + start);
            std::copy_n (mono.getReadPointer (0), n, r.right.begin() + start);
            start += n;
            continue;
        }

        block.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            block.setSample (0, i, hostileInput (rng, start + i, 0));
            block.setSample (1, i, hostileInput (rng, start + i, 1));
        }
        // The host's own flush-to-zero and denormals-are-zero flags, set on every other block.
        const auto csr = _mm_getcsr();
        _mm_setcsr (k % 2 == 0 ? (csr | 0x8040u) : (csr & ~0x8040u));
        p->processBlock (block, midi);
        _mm_setcsr (csr);
        std::copy_n (block.getReadPointer (0), n, r.left.begin() + start);
        std::copy_n (block.getReadPointer (1), n, r.right.begin() + start);
        start += n;
    }
    return r;
}

const std::map<std::string, uint64_t> recorded = {
#include "LimiterHostHostileRunHashes.inc"
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const auto rate : { 48000.0, 192000.0, 22050.0 })
        for (const bool multiband : { false, true })
            for (int type = 0; type < 4; ++type)
                all.push_back ({ type, multiband, rate });
    for (int type = 0; type < 4; ++type)
        all.push_back ({ type, type % 2 == 1, 48000.0, true });
    for (const auto rate : { 48000.0, 192000.0 })
        for (const bool multiband : { false, true })
            for (int type = 0; type < 4; ++type)
                all.push_back ({ type, multiband, rate, false, true });
    return all;
}
} // namespace host_hostile_run

TEST (LimiterHostHostileRun, EveryTypeStaysFiniteUnderTheCeilingAndMatchesTheRecordedOutput)
{
    using namespace host_hostile_run;
    const auto recording = std::getenv ("KORVANE_RECORD_HOST_HOSTILE") != nullptr;
    // Threshold at most 0 dB less the 0.1 dB output headroom, plus 0.01 dB.
    const auto ceiling = std::pow (10.0f, (0.0f - 0.1f + 0.01f) / 20.0f);
    for (const bool wide : { true, false })
        for (const auto& c : cases())
        {
            if (recording && ! wide)
                break;
            const auto name = nameOf (c);
            SCOPED_TRACE (name + (wide ? "" : ", narrow vectors"));
            const WideVectors::Scope width (wide);
            const auto r = render (c);
            int bad = 0, first = -1;
            float worst = 0.0f, loudest = 0.0f;
            for (size_t i = 0; i < r.left.size(); ++i)
            {
                if (! r.checked[i])
                    continue;
                for (const auto v : { r.left[i], r.right[i] })
                {
                    if (std::isfinite (v))
                        loudest = std::max (loudest, std::abs (v));
                    if (! std::isfinite (v) || std::abs (v) > ceiling)
                    {
                        if (bad++ == 0)
                            first = (int) i;
                        worst = std::isfinite (v) ? std::max (worst, std::abs (v)) : std::numeric_limits<float>::infinity();
                    }
                }
            }
            EXPECT_EQ (bad, 0) << "first at frame " << first << ", worst " << worst;
            EXPECT_GT (loudest, 0.3f) << "real output, not silence";

            const auto h = AudioRun::outputHash (r.left, r.right);
            if (recording)
            {
                std::printf ("    { \"%s\", 0x%016llxull },\n", name.c_str(), (unsigned long long) h);
                continue;
            }
            const auto it = recorded.find (name);
            ASSERT_NE (it, recorded.end()) << "no recorded output";
            EXPECT_EQ (h, it->second) << "the output changed";
        }
}
