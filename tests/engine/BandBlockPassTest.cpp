// The band passes a block at a time against the same passes frame by frame, on one prepared
// engine shape each: every gain and every carried value must be the frame-by-frame pass's to the
// bit, across blocks of 1 to 128 frames, lookaheads shorter and longer than a block, link on and
// off, and samples and thresholds that are NaN, infinite, huge or subnormal. SIMPLE, STANDARD and
// ENHANCED run with and without the wider vectors.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"
#include "engine/limiters/EnhancedLimiterBlock.h"
#include "engine/limiters/SimpleLimiterBlock.h"
#include "engine/limiters/StandardLimiterBlock.h"
#include "engine/limiters/YsraPass1Limiter.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Compares bytes and not values: a NaN matches a NaN with the same bits, which == would deny, and
// 0 differs from -0, which == would miss. It suits plain number types such as float, double and
// int, which have no padding bytes.
template <typename T, size_t N>
bool sameBitsAll (const std::array<T, N>& a, const std::array<T, N>& b)
{
    return std::memcmp (a.data(), b.data(), sizeof (T) * N) == 0;
}

bool sameRing (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The shapes must agree before the contents are looked at, because the comparison below takes
    // its length from a and would read past the end of a shorter b.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// One engine with its chain, prepared and ready to run. A test makes two of them: a takes the
// blocks and b the single frames, so each side carries its own rings, filters and states and the
// two can be compared after each block.
struct BandEngine
{
    // Declared ahead of the chain because members are built in this order and destroyed in
    // reverse: the chain is made from *engine and so goes before it.
    std::unique_ptr<LimiterEngine> engine = std::make_unique<LimiterEngine>();
    std::unique_ptr<LimiterChain> chain = std::make_unique<LimiterChain> (*engine);
    EngineSettings settings;

    BandEngine()
    {
        // Set before prepare, which receives the settings.
        settings.tone.store (true);
        chain->prepare (48000.0, 512, 2, settings);
    }
};

/** Band samples and thresholds of a run of frames, now and then 0 or subnormal, and once hostile
    also not finite or huge (which leave a running sum not finite for good, so they come last). */
struct BandMaterial
{
    // The fixed seed makes each fresh BandMaterial give the same sequence, so a failing block and
    // frame come up again on the next run. Tests draw block lengths and scales from this generator
    // too, so one more draw anywhere shifts the material that follows it.
    std::mt19937 rng { 23 };
    std::uniform_real_distribution<float> sample { -1.5f, 1.5f }, share { 0.3f, 1.2f };
    std::uniform_int_distribution<int> odd { 0, 400 };
    // When both are set, nearLargest wins, as fill looks at it first.
    bool hostile = false, nearLargest = false;

    float oddValue (float usual)
    {
        // One of 401 equally likely values. Quiet material replaces two of them, about 1 sample in
        // 200, and hostile material six, about 1 in 67, so long stretches stay ordinary between
        // the odd values.
        const auto pick = odd (rng);
        if (! hostile)
            return pick == 4 ? 1.0e-40f : (pick == 5 ? 0.0f : usual);
        switch (pick)
        {
            case 0:
                return std::numeric_limits<float>::quiet_NaN();
            case 1:
                return std::numeric_limits<float>::infinity();
            case 2:
                return -std::numeric_limits<float>::infinity();
            case 3:
                return 1.0e30f;
            case 4:
                return 1.0e-40f;
            case 5:
                return 0.0f;
            default:
                return usual;
        }
    }

    // Writes the first count rows only, so the rest of the caller's arrays stays as it was.
    // Columns 2b and 2b + 1 of a sample row belong to band b, whose threshold is column b.
    void fill (float (*samples)[8], float (*thresholds)[4], int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (nearLargest)
            {
                // Finite levels this close to the largest float overflow the smoother's sums.
                for (int k = 0; k < 8; ++k)
                    samples[i][k] = sample (rng) > 0.0f ? 2.6e38f : -2.9e38f;
                // A fixed, ordinary threshold, so that the levels alone are what drives the sums
                // over the edge: 2.6e38 twice is 5.2e38, past the largest float of about 3.4e38.
                for (int b = 0; b < 4; ++b)
                    thresholds[i][b] = 0.95f;
                continue;
            }
            for (int k = 0; k < 8; ++k)
                samples[i][k] = oddValue (sample (rng));
            const float base[4] = { 0.6f, 0.8f, 0.7f, 0.5f };
            // Odd thresholds come with hostile material only. Otherwise they stay between 0.5 ·
            // 0.3 = 0.15 and 0.8 · 1.2 = 0.96, so neither a zero nor a negative threshold turns up
            // there.
            for (int b = 0; b < 4; ++b)
                thresholds[i][b] = hostile ? oddValue (base[b] * share (rng)) : base[b] * share (rng);
        }
    }
};

// Sizes the arrays on the stack and bounds the drawn block lengths; a longer block would write
// past those arrays.
constexpr int mostBandFrames = 128;

// Both sides of a comparison are given the same timings object, so a difference in the gains
// cannot come from the times.
StageTimings bandTimings (const EngineSettings& settings)
{
    StageTimings timings;
    GainComputer::computeStageTimings (timings, 0.5f, 30.0f, 0.4f, 0.6f, settings, 48000.0);
    return timings;
}
} // namespace

