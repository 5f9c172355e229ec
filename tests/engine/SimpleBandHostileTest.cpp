// The band block passes driven as a hostile host would: SIMPLE's pass alone against its per-frame
// detector at the edges of its shortcuts (levels a few ulps either side of the knee's lower end,
// knees of 0 to absurd, thresholds of 0, subnormal, huge, infinite or NaN, smoother states a hair
// off 0, links out of range), and the chain's block pass of every type against its frame loop
// with lookaheads across the ring read's longest window (256 frames), blocks of 0, 1, either side
// of 32 and 128 and up to 4096, multiband and types switched, prepares, resets, long silence and
// hostile input, at 22.05, 48 and 192 kHz. Every gain and state to the bit.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"
#include "engine/limiters/SimpleLimiterBlock.h"
#include "support/SimpleChainPair.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr auto hostileInf = std::numeric_limits<float>::infinity();
constexpr auto hostileNaN = std::numeric_limits<float>::quiet_NaN();

float hostileUlps (float x, int ulps) noexcept
{
    for (; ulps > 0; --ulps)
        x = std::nextafter (x, hostileInf);
    for (; ulps < 0; ++ulps)
        x = std::nextafter (x, -hostileInf);
    return x;
}

// The per-frame detector over the frames, as the chain's frame loop calls it.
void hostileFrameReference (float (*gains)[8], const float (*peaks)[8], const float (*thresholds)[4], int count,
    const float quietBelow[4], float knee, float link, const StageTimings& timings, SimpleLimiter::DetectorState& st)
{
    for (int i = 0; i < count; ++i)
    {
        bool quiet[4];
        float thresholdsDb[4];
        for (size_t b = 0; b < 4; ++b)
        {
            quiet[b] = std::abs (peaks[i][2 * b]) < quietBelow[b] && std::abs (peaks[i][2 * b + 1]) < quietBelow[b];
            thresholdsDb[b] = quiet[b] ? 0.0f : GainMath::gainToDb (thresholds[i][b]);
        }
        LimiterStageResult r;
        SimpleLimiter::processLimiter1Type1Detector (r, peaks[i], thresholdsDb, quiet, knee, link, timings, false, st, 48000.0);
        std::memcpy (gains[i], r.gains.data(), sizeof (gains[i]));
    }
}
} // namespace

TEST (SimpleBandHostile, BandPassMatchesTheFrameDetectorAtItsShortcutEdges)
{
    StageTimings timings;
    timings.attackMs.fill (0.02f);
    timings.releaseMs.fill (40.0f);
    const float thresholdsUsed[] = { 0.0f, -0.0f, 1.0e-40f, 1.0e-30f, 1.0e-7f, 1.0e-5f, 0.01f, 0.5f, 1.0f, 3.0f, 1.0e10f, 1.0e20f,
        1.0e30f, 3.0e38f, hostileInf, hostileNaN, -1.0f };
    const float knees[] = { 0.0f, -0.0f, 1.0e-3f, 6.0f, -6.0f, 399.9f, 400.0f, 401.0f, 1.0e6f, hostileInf, hostileNaN };
    const double states[] = { 0.0, -0.0, 1.0e-300, -1.0e-300, 2.4999e-7, -2.4999e-7, 2.5e-7, -3.0, 5.0e-320 };
    const float links[] = { 0.0f, 0.5f, 1.0f, 2.0f, -1.0f, hostileNaN };
    std::mt19937 rng (47u);
    for (const auto wide : { true, false })
    {
        const WideVectors::Scope width (wide);
        for (const auto threshold : thresholdsUsed)
            for (const auto knee : knees)
            {
                // The bound the pass takes and the true lower end of the knee, a few ulps either side.
                const auto edge = (float) ((double) threshold * std::pow (10.0, -std::abs ((double) knee) / 40.0));
                const auto margin = (float) ((double) edge * (1.0 - std::ldexp (1.0, -16)));
                constexpr int count = 96;
                float peaks[count][8], thresholds[count][4];
                for (int i = 0; i < count; ++i)
                {
                    for (int b = 0; b < 4; ++b)
                        thresholds[i][b] = i % 7 == 3 && b == 1 ? hostileUlps (threshold, 1) : threshold;
                    for (int c = 0; c < 8; ++c)
                    {
                        const auto base = (rng() & 1) != 0 ? edge : margin;
                        auto p = hostileUlps (base, (int) (rng() % 9) - 4);
                        if (rng() % 13 == 0)
                            p = 0.0f;
                        if (rng() % 17 == 0)
                            p = -p;
                        peaks[i][c] = std::isfinite (p) ? p : 0.5f;
                    }
                }
                for (const auto state : states)
                    for (const auto link : links)
                    {
                        SCOPED_TRACE (testing::Message() << "wide " << wide << " threshold " << threshold << " knee " << knee
                                                         << " state " << state << " link " << link);
                        const float quietBelow[4] = { 0.0f, margin * 0.5f, 0.0f, 1.0e-6f };
                        SimpleLimiter::DetectorState a, b;
                        a.reductionDb.fill (state);
                        a.reductionDb[3] = -state;
                        b.reductionDb = a.reductionDb;
                        float gainsA[count][8], gainsB[count][8];
                        // In runs of 1, 7, 31 and the rest, as the chain cuts its blocks.
                        for (int start = 0, step = 1; start < count; start += step, step = std::min (count - start, step * 4 + 3))
                            SimpleLimiterBlock::processBands (gainsA + start, peaks + start, thresholds + start, step, quietBelow, knee,
                                link, timings, false, a, 48000.0);
                        hostileFrameReference (gainsB, peaks, thresholds, count, quietBelow, knee, link, timings, b);
                        ASSERT_EQ (std::memcmp (a.reductionDb.data(), b.reductionDb.data(), sizeof (double) * 8), 0);
                        for (int i = 0; i < count; ++i)
                            for (int c = 0; c < 8; ++c)
                                ASSERT_EQ (std::memcmp (&gainsA[i][c], &gainsB[i][c], sizeof (float)), 0)
                                    << "frame " << i << " channel " << c << " peak " << peaks[i][c] << ": " << gainsA[i][c] << " against "
                                    << gainsB[i][c];
                    }
            }
    }
}