// Each combination runs 60 blocks through engine a by the block pass and through engine b frame by
// frame. Blocks 0 and 1 have 8 frames, blocks 15 to 49 one frame near the largest float, blocks 50
// to 59 hostile values, and the others a drawn length. Hold mode is on in block 0 and in blocks 5
// to 11.
TEST (BandBlockPass, StandardBlocksMatchTheFrameByFramePass)
{
    // A release far shorter than the smoother's time lets its output swing below zero after a
    // peak, so the guards on the carried values act in quiet material too.
    for (const auto wide : { true, false })
        for (const auto mode : { 0, 1 })
            for (const auto link : { 0.0f, 0.7f })
                for (const auto lookahead : { 1, 9, 58, 200, 100000 })
                    for (const auto shortRelease : { false, true })
                        for (const auto crestCoef : { 0.97f, 1.02f }) // above 1 the mean can fall below 0
                {
                    // The lookahead of 100000 is longer than the whole run, which has at most 2995
                    // frames: 16 in the first two blocks, 35 single ones and 23 blocks of up to
                    // 128.
                    SCOPED_TRACE (testing::Message() << "wide " << wide << " mode " << mode << " link " << link << " lookahead "
                                                     << lookahead << " short release " << shortRelease << " crest " << crestCoef);
                    // Needs its name: an unnamed object would be gone at the end of this
                    // statement, before the passes run, while this one lives until the combination
                    // ends.
                    const WideVectors::Scope width (wide, { WideVectors::Pass::standardLimiter });
                    BandEngine a, b;
                    auto timings = bandTimings (a.settings);
                    if (shortRelease)
                        for (size_t band = 0; band < 4; ++band)
                        {
                            // 0.02 ms is about one sample at 48 kHz and the release of 0.03 ms
                            // below about one and a half, so the envelope follows the signal
                            // nearly frame by frame.
                            timings.attackMs[band] = 0.02f;
                            timings.releaseMs[band] = 0.03f;
                        }
                    StandardLimiter::Settings s;
                    s.link = link;
                    s.lookahead = lookahead;
                    s.autoEnvMode = mode;
                    s.crestCoef = crestCoef;
                    BandMaterial material;
                    std::uniform_int_distribution<int> length (1, mostBandFrames);

                    for (int block = 0; block < 60; ++block)
                    {
                        // One-frame blocks near the largest float: the frame where a sum first
                        // overflows is then a block's last.
                        material.nearLargest = block >= 15 && block < 50;
                        // Hold mode from the first frame (the warm-up then waits) and again mid-stream.
                        s.holdMode = block == 0 || (block >= 5 && block < 12);
                        // A length is drawn only where neither fixed size applies. The two blocks
                        // of 8 at the start make the first frames fall at the same places in each
                        // combination.
                        const auto count = block < 2 ? 8 : (material.nearLargest ? 1 : length (material.rng));
                        // Left uninitialised: fill, the block pass and the loops below keep to the
                        // first count rows.
                        float samples[mostBandFrames][8], thresholds[mostBandFrames][4], blockGains[mostBandFrames][8];
                        material.hostile = block >= 50;
                        material.fill (samples, thresholds, count);
                        // The whole block goes through a before b sees its first frame. The two
                        // share only the inputs, the timings and s, so the order of the two sides
                        // has no effect on the outcome.
                        StandardLimiterBlock::processBands (blockGains, samples, thresholds, count, a.engine->standardBandRing1,
                            a.engine->slidingMaxPool, a.chain->standardBandState1, a.engine->standardBandWarmup1, timings, true,
                            a.engine->standardBandPeakHolds1, s, 48000.0);
                        for (int i = 0; i < count; ++i)
                        {
                            // A fresh frame and result each time, so that nothing but engine b's
                            // own state carries over from one frame to the next.
                            GainComputerFrame frame;
                            std::copy (samples[i], samples[i] + 8, frame.bandSamples.begin());
                            const std::array<float, 4> t { thresholds[i][0], thresholds[i][1], thresholds[i][2], thresholds[i][3] };
                            LimiterStageResult r;
                            StandardLimiter::processLimiter1Type2 (r, frame, t, b.engine->standardBandRing1, b.engine->slidingMaxPool,
                                b.chain->standardBandState1, b.engine->standardBandWarmup1, timings, true,
                                b.engine->standardBandPeakHolds1, s, 48000.0);
                            // Compared as bits, since hostile blocks can make gains NaN, and a
                            // tolerance would let through a rounding difference that later grows
                            // in the carried state.
                            for (size_t k = 0; k < 8; ++k)
                                ASSERT_EQ (std::memcmp (&r.gains[k], &blockGains[i][k], sizeof (float)), 0)
                                    << "block " << block << " frame " << i << " channel " << k;
                        }
                        // The carried state is checked after each block as well as the gains. A
                        // wrong envelope or level may not show in a gain until many frames later,
                        // and here it is caught in the block where it arises.
                        const auto& x = a.chain->standardBandState1;
                        const auto& y = b.chain->standardBandState1;
                        ASSERT_TRUE (sameBitsAll (x.envelope, y.envelope) && sameBitsAll (x.levels, y.levels)) << block;
                        ASSERT_TRUE (sameBitsAll (x.peakSquared, y.peakSquared) && sameBitsAll (x.meanSquared, y.meanSquared)) << block;
                        // The smoothers' two past inputs and two past outputs, the history a
                        // recursive filter of second order needs; a block must hand them on
                        // exactly as the last single frame does.
                        ASSERT_TRUE (sameBitsAll (x.smoothers.x1, y.smoothers.x1) && sameBitsAll (x.smoothers.x2, y.smoothers.x2)
                                     && sameBitsAll (x.smoothers.y1, y.smoothers.y1) && sameBitsAll (x.smoothers.y2, y.smoothers.y2))
                            << block;
                        ASSERT_EQ (a.engine->standardBandRing1.writePos, b.engine->standardBandRing1.writePos);
                        ASSERT_EQ (a.engine->standardBandRing1.readPos, b.engine->standardBandRing1.readPos);
                        // Checks whole rings and not only the frames just written, so a block pass
                        // that writes past its range, or wraps at the wrong place, is found too.
                        ASSERT_TRUE (sameRing (a.engine->standardBandRing1.buffer, b.engine->standardBandRing1.buffer)) << block;
                    }
                }
}