// Release tails of every depth (up to a reduction of about 100 dB) and length, with attack and
// release times from far under a frame to seconds: the band gains of a tail come from the frame
// before's, which these hold to the per-frame detector's to the bit, in runs of the chain's sizes.
TEST (SimpleBandHostile, ReleaseTailsMatchTheFrameDetectorToTheBit)
{
    const float releases[] = { 0.01f, 0.5f, 2.0f, 9.0f, 40.0f, 250.0f, 3000.0f };
    const float attacks[] = { 0.02f, 5.0f };
    const int runs[] = { 1, 7, 127, 128, 64, 3 };
    std::mt19937 rng (4711u);
    for (const auto wide : { true, false })
    {
        const WideVectors::Scope width (wide);
        for (const auto release : releases)
            for (const auto attack : attacks)
            {
                SCOPED_TRACE (testing::Message() << "wide " << wide << " release " << release << " attack " << attack);
                StageTimings timings;
                timings.attackMs.fill (attack);
                timings.releaseMs.fill (release);
                constexpr int count = 6000;
                std::vector<std::array<float, 8>> peaks (count);
                std::vector<std::array<float, 4>> thresholds (count);
                for (int b = 0; b < 4; ++b)
                    for (int i = 0; i < count;)
                    {
                        // A held lookahead maximum: silence (a release) half the time, else a level
                        // from under the threshold to 60 dB over it.
                        const auto length = 1 + (int) (rng() % 700);
                        const auto threshold = b == 2 ? 0.01f : 0.5f;
                        const auto level = rng() % 2 == 0 ? 0.0f
                                                          : threshold * (float) std::pow (10.0, ((double) (rng() % 4000) / 1000.0 - 1.0));
                        for (int j = i; j < std::min (count, i + length); ++j)
                        {
                            peaks[(size_t) j][(size_t) (2 * b)] = level;
                            peaks[(size_t) j][(size_t) (2 * b + 1)] = level * (rng() % 3 == 0 ? 0.5f : 1.0f);
                            thresholds[(size_t) j][(size_t) b] = threshold;
                        }
                        i += length;
                    }
                const float quietBelow[4] = { 1.0e-6f, 1.0e-6f, 1.0e-6f, 1.0e-6f };
                SimpleLimiter::DetectorState a, b;
                SimpleLimiter::updateStageCoefficients (a, timings, 48000.0);
                SimpleLimiter::updateStageCoefficients (b, timings, 48000.0);
                std::vector<std::array<float, 8>> gainsA (count), gainsB (count);
                const auto* p = reinterpret_cast<const float (*)[8]> (peaks.data());
                const auto* t = reinterpret_cast<const float (*)[4]> (thresholds.data());
                for (int start = 0, r = 0; start < count; ++r)
                {
                    const auto n = std::min (count - start, runs[r % 6]);
                    SimpleLimiterBlock::processBands (reinterpret_cast<float (*)[8]> (gainsA.data()) + start, p + start, t + start, n,
                        quietBelow, 6.0f, 0.0f, timings, false, a, 48000.0);
                    start += n;
                }
                hostileFrameReference (reinterpret_cast<float (*)[8]> (gainsB.data()), p, t, count, quietBelow, 6.0f, 0.0f, timings, b);
                ASSERT_EQ (std::memcmp (a.reductionDb.data(), b.reductionDb.data(), sizeof (double) * 8), 0);
                for (int i = 0; i < count; ++i)
                    for (size_t c = 0; c < 8; ++c)
                        ASSERT_EQ (std::memcmp (&gainsA[(size_t) i][c], &gainsB[(size_t) i][c], sizeof (float)), 0)
                            << "frame " << i << " channel " << c << ": " << gainsA[(size_t) i][c] << " against " << gainsB[(size_t) i][c];
            }
    }
}