// Here the pass needs no engine: its carried values are in one DetectorState a side, with the
// coefficients among them. Of the 70 blocks, 40 to 49 are single frames near the largest float and
// 50 to 69 are hostile, while the scaled-times flag changes from block to block.
TEST (BandBlockPass, SimpleBlocksMatchTheFrameByFramePass)
{
    // Levels scaled block by block from far under the thresholds to far over, and peaks placed
    // right at the bound under which a band's reduction is known to be 0 without its logarithms.
    for (const auto wide : { true, false })
        for (const auto link : { 0.0f, 0.7f })
            for (const auto knee : { 0.0f, 6.0f, -3.0f })
                for (const auto quiet : { 0.0f, 0.2f })
                    for (const auto shortTimes : { false, true })
                    {
                        SCOPED_TRACE (testing::Message() << "wide " << wide << " link " << link << " knee " << knee << " quiet " << quiet
                                                         << " short times " << shortTimes);
                        const WideVectors::Scope width (wide, { WideVectors::Pass::simpleLimiter });
                        EngineSettings settings;
                        // Times of their own in every band.
                        auto timings = bandTimings (settings);
                        for (size_t band = 0; band < 4; ++band)
                        {
                            // Different times in each band show up a pass that uses one band's
                            // coefficients for another. With short times the attacks are 0.02,
                            // 0.04, 0.06 and 0.08 ms and the releases 0.5, 1.5, 2.5 and 3.5 ms.
                            timings.attackMs[band] = shortTimes ? 0.02f * (float) (band + 1) : timings.attackMs[band] * (1.0f + 0.5f * (float) band);
                            timings.releaseMs[band] = shortTimes ? 0.5f + (float) band : timings.releaseMs[band] * (1.0f + 0.3f * (float) band);
                        }
                        SimpleLimiter::DetectorState a, b;
                        // Both states get their coefficients before the first block, from the same
                        // timings.
                        SimpleLimiter::updateStageCoefficients (a, timings, 48000.0);
                        SimpleLimiter::updateStageCoefficients (b, timings, 48000.0);
                        // With quiet at 0.2 the bounds are 0.2, 0.1, 0 and 0.4. The comparison
                        // below is strict, so a bound of 0 never makes a band quiet: the third
                        // band always takes the full path, and with quiet at 0 the others do too.
                        const float quietBelow[4] = { quiet, quiet * 0.5f, 0.0f, quiet * 2.0f };
                        BandMaterial material;
                        std::uniform_int_distribution<int> length (1, mostBandFrames);
                        std::uniform_real_distribution<float> scale (0.0f, 1.0f);
                        std::uniform_int_distribution<int> edge (-40, 40);
                        // Half the knee in decibels as a factor: knee / 2 over 20 is knee / 40. A
                        // knee of 6 gives 10^-0.15, about 0.708 or 3 dB down; -3 counts by its
                        // size and gives about 0.841; 0 gives 1, the threshold itself.
                        const auto underKnee = std::pow (10.0, -std::abs ((double) knee) / 40.0);

                        for (int block = 0; block < 70; ++block)
                        {
                            material.nearLargest = block >= 40 && block < 50;
                            material.hostile = block >= 50;
                            const auto count = block < 2 ? 8 : (material.nearLargest ? 1 : length (material.rng));
                            float samples[mostBandFrames][8], thresholds[mostBandFrames][4], blockGains[mostBandFrames][8];
                            material.fill (samples, thresholds, count);
                            // From 10^-1.5, about 0.03, up to 10, so samples of at most 1.5 end
                            // anywhere between far below the thresholds and about 15.
                            const auto level = std::pow (10.0f, 2.5f * scale (material.rng) - 1.5f);
                            // Blocks 3, 8, 13 and so on, but none of those near the largest float.
                            const auto atBound = block % 5 == 3 && ! material.nearLargest;
                            for (int i = 0; i < count; ++i)
                                for (int k = 0; k < 8; ++k)
                                {
                                    // Scaling by up to 10 would turn these samples into
                                    // infinities, and the point of them is to be finite and
                                    // overflow only inside the pass.
                                    if (material.nearLargest)
                                        continue;
                                    if (atBound)
                                    {
                                        // Within a few hundred ulps of the level at the threshold less half the knee.
                                        const auto at = (float) (std::abs ((double) thresholds[i][k / 2]) * underKnee);
                                        // Neighbouring floats of one sign have neighbouring bit
                                        // patterns, so adding to the pattern moves by ulps. The
                                        // copies through memcpy read and write the pattern without
                                        // breaking the aliasing rules.
                                        auto bits = 0u;
                                        std::memcpy (&bits, &at, sizeof (bits));
                                        // The offset runs from -320 to 320 ulps in steps of 8,
                                        // which puts samples just under, just over and now and
                                        // then right at the bound. A shortcut that skips the
                                        // logarithms one ulp too early or too late would change
                                        // gains here first.
                                        bits = (unsigned) ((int) bits + 8 * edge (material.rng));
                                        std::memcpy (&samples[i][k], &bits, sizeof (bits));
                                    }
                                    else
                                        samples[i][k] *= level;
                                }
                            // The block pass gets linear thresholds and the quiet bounds and works
                            // the rest out itself; the single-frame pass below needs both prepared
                            // by its caller.
                            SimpleLimiterBlock::processBands (blockGains, samples, thresholds, count, quietBelow, knee, link, timings,
                                block % 2 == 0, a, 48000.0);
                            for (int i = 0; i < count; ++i)
                            {
                                bool quietBands[4];
                                float thresholdsDb[4];
                                for (size_t band = 0; band < 4; ++band)
                                {
                                    // A band is quiet only if both its channels are under the
                                    // bound. A NaN fails the comparison, so it makes the band take
                                    // the full path.
                                    quietBands[band] = std::abs (samples[i][2 * band]) < quietBelow[band]
                                                       && std::abs (samples[i][2 * band + 1]) < quietBelow[band];
                                    // A quiet band is handed 0 in place of its threshold in
                                    // decibels, so no logarithm is taken for it, and the block
                                    // pass has to give the same gains without one.
                                    thresholdsDb[band] = quietBands[band] ? 0.0f : GainMath::gainToDb (thresholds[i][band]);
                                }
                                LimiterStageResult r;
                                SimpleLimiter::processLimiter1Type1Detector (r, samples[i], thresholdsDb, quietBands, knee, link, timings,
                                    block % 2 == 0, b, 48000.0);
                                for (size_t k = 0; k < 8; ++k)
                                    ASSERT_EQ (std::memcmp (&r.gains[k], &blockGains[i][k], sizeof (float)), 0)
                                        << "block " << block << " frame " << i << " channel " << k << ": " << r.gains[k] << " against "
                                        << blockGains[i][k];
                            }
                            ASSERT_TRUE (sameBitsAll (a.reductionDb, b.reductionDb)) << block;
                            // The coefficients count as state too: after the change of times in
                            // block 20, both sides must have arrived at the same new ones.
                            ASSERT_TRUE (sameBitsAll (a.attackCoef, b.attackCoef) && sameBitsAll (a.releaseCoef, b.releaseCoef)) << block;
                            // States that are not finite (no finite levels lead there) go back to 0 in both.
                            if (block == 30)
                            {
                                // Put in after this block's comparison, so block 31 is the first
                                // to meet them. Both sides get the same two values, and the later
                                // comparisons then show whether they recover alike.
                                a.reductionDb[2] = b.reductionDb[2] = std::numeric_limits<double>::quiet_NaN();
                                a.reductionDb[5] = b.reductionDb[5] = -std::numeric_limits<double>::infinity();
                            }
                            // New times mid-stream, as a settings change sets them.
                            if (block == 20)
                            {
                                // The timings are shared by both sides, so they are changed once,
                                // but each state keeps coefficients of its own and needs its own
                                // dirty flag. The new release times first act in block 21.
                                for (size_t band = 0; band < 4; ++band)
                                    timings.releaseMs[band] *= 3.0f;
                                a.coefficientsDirty = b.coefficientsDirty = true;
                            }
                        }
                    }
}

// Runs 60 blocks a combination, the last ten hostile, without the stretch near the largest float.
// Average sizes of 0 and 1 are the smallest windows, while 200 is longer than the largest block,
// so one average then spans several blocks; the lookahead of 200 does the same for the ring.
TEST (BandBlockPass, EnhancedBlocksMatchTheFrameByFramePass)
{
    // Hold mode: 0 off, 1 with scaled times (the detector ring written), 2 without (only its
    // read position kept), 3 with no hold window (the magnitudes themselves).
    for (const auto wide : { true, false })
        for (const auto link : { 0.0f, 0.7f })
            for (const auto averageSize : { 0, 1, 30, 200 })
                for (const auto lookahead : { 1, 30, 200 })
                    for (const auto hold : { 0, 1, 2, 3 })
                {
                    SCOPED_TRACE (testing::Message() << "wide " << wide << " link " << link << " average " << averageSize << " lookahead "
                                                     << lookahead << " hold " << hold);
                    const WideVectors::Scope width (wide, { WideVectors::Pass::enhancedLimiter });
                    BandEngine a, b;
                    const auto timings = bandTimings (a.settings);
                    EnhancedLimiter::Settings s;
                    s.link = link;
                    s.lookahead = lookahead;
                    s.averageSize = averageSize;
                    s.averageWeight = 0.45f;
                    s.holdMode = hold != 0;
                    // Shape 3 keeps hold mode on but gives it a length of 0, which is a different
                    // path from hold mode being off.
                    s.maxLength = hold == 3 ? 0 : 40;
                    s.holdSamples = 14;
                    // True in shape 2's absence, so also with hold mode off and with a window of
                    // 0; only shape 2 runs unscaled.
                    const auto scaled = hold != 2;
                    BandMaterial material;
                    std::uniform_int_distribution<int> length (1, mostBandFrames);
                    // Each side's pass gathers that engine's rings, filters, state and warm-up
                    // count. It is made once for the combination, and the 60 blocks then go
                    // through the same one.
                    const EnhancedLimiter::Pass pa { a.engine->enhancedBandRing1, a.engine->enhancedMultiband1, a.engine->slidingMaxPool,
                        a.chain->enhancedBandState1, a.engine->enhancedBandWarmup1 };
                    const EnhancedLimiter::Pass pb { b.engine->enhancedBandRing1, b.engine->enhancedMultiband1, b.engine->slidingMaxPool,
                        b.chain->enhancedBandState1, b.engine->enhancedBandWarmup1 };

                    for (int block = 0; block < 60; ++block)
                    {
                        const auto count = block < 2 ? 8 : length (material.rng);
                        float samples[mostBandFrames][8], thresholds[mostBandFrames][4], blockGains[mostBandFrames][8];
                        material.hostile = block >= 50;
                        material.fill (samples, thresholds, count);
                        EnhancedLimiterBlock::processBands (blockGains, samples, thresholds, count, timings, scaled, pa, s, 48000.0);
                        for (int i = 0; i < count; ++i)
                        {
                            GainComputerFrame frame;
                            std::copy (samples[i], samples[i] + 8, frame.bandSamples.begin());
                            const std::array<float, 4> t { thresholds[i][0], thresholds[i][1], thresholds[i][2], thresholds[i][3] };
                            LimiterStageResult r;
                            EnhancedLimiter::processLimiter1Type3 (r, frame, t, timings, scaled, pb, s, 48000.0);
                            for (size_t k = 0; k < 8; ++k)
                                ASSERT_EQ (std::memcmp (&r.gains[k], &blockGains[i][k], sizeof (float)), 0)
                                    << "block " << block << " frame " << i << " channel " << k;
                        }
                        const auto& x = a.chain->enhancedBandState1;
                        const auto& y = b.chain->enhancedBandState1;
                        ASSERT_TRUE (sameBitsAll (x.envelope, y.envelope) && sameBitsAll (x.levels, y.levels)) << block;
                        // A running sum adds the newest value and takes off the oldest, so its
                        // rounding errors depend on the order of the additions. Equal bits here
                        // mean that the block form keeps the frame order.
                        ASSERT_TRUE (sameBitsAll (x.runningSum, y.runningSum)) << block;
                        // The position must agree along with the ring contents below: the same
                        // values read from another place would only go wrong some frames later.
                        ASSERT_EQ (x.averagePos, y.averagePos);
                        // The held peaks go with the count and position that say when they run
                        // out, so a hold that would end a frame early is found before the gain
                        // shows it.
                        ASSERT_TRUE (sameBitsAll (x.heldPeak, y.heldPeak) && x.holdCount == y.holdCount && x.holdPos == y.holdPos) << block;
                        ASSERT_TRUE (sameRing (a.engine->enhancedMultiband1.runningAverage, b.engine->enhancedMultiband1.runningAverage)) << block;
                        ASSERT_TRUE (sameRing (a.engine->enhancedMultiband1.holdMax, b.engine->enhancedMultiband1.holdMax)) << block;
                        ASSERT_TRUE (sameRing (a.engine->enhancedBandRing1.buffer, b.engine->enhancedBandRing1.buffer)) << block;
                        ASSERT_EQ (a.engine->enhancedBandRing1.writePos, b.engine->enhancedBandRing1.writePos);
                        ASSERT_EQ (a.engine->enhancedBandRing1.readPos, b.engine->enhancedBandRing1.readPos);
                    }
                }
}