// Runs of frames that want no reduction between frames whose wanted reduction is not finite (a
// loud band under an infinite, NaN or huge knee): the state of such a block starts again from the
// guarded steps, whatever the runs before the frame did with it.
TEST (SimpleBandHostile, NonFiniteReductionsAfterRestingRunsMatchTheFrameDetector)
{
    StageTimings timings;
    timings.attackMs.fill (0.02f);
    timings.releaseMs.fill (40.0f);
    for (const auto wide : { true, false })
        for (const auto knee : { hostileInf, hostileNaN, 1.0e30f })
            for (const auto at : { 0, 1, 5, 63, 127 })
            {
                SCOPED_TRACE (testing::Message() << "wide " << wide << " knee " << knee << " at " << at);
                const WideVectors::Scope width (wide);
                constexpr int count = 128;
                float peaks[count][8], thresholds[count][4];
                for (int i = 0; i < count; ++i)
                    for (int b = 0; b < 4; ++b)
                    {
                        thresholds[i][b] = 0.5f;
                        peaks[i][2 * b] = i == at ? 0.9f : 0.0f;
                        peaks[i][2 * b + 1] = i == at || i == at + 2 ? 0.8f : 0.0f;
                    }
                const float quietBelow[4] = { 1.0e-6f, 1.0e-6f, 1.0e-6f, 1.0e-6f };
                SimpleLimiter::DetectorState a, b;
                SimpleLimiter::updateStageCoefficients (a, timings, 48000.0);
                SimpleLimiter::updateStageCoefficients (b, timings, 48000.0);
                // A release under way in every band as the block starts.
                a.reductionDb = { -3.0, -2.5, -0.5, -0.25, -1.0e-3, -2.0e-7, 1.0e-3, -6.0 };
                b.reductionDb = a.reductionDb;
                float gainsA[count][8], gainsB[count][8];
                SimpleLimiterBlock::processBands (gainsA, peaks, thresholds, count, quietBelow, knee, 0.0f, timings, false, a, 48000.0);
                hostileFrameReference (gainsB, peaks, thresholds, count, quietBelow, knee, 0.0f, timings, b);
                ASSERT_EQ (std::memcmp (a.reductionDb.data(), b.reductionDb.data(), sizeof (double) * 8), 0);
                for (int i = 0; i < count; ++i)
                    for (int c = 0; c < 8; ++c)
                        ASSERT_EQ (std::memcmp (&gainsA[i][c], &gainsB[i][c], sizeof (float)), 0)
                            << "frame " << i << " channel " << c << ": " << gainsA[i][c] << " against " << gainsB[i][c];
            }
}