// Goes through 70 blocks a combination: hold mode off in blocks 20 to 29, a new warm-up at blocks
// 40 and 55, and hostile values from block 50, so the second warm-up meets them.
TEST (BandBlockPass, YsraPass1BlocksMatchTheFrameByFramePass)
{
    // Hold mode: 0 off, 1 with scaled times (the ring written, each channel its own peak hold),
    // 2 without (the ring unwritten, the left and right channels sharing two holds). Hold mode
    // goes off and on again mid-stream, and the warm-up starts over as a settling's end makes it.
    struct HoldShape
    {
        // The two numbers passed to each peak hold's configure. The shapes cover a window longer
        // than the hold, the smallest of both, and a hold of 300 that outlasts a block of 128.
        int window, hold;
    };
    for (const auto maxFilter : { false, true })
        for (const auto link : { 0.0f, 0.7f })
            for (const auto lookahead : { 1, 33, 200 })
                for (const auto holdMode : { 0, 1, 2 })
                    for (const auto shape : { HoldShape { 64, 48 }, HoldShape { 1, 1 }, HoldShape { 7, 300 } })
            {
                // With hold mode off the hold shape makes no difference to the comparison, so one
                // of the three is enough.
                if (holdMode == 0 && shape.window != 64)
                    continue;
                SCOPED_TRACE (testing::Message() << "low-pass " << maxFilter << " link " << link << " lookahead " << lookahead
                                                 << " hold " << holdMode << " window " << shape.window << " held " << shape.hold);
                BandEngine a, b;
                const auto timings = bandTimings (a.settings);
                const auto scaled = holdMode != 2;
                // Both sides get the same filter, envelope times and holds before the first block.
                // The loop over blocks does not set them again, so they have to be in place here.
                for (auto* p : { &a, &b })
                {
                    p->chain->ysraPass1State1.setDetectorLowPass (48000.0, 9000.0f, 6.0f);
                    p->chain->ysraPass1State1.setBandEnvelopeTimes (48000.0, timings, scaled);
                    for (auto& h : p->engine->ysraPass1BandPeakHolds1)
                        h.configure (shape.window, shape.hold);
                }
                // Looked up once and handed to each context below, one filter for each of the
                // eight band channels. A filter is found by its ring's owner and the channel, so
                // each side must ask its own pool with its own ring.
                std::array<SlidingMaxFilter*, 8> filtersA {}, filtersB {};
                for (int k = 0; k < 8; ++k)
                {
                    filtersA[(size_t) k] = a.engine->slidingMaxPool.findFilter (a.engine->ysraPass1BandRing1.owner(), k);
                    filtersB[(size_t) k] = b.engine->slidingMaxPool.findFilter (b.engine->ysraPass1BandRing1.owner(), k);
                }
                BandMaterial material;
                std::uniform_int_distribution<int> length (1, mostBandFrames);

                for (int block = 0; block < 70; ++block)
                {
                    // Leaving hold mode for ten blocks and coming back shows whether both forms
                    // treat the values kept from before in the same way.
                    const auto held = holdMode != 0 && ! (block >= 20 && block < 30);
                    // Done before the contexts are made and on both sides at once, so the two
                    // warm-ups stay in step.
                    if (block == 40 || block == 55)
                        a.engine->ysraPass1Warmup1 = b.engine->ysraPass1Warmup1 = 0;
                    // Made anew for each block because held changes on the way, while the ring,
                    // state and warm-up stay those of the engine.
                    const YsraPass1Limiter::Context ca { a.engine->ysraPass1BandRing1, a.engine->slidingMaxPool, a.chain->ysraPass1State1,
                        a.engine->ysraPass1Warmup1, 48000.0, lookahead, link, maxFilter, held, filtersA.data(), true };
                    const YsraPass1Limiter::Context cb { b.engine->ysraPass1BandRing1, b.engine->slidingMaxPool, b.chain->ysraPass1State1,
                        b.engine->ysraPass1Warmup1, 48000.0, lookahead, link, maxFilter, held, filtersB.data(), true };
                    // The warm-up restarted at block 40 begins in a block of only 5 frames, and
                    // what is left of it falls into a block of the full 128, where the block pass
                    // has to change over in the middle.
                    const auto count = block < 2 ? 8 : (block == 40 ? 5 : (block == 41 ? 128 : length (material.rng)));
                    float samples[mostBandFrames][8], thresholds[mostBandFrames][4], blockGains[mostBandFrames][8];
                    material.hostile = block >= 50;
                    material.fill (samples, thresholds, count);
                    YsraPass1Limiter::processBands (blockGains, samples, thresholds, count, timings, scaled,
                        a.engine->ysraPass1BandPeakHolds1, ca);
                    for (int i = 0; i < count; ++i)
                    {
                        GainComputerFrame frame;
                        std::copy (samples[i], samples[i] + 8, frame.bandSamples.begin());
                        const std::array<float, 4> t { thresholds[i][0], thresholds[i][1], thresholds[i][2], thresholds[i][3] };
                        LimiterStageResult r;
                        YsraPass1Limiter::processLimiter1Type0 (r, frame, t, timings, scaled, b.engine->ysraPass1BandPeakHolds1, cb);
                        for (size_t k = 0; k < 8; ++k)
                            ASSERT_EQ (std::memcmp (&r.gains[k], &blockGains[i][k], sizeof (float)), 0)
                                << "block " << block << " frame " << i << " channel " << k;
                    }
                    const auto& x = a.chain->ysraPass1State1;
                    const auto& y = b.chain->ysraPass1State1;
                    ASSERT_TRUE (sameBitsAll (x.levels, y.levels)) << block;
                    for (size_t k = 0; k < 8; ++k)
                    {
                        // The envelopes are objects, not plain numbers, so each one's value is
                        // compared by its bits.
                        ASSERT_EQ (std::memcmp (&x.envelope[k].value, &y.envelope[k].value, sizeof (float)), 0) << block;
                        // Copied to locals first, because memcmp needs addresses. In the unscaled
                        // shape only some of the eight holds are in use, and the others must then
                        // be equally untouched on both sides.
                        const auto ha = a.engine->ysraPass1BandPeakHolds1[k].getHeldValue();
                        const auto hb = b.engine->ysraPass1BandPeakHolds1[k].getHeldValue();
                        ASSERT_EQ (std::memcmp (&ha, &hb, sizeof (float)), 0) << block << " hold " << k;
                    }
                    // Tells whether both forms counted the same number of warm-up frames, which
                    // the gains alone might not show.
                    ASSERT_EQ (a.engine->ysraPass1Warmup1, b.engine->ysraPass1Warmup1) << block;
                    ASSERT_TRUE (sameRing (a.engine->ysraPass1BandRing1.buffer, b.engine->ysraPass1BandRing1.buffer)) << block;
                    ASSERT_EQ (a.engine->ysraPass1BandRing1.writePos, b.engine->ysraPass1BandRing1.writePos);
                    ASSERT_EQ (a.engine->ysraPass1BandRing1.readPos, b.engine->ysraPass1BandRing1.readPos);
                }
            }
}