namespace
{
// Chains a and b through a hostile run with limiter 1 of type `type` (SIMPLE's parameters
// changed throughout; the type's own ones too), now and then another type, multiband off, a
// reset or a prepare; their gain traces and SIMPLE's band states compared after every block.
void hostileChainRun (int type, double rate, bool wide)
{
    SCOPED_TRACE (testing::Message() << "type " << type << " rate " << rate << " wide " << wide);
    const WideVectors::Scope width (wide);
    SimpleChainPair pair (rate);
    pair.change ([&] (EngineSettings& s)
        { s.typeLimiter1Slot1.store (type); });
    std::mt19937 rng ((unsigned) rate + (wide ? 1u : 0u));
    const auto sampleMs = (float) (1000.0 / rate);
    auto style = 0;
    for (int block = 0; block < 220; ++block)
    {
        if (block % 3 == 0)
        {
            // Windows around the longest the pass reads from the ring (256 frames), and short ones.
            const int frames[] = { 0, 1, 2, 3, 127, 128, 129, 254, 255, 256, 257, 258, 300, 600 };
            // (At most the parameter's 15 ms, which the detector filters are prepared for.)
            const auto inRange = [&] (int f)
            { return std::min (15.0f, (float) f * sampleMs); };
            const auto lookahead = inRange (frames[rng() % std::size (frames)]);
            const float kneesUsed[] = { 0.0f, 6.0f, 0.01f, 30.0f };
            const float linksUsed[] = { 0.0f, 0.5f, 1.0f, 0.999f };
            const float thresholdsUsed[] = { -6.0f, -20.0f, 0.0f, -60.0f };
            const auto knee = kneesUsed[rng() % 4];
            const auto link = linksUsed[rng() % 4];
            const auto threshold = thresholdsUsed[rng() % 4];
            // Drawn once: both chains take the same settings.
            const auto standardLookahead = inRange (frames[rng() % std::size (frames)]);
            const auto autoEnv = (rng() & 1) != 0;
            const auto autoEnvMode = (int) (rng() % 3);
            const auto enhancedLookahead = inRange (frames[rng() % std::size (frames)]);
            const float holds[] = { 0.0f, 0.3f, 1.0f, 5.0f };
            const auto hold = holds[rng() % 4];
            const float averages[] = { 0.0f, 1.0f, 30.0f };
            const auto average = averages[rng() % 3];
            const auto scaled = (rng() & 1) != 0;
            pair.change ([&] (EngineSettings& s)
                {
                    s.lookaheadSimpleLimiter1Slot1.store (lookahead);
                    s.kneeWidthSimpleLimiter1Slot1.store (knee);
                    s.ch_link.store (link);
                    s.threshold.store (threshold);
                    // The other types' windows, holds, averages and envelope modes.
                    s.standardLookaheadL1S1.store (standardLookahead);
                    s.standardAutoEnvEnabledL1S1.store (autoEnv);
                    s.standardAutoEnvModeL1S1.store (autoEnvMode);
                    s.enhancedLookaheadL1S1.store (enhancedLookahead);
                    s.enhancedMaxFilterHoldL1S1.store (hold);
                    s.enhancedRunningAvgSizeL1S1.store (average);
                    s.attackReleaseScaleNew.store (scaled); });
            style = (int) (rng() % 6);
        }
        if (block % 29 == 10)
        {
            const auto other = (int) (rng() % 4);
            pair.change ([&] (EngineSettings& s)
                { s.typeLimiter1Slot1.store (other); });
        }
        if (block % 29 == 13)
            pair.change ([&] (EngineSettings& s)
                { s.typeLimiter1Slot1.store (type); });
        if (block % 41 == 17)
            pair.change ([] (EngineSettings& s)
                { s.tone.store (false); });
        if (block % 41 == 19)
            pair.change ([] (EngineSettings& s)
                { s.tone.store (true); });
        if (block % 47 == 30)
        {
            const auto full = (rng() & 1) != 0;
            pair.a.resetEngine (pair.settingsA, false, full);
            pair.b.resetEngine (pair.settingsB, false, full);
        }
        if (block % 67 == 50)
            pair.prepare (4096);

        const int sizes[] = { 0, 1, 31, 32, 33, 127, 128, 129, 255, 256, 257, 511, 4096 };
        const auto n = block % 5 == 0 ? sizes[rng() % std::size (sizes)] : 1 + (int) (rng() % 700);
        juce::AudioBuffer<float> bufferA (2, n), bufferB;
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
            {
                const auto x = uniform (rng);
                float y = 0.0f;
                switch (style)
                {
                    case 0:
                        y = 0.05f * x;
                        break;
                    case 1:
                        y = 1.4f * x;
                        break;
                    case 2:
                        y = x * 1.0e-39f;
                        break;
                    case 3:
                        y = 0.0f;
                        break; // long silence, then a transient below
                    case 4:
                        y = rng() % 61 == 0 ? 30.0f * x : 1.0e-3f * x;
                        break;
                    default:
                        y = 0.5f * x;
                        break;
                }
                bufferA.setSample (c, i, y);
            }
        if (style == 3 && n > 4 && block % 2 == 0)
            bufferA.setSample (0, n - 2, 1.5f);
        // The last blocks hostile: infinite, NaN and subnormal samples among loud ones, and
        // levels under the knee of limiter 2 (whose level floor keeps infinities and
        // NaN under too); the outputs then differ by limiter 2's rounding, so only limiter 1's
        // gains are compared.
        const auto hostile = block >= 205;
        if (hostile)
        {
            const float values[] = { 3000.0f, -3000.0f, hostileInf, -hostileInf, hostileNaN, 1.0e-42f, -0.0f };
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 2; ++c)
                    bufferA.setSample (c, i, rng() % 23 == 0 ? values[rng() % std::size (values)] : 1.2f * uniform (rng));
        }
        pair.process (bufferA, bufferB);

        const auto& da = pair.a.simpleDetector1.reductionDb;
        const auto& db = pair.b.simpleDetector1.reductionDb;
        ASSERT_EQ (std::memcmp (da.data(), db.data(), sizeof (double) * da.size()), 0) << "block " << block << " frames " << n;
        for (int c = 0; c < 2; ++c)
        {
            const auto* x = pair.engineA.blockScratch.getReadPointer (c);
            const auto* y = pair.engineB.blockScratch.getReadPointer (c);
            // A block longer than the prepared size runs in spans: the trace holds the last one's.
            const auto traced = std::min (n, pair.engineA.blockScratch.getNumSamples());
            for (int i = 0; i < traced; ++i)
                ASSERT_EQ (std::memcmp (x + i, y + i, sizeof (float)), 0) << "block " << block << " frames " << n << " channel "
                                                                          << c << " frame " << i << ": " << x[i] << " against "
                                                                          << y[i];
            // Limiter 2's gains stay 1, so the outputs must match as well, every frame of the block.
            for (int i = 0; i < (hostile ? 0 : n); ++i)
                ASSERT_EQ (std::memcmp (bufferA.getReadPointer (c) + i, bufferB.getReadPointer (c) + i, sizeof (float)), 0)
                    << "output, block " << block << " frames " << n << " channel " << c << " frame " << i << ": "
                    << bufferA.getSample (c, i) << " against " << bufferB.getSample (c, i);
        }
    }
}
} // namespace