namespace
{
/** STANDARD's bands over the runs processFullBand hands them, with or without the guard's
    waiting chain. */
struct StandardBandsBeside
{
    BandEngine& e;
    // These point at the first frame of the whole run; run adds its own start to them, so they
    // have to stay valid for as long as processFullBand may call back.
    const float (*samples)[8];
    const float (*thresholds)[4];
    float (*gains)[8];
    const StageTimings& timings;
    const StandardLimiter::Settings& s;
    // Counts the calls that came with a guard chain; the test uses it to tell whether the chains
    // had a chance to run together.
    int offered = 0;

    // Static with a void pointer so that it can be passed as a plain callback: processFullBand
    // hands the context back untouched and the cast restores its type. The test also calls it
    // directly, with a null guard, to run the bands on their own.
    static void run (void* context, StandardLimiterBlock::FullBandChain* guard, int start, int count) noexcept
    {
        auto& b = *static_cast<StandardBandsBeside*> (context);
        b.offered += guard != nullptr ? 1 : 0;
        // Frames start to start + count of the run are worked on in place, and the bands' state
        // carries over from one call to the next, so the calls have to come in order and without
        // gaps.
        StandardLimiterBlock::processBands (b.gains + start, b.samples + start, b.thresholds + start, count,
            b.e.engine->standardBandRing1, b.e.engine->slidingMaxPool, b.e.chain->standardBandState1, b.e.engine->standardBandWarmup1,
            b.timings, true, b.e.engine->standardBandPeakHolds1, b.s, 48000.0, guard);
    }
};

// Serves for the guard's state and the bands' state alike, as both are of this type.
bool sameStandardState (const StandardLimiter::State& x, const StandardLimiter::State& y)
{
    return sameBitsAll (x.envelope, y.envelope) && sameBitsAll (x.levels, y.levels) && sameBitsAll (x.peakSquared, y.peakSquared)
           && sameBitsAll (x.meanSquared, y.meanSquared) && sameBitsAll (x.smoothers.x1, y.smoothers.x1)
           && sameBitsAll (x.smoothers.x2, y.smoothers.x2) && sameBitsAll (x.smoothers.y1, y.smoothers.y1)
           && sameBitsAll (x.smoothers.y2, y.smoothers.y2);
}
} // namespace