TEST (SimpleBandHostile, ChainBlockPassMatchesTheFrameLoopAcrossRingWindowsAndSwitches)
{
    for (const auto type : { 1, 3, 2, 0 })
        for (const auto rate : { 48000.0, 22050.0, 192000.0 })
            for (const auto wide : { true, false })
            {
                hostileChainRun (type, rate, wide);
                if (HasFatalFailure())
                    return;
            }
}

TEST (SimpleBandHostile, FullBandBlockPassMatchesTheFrameLoopAcrossTheWideCopysLowerBound)
{
    // The full-band block pass takes its wide copy from 32 frames: blocks of 31, 32 and 33
    // alternating with 1 and longer ones, for every type, with hostile input now and then.
    for (const auto type : { 0, 1, 2, 3 })
        for (const auto wide : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " wide " << wide);
            const WideVectors::Scope width (wide);
            SimpleChainPair pair (48000.0);
            pair.change ([&] (EngineSettings& s)
                {
                    s.tone.store (false);
                    s.typeLimiter1Slot1.store (type); });
            std::mt19937 rng (7u + (unsigned) type);
            std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
            const int sizes[] = { 31, 32, 33, 1, 33, 31, 32, 64, 0, 511, 4096, 17 };
            for (int block = 0; block < 120; ++block)
            {
                const auto n = sizes[(size_t) block % std::size (sizes)];
                if (block % 10 == 5)
                {
                    const auto lookahead = (float) (rng() % 300) / 48.0f;
                    const auto threshold = -(float) (rng() % 30);
                    pair.change ([&] (EngineSettings& s)
                        {
                            s.lookaheadSimpleLimiter1Slot1.store (std::min (15.0f, lookahead));
                            s.threshold.store (threshold); });
                }
                juce::AudioBuffer<float> bufferA (2, n), bufferB;
                for (int i = 0; i < n; ++i)
                    for (int c = 0; c < 2; ++c)
                    {
                        auto y = (block / 12 % 3 == 1 ? 0.0f : 1.3f) * uniform (rng);
                        if (block > 100 && rng() % 29 == 0)
                            y = (rng() & 1) != 0 ? hostileNaN : hostileInf;
                        bufferA.setSample (c, i, y);
                    }
                pair.process (bufferA, bufferB);
                const auto traced = std::min (n, pair.engineA.blockScratch.getNumSamples());
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < traced; ++i)
                        ASSERT_EQ (std::memcmp (pair.engineA.blockScratch.getReadPointer (c) + i,
                                       pair.engineB.blockScratch.getReadPointer (c) + i, sizeof (float)),
                            0)
                            << "block " << block << " frames " << n << " channel " << c << " frame " << i;
            }
        }
}