// Engine a runs the guard with the bands as its callback, and engine b runs the guard alone and
// the bands after it. Each combination covers 36 blocks, of which the last six are hostile, and
// both gain sets and both states are compared after each block.
TEST (BandBlockPass, StandardGuardWithItsBandsBesideMatchesTheTwoPassesApart)
{
    // The multiband guard's chain may run inside the bands' own: its gains and both states must
    // be those of the guard's block and then the bands' runs, whichever form each side takes.
    struct Shape
    {
        const char* name;
        bool hold, autoAttack;
        int lookahead; // 58 is the window the rings were prepared for; 9 sends both frame by frame
    };
    const Shape shapes[] = { { "plain", false, false, 58 }, { "hold", true, false, 58 }, { "automatic", false, true, 58 },
        { "other window", false, false, 9 } };
    // Lengths at, just under and just over multiples of 128, where the split into runs changes,
    // together with very short ones and an empty block. The 12 lengths come round three times in
    // 36 blocks.
    const int counts[] = { 128, 1, 2, 127, 129, 255, 256, 257, 511, 0, 3, 384 };
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float specials[] = { nan, inf, -inf, 1.0e30f, 1.0e-40f, -0.0f };
    struct Vectors
    {
        bool wide, avx512;
    };
    for (const auto vectors : { Vectors { true, true }, Vectors { true, false }, Vectors { false, false } })
            for (const auto& shape : shapes)
                for (const auto link : { 0.0f, 0.7f })
                {
                    SCOPED_TRACE (testing::Message() << "wide " << vectors.wide << " avx512 " << vectors.avx512 << " " << shape.name
                                                     << " link " << link);
                    const WideVectors::Scope width (vectors.wide, { WideVectors::Pass::standardLimiter });
                    // A switch of the whole pass and not of one engine, so it holds for both sides
                    // of the comparison.
                    StandardLimiterBlock::useAvx512 (vectors.avx512);
                    BandEngine a, b;
                    const auto timings = bandTimings (a.settings);
                    StandardLimiter::Settings s;
                    s.link = link;
                    s.lookahead = shape.lookahead;
                    s.crestCoef = 0.97f;
                    s.holdMode = shape.hold;
                    s.autoAttack = shape.autoAttack;
                    BandMaterial material;
                    std::uniform_real_distribution<float> input (-1.0f, 1.0f);
                    constexpr float threshold = 0.5f;
                    auto offered = 0;

                    for (int block = 0; block < 36; ++block)
                    {
                        const auto n = counts[(size_t) block % std::size (counts)];
                        // One element more than needed, so that the empty block still has real
                        // storage behind data() and the comparisons of zero bytes get valid
                        // pointers.
                        std::vector<float> left ((size_t) n + 1), right ((size_t) n + 1);
                        std::vector<std::array<float, 8>> samples ((size_t) n + 1), gainsA ((size_t) n + 1), gainsB ((size_t) n + 1);
                        std::vector<std::array<float, 4>> thresholds ((size_t) n + 1);
                        material.hostile = block >= 30;
                        // Loud and quiet blocks in turn; frames right at the threshold (level 1) among them.
                        const auto loudness = block % 2 == 0 ? 2.5f : 0.2f;
                        // Loud blocks reach 2.5, five times the threshold of 0.5, while the random
                        // frames of quiet ones stay at 0.2 or under. Frames 3, 10, 17 and so on
                        // sit at the threshold on the left, 5, 16, 27 on the right with the sign
                        // turned, and frame 38 on both.
                        for (int i = 0; i < n; ++i)
                        {
                            left[(size_t) i] = i % 7 == 3 ? threshold : loudness * input (material.rng);
                            right[(size_t) i] = i % 11 == 5 ? -threshold : loudness * input (material.rng);
                            // One odd input in the middle of the run: block 30 has 256 frames and
                            // gets a NaN at frame 128.
                            if (material.hostile && i == n / 2)
                                left[(size_t) i] = specials[(size_t) block % std::size (specials)];
                        }
                        // The arrays lie one after another in the vector, so their floats can be
                        // passed as the rows of eight and four that the passes take.
                        auto* sampleRows = reinterpret_cast<float (*)[8]> (samples.data());
                        auto* thresholdRows = reinterpret_cast<float (*)[4]> (thresholds.data());
                        material.fill (sampleRows, thresholdRows, n);

                        std::vector<float> guardA ((size_t) n + 1), guardB ((size_t) n + 1), guardAR ((size_t) n + 1), guardBR ((size_t) n + 1);
                        // A new object for each block, so its count starts from 0 and is added to
                        // the combination's total after the call.
                        StandardBandsBeside besideA { a, sampleRows, thresholdRows, reinterpret_cast<float (*)[8]> (gainsA.data()), timings, s };
                        // The last two arguments are what sets this call apart from b's: with them
                        // the guard calls the bands itself, for the runs it chooses.
                        StandardLimiterBlock::processFullBand (guardA.data(), guardAR.data(), left.data(), right.data(), 1.0f, n, threshold,
                            0.5f, 40.0f, a.engine->standardRing1, a.engine->slidingMaxPool, a.chain->standardState1, a.engine->standardWarmup1,
                            a.engine->standardPeakHolds1, s, 48000.0, StandardBandsBeside::run, &besideA);
                        offered += besideA.offered;

                        StandardBandsBeside apart { b, sampleRows, thresholdRows, reinterpret_cast<float (*)[8]> (gainsB.data()), timings, s };
                        StandardLimiterBlock::processFullBand (guardB.data(), guardBR.data(), left.data(), right.data(), 1.0f, n, threshold,
                            0.5f, 40.0f, b.engine->standardRing1, b.engine->slidingMaxPool, b.chain->standardState1, b.engine->standardWarmup1,
                            b.engine->standardPeakHolds1, s, 48000.0);
                        // The bands follow in runs of at most maxBandFrames: with a limit of 128,
                        // 257 frames would go as 128, 128 and 1. An empty block makes no call at
                        // all.
                        for (int start = 0; start < n; start += StandardLimiterBlock::maxBandFrames)
                            StandardBandsBeside::run (&apart, nullptr, start, std::min (StandardLimiterBlock::maxBandFrames, n - start));

                        const auto bytes = sizeof (float) * (size_t) n;
                        ASSERT_EQ (std::memcmp (guardA.data(), guardB.data(), bytes), 0) << "block " << block;
                        ASSERT_EQ (std::memcmp (guardAR.data(), guardBR.data(), bytes), 0) << "block " << block;
                        // Eight gains a frame, hence eight times the bytes of the guard's one gain
                        // a channel.
                        ASSERT_EQ (std::memcmp (gainsA.data(), gainsB.data(), 8 * bytes), 0) << "block " << block;
                        ASSERT_TRUE (sameStandardState (a.chain->standardState1, b.chain->standardState1)) << "block " << block;
                        // The bands' state is compared apart from the guard's, as running the two
                        // chains together could leave the guard right and the bands wrong.
                        ASSERT_TRUE (sameStandardState (a.chain->standardBandState1, b.chain->standardBandState1)) << "block " << block;
                        ASSERT_EQ (a.engine->standardWarmup1, b.engine->standardWarmup1);
                        // Both warm-up counts as well, since the runs may be cut differently on
                        // the two sides.
                        ASSERT_EQ (a.engine->standardBandWarmup1, b.engine->standardBandWarmup1);
                    }
                    // The guard's block form without automatic times leaves its chain waiting for the bands.
                    if (shape.lookahead == 58 && ! shape.autoAttack)
                        EXPECT_GT (offered, 0);
                    // Unlike the width above, this choice is not bound to an object's lifetime, so
                    // it is set back by hand when the combination is done.
                    StandardLimiterBlock::useAvx512 (true);
                }
}
