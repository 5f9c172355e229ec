// The STANDARD and ENHANCED block passes (full band and bands) against their per-frame passes
// under a host's random driving: block sizes of 0 to 4,096 frames drawn at random, 44.1 and
// 192 kHz, both vector widths, flush flags set and clear, resets of the pass state mid-stream,
// and every setting redrawn between blocks, out-of-range ones included (averages longer than
// the ring, weights and links outside [0, 1] or NaN, crest coefficients of 0 and 1). Every
// gain bit for bit. A single infinity leaves ENHANCED's running sums NaN (and its average
// without effect) until a reset, so half the stretches are finite from a reset on.
#include "engine/LimiterChain.h"
#include "engine/limiters/EnhancedLimiterBlock.h"
#include "engine/limiters/StandardLimiterBlock.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include <xmmintrin.h>

namespace
{
// One engine with its own chain and settings. Each configuration builds two of these the same way:
// a is driven by the block pass and b by the per-frame pass, so any difference in gains comes from
// the passes and not from the set-up.
struct FuzzEngine
{
    LimiterEngine engine;
    // Built from engine, so it has to stay declared after it: members are constructed in
    // declaration order.
    LimiterChain chain { engine };
    EngineSettings settings;

    // The type is stored before prepare, which is handed the settings. The 4096 passed there
    // matches the largest block the tests draw, rng() % 4097.
    FuzzEngine (int type, double rate)
    {
        settings.typeLimiter1Slot1.store (type);
        settings.tone.store (true);
        chain.prepare (rate, 4096, 2, settings);
    }

    // Pass state lives in two places, the engine's resources and the chain's state objects, and
    // both are reset together. Full-band and band state are both covered, so the two tests share
    // this helper. Any type other than 2 takes the ENHANCED branch; the tests pass only 2 and 3.
    void resetPass (int type)
    {
        if (type == 2)
        {
            engine.resetStandardLimiter1();
            engine.resetStandardLimiter1Multiband();
            chain.standardState1.reset();
            chain.standardBandState1.reset();
        }
        else
        {
            engine.resetEnhancedLimiter1();
            engine.resetEnhancedLimiter1Multiband();
            chain.enhancedState1.reset();
            chain.enhancedBandState1.reset();
        }
    }
};

// Sets or clears the flush flags for the lifetime of the object. The destructor puts the old
// register value back even when a failed ASSERT returns from the test early, so later tests do not
// inherit the mode.
struct FuzzFlushFlags
{
    const unsigned int previous = _mm_getcsr();
    // In the SSE control register 0x8000 is flush-to-zero for results and 0x0040 is
    // denormals-are-zero for inputs. The other bits, such as rounding mode and exception masks,
    // keep their previous values.
    explicit FuzzFlushFlags (bool on) { _mm_setcsr (on ? (previous | 0x8040u) : (previous & ~0x8040u)); }
    ~FuzzFlushFlags() { _mm_setcsr (previous); }
};

// Compares representations instead of values. With == a NaN would never match itself and -0 would
// match +0; here equal NaN bits pass and a differing zero sign fails.
bool sameFuzzBits (float a, float b)
{
    uint32_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

// Draws one input sample. Unless clean is set, about 4 in 1000 samples are NaN, an infinity or the
// largest finite float, whatever the style. A clean call makes one rng() draw fewer, which cannot
// separate the engines because both read the same stored samples.
float fuzzSample (std::mt19937& rng, int style, bool clean)
{
    std::uniform_real_distribution<float> u (-1.3f, 1.3f);
    const auto x = u (rng);
    // 1000 lies outside the 0 to 999 that the remainder can give, so a clean sample never meets
    // the special cases below.
    const auto pick = clean ? 1000u : rng() % 1000;
    if (pick == 0)
        return std::numeric_limits<float>::quiet_NaN();
    if (pick == 1)
        return std::numeric_limits<float>::infinity();
    if (pick == 2)
        return -std::numeric_limits<float>::infinity();
    if (pick == 3)
        return std::numeric_limits<float>::max();
    // Style 1 stays within 1.3e-40, below the smallest normal float of about 1.2e-38, so with the
    // flush flags set the product is already zero here. Style 2 is silence. Style 3 reaches
    // 1.3e30, which overflows to infinity under an input gain of 1e20.
    switch (style)
    {
        case 1: return x * 1.0e-40f;
        case 2: return 0.0f;
        case 3: return x * 1.0e30f;
        default: return x;
    }
}

// Uses one draw per call. The list must not be empty, since its size is the divisor. Repeating a
// value raises its odds: { 0, 0, 1 } gives 0 two times in three.
template <typename T>
T pickOne (std::mt19937& rng, std::initializer_list<T> values)
{
    return *(values.begin() + rng() % values.size());
}
} // namespace

// Runs eight configurations (two types, two rates, two widths) of 400 blocks each. State carries
// over from block to block, so a block pass that returns the right gains but leaves a wrong state
// behind is caught when a later gain differs.
TEST (LimiterBlockFuzz, FullBandBlocksOfRandomSizesMatchThePerFramePass)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    for (const int type : { 2, 3 })
        for (const double rate : { 44100.0, 192000.0 })
            for (const bool wide : { true, false })
            {
                const WideVectors::Scope width (wide, { WideVectors::Pass::standardLimiter, WideVectors::Pass::enhancedLimiter });
                // Flags are clear for the wide runs and set for the others; the band test pairs
                // them the other way round. The engines are constructed after this, so their
                // preparation runs under the same flags.
                const FuzzFlushFlags flags (! wide);
                FuzzEngine a (type, rate), b (type, rate);
                // The seed depends only on the configuration, and the eight values differ (14, 15,
                // 114, 115, 21, 22, 121, 122). A failure therefore repeats with the same standard
                // library; the float distribution's algorithm is not fixed by the C++ standard.
                std::mt19937 rng (type * 7 + (wide ? 1 : 0) + (rate > 100000.0 ? 100 : 0));
                StandardLimiter::Settings st;
                st.crestCoef = 0.999f;
                EnhancedLimiter::Settings en;
                en.maxLength = 40;
                en.holdSamples = 14;
                en.averageSize = 30;
                en.averageWeight = 0.45f;
                float threshold = 0.5f, attack = 1.0f, release = 50.0f, inputGain = 1.0f;
                int style = 0;
                bool clean = false;
                for (int blk = 0; blk < 400; ++blk)
                {
                    // One block in five may be anything up to 4096 frames; the rest hold 0 to 39,
                    // so many block boundaries fall inside one lookahead or average. A size of 0
                    // still calls the block pass.
                    const auto n = rng() % 5 == 0 ? (int) (rng() % 4097) : (int) (rng() % 40);
                    if (rng() % 3 == 0)
                    {
                        // One draw sets both settings objects, though only the one for the current
                        // type is used. The lengths crowd around 128, and averageSize also around
                        // 4096, so that an off-by-one at those sizes would show.
                        st.lookahead = en.lookahead = pickOne (rng, { 0, 1, 2, 3, 31, 58, 127, 128, 129, 960, 4096, 100000 });
                        st.link = en.link = pickOne (rng, { 0.0f, 0.3f, 1.0f, 1.5f, -0.5f, nan });
                        st.autoAttack = rng() % 2 == 0;
                        st.autoRelease = rng() % 2 == 0;
                        st.autoEnvMode = (int) (rng() % 2);
                        st.crestCoef = pickOne (rng, { 0.999f, 0.0f, 1.0f, 0.5f });
                        st.holdMode = en.holdMode = rng() % 5 == 0;
                        en.maxLength = pickOne (rng, { 0, 1, 40, 400, 100000 });
                        en.holdSamples = pickOne (rng, { 0, 1, 14, 1000 });
                        en.averageSize = pickOne (rng, { 0, 1, 2, 3, 30, 127, 128, 129, 200, 4095, 4096, 4097, 100000 });
                        en.averageWeight = pickOne (rng, { 0.45f, 0.0f, 1.0f, 1.5f, -0.2f, nan });
                        threshold = pickOne (rng, { 0.5f, 1.0f, 0.0f, 1.0e-39f, 3.0f, nan, -0.0f, -0.5f });
                        attack = pickOne (rng, { 0.0f, 0.01f, 1.0f, 20.0f });
                        release = pickOne (rng, { 0.0f, 0.01f, 50.0f, 500.0f });
                        inputGain = pickOne (rng, { 1.0f, 1.0f, 3.5f, 1.0e20f, 0.0f });
                        style = (int) (rng() % 4);
                        clean = rng() % 2 == 0;
                        // Comes after the general draws so that its milder threshold, gain and
                        // style replace them. Both engines must be reset together, or their
                        // histories would differ. The stretch lasts until the next redraw; link
                        // and averageWeight may still be NaN in it, as only the samples, threshold
                        // and gain are kept finite.
                        if (clean)
                        {
                            threshold = pickOne (rng, { 0.5f, 1.0f, 0.2f });
                            inputGain = pickOne (rng, { 1.0f, 3.5f });
                            style = pickOne (rng, { 0, 0, 1 });
                            a.resetPass (type);
                            b.resetPass (type);
                        }
                    }
                    // The cutoff argument comes from the block number (0, 0.4 or 0.8), not from a
                    // draw inside the loop, so both engines get the same one. Changing it
                    // mid-stream checks that the block pass picks up new smoother coefficients
                    // between calls.
                    if (type == 2 && rng() % 4 == 0)
                        for (auto* e : { &a, &b })
                            StandardLimiter::configureSmoothers (e->chain.standardState1, nullptr, rate,
                                StandardLimiter::smootherCutoffHz ((float) (blk % 3) * 0.4f), 64, 48, 2);
                    // Unlike the reset on a clean redraw, this one leaves the settings as they are
                    // and can fall in the middle of a stretch with non-finite input.
                    if (rng() % 40 == 0)
                    {
                        a.resetPass (type);
                        b.resetPass (type);
                    }

                    // The extra element keeps the vectors from being empty when n is 0, so data()
                    // still points at real storage.
                    std::vector<float> l ((size_t) n + 1), r ((size_t) n + 1), gl ((size_t) n + 1), gr ((size_t) n + 1);
                    for (int i = 0; i < n; ++i)
                    {
                        l[(size_t) i] = fuzzSample (rng, style, clean);
                        // One frame in seven has equal channels, a tie between left and right that
                        // independent random draws would hardly ever produce.
                        r[(size_t) i] = rng() % 7 == 0 ? l[(size_t) i] : fuzzSample (rng, style, clean);
                    }
                    // The block pass receives the raw samples and the input gain separately, while
                    // the per-frame pass below gets the product already formed. The gains can
                    // match only if the block pass's own scaling gives the same result.
                    if (type == 2)
                        StandardLimiterBlock::processFullBand (gl.data(), gr.data(), l.data(), r.data(), inputGain, n, threshold, attack,
                            release, a.engine.standardRing1, a.engine.slidingMaxPool, a.chain.standardState1, a.engine.standardWarmup1,
                            a.engine.standardPeakHolds1, st, rate);
                    else
                        EnhancedLimiterBlock::processFullBand (gl.data(), gr.data(), l.data(), r.data(), inputGain, n, threshold, attack,
                            release,
                            { a.engine.enhancedRing1, a.engine.enhancedFullBand1, a.engine.slidingMaxPool, a.chain.enhancedState1,
                                a.engine.enhancedWarmup1 },
                            en, rate);
                    // Replays the same samples on b one frame at a time, with the settings and
                    // parameters a has just used. Neither engine touches the other's rings or
                    // states.
                    for (int i = 0; i < n; ++i)
                    {
                        const float pair[2] = { inputGain * l[(size_t) i], inputGain * r[(size_t) i] };
                        LimiterStageResult res;
                        if (type == 2)
                            StandardLimiter::processFullBandType2 (res, pair, threshold, attack, release, b.engine.standardRing1,
                                b.engine.slidingMaxPool, b.chain.standardState1, b.engine.standardWarmup1, b.engine.standardPeakHolds1,
                                st, rate);
                        else
                            EnhancedLimiter::processFullBandType3 (res, pair, threshold, attack, release,
                                { b.engine.enhancedRing1, b.engine.enhancedFullBand1, b.engine.slidingMaxPool, b.chain.enhancedState1,
                                    b.engine.enhancedWarmup1 },
                                en, rate);
                        // The first mismatch ends the whole test, since every later frame would
                        // build on states that have already parted. The message carries the block,
                        // frame and settings needed to find the spot again.
                        ASSERT_TRUE (sameFuzzBits (gl[(size_t) i], res.gains[0]) && sameFuzzBits (gr[(size_t) i], res.gains[1]))
                            << "type " << type << " rate " << rate << " wide " << wide << " block " << blk << " n " << n << " frame " << i
                            << ": " << gl[(size_t) i] << "," << gr[(size_t) i] << " vs " << res.gains[0] << "," << res.gains[1]
                            << " la " << st.lookahead << " link " << st.link << " hold " << st.holdMode << " avg " << en.averageSize
                            << " weight " << en.averageWeight << " max " << en.maxLength << " thr " << threshold << " gain " << inputGain;
                    }
                }
            }
}

// Same scheme as the full-band test, with eight samples and four thresholds per frame, 300 blocks
// per configuration and no input gain. The thresholds belong to single frames here, so they can
// change inside a block.
TEST (LimiterBlockFuzz, BandBlocksOfRandomSizesMatchThePerFramePass)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    for (const int type : { 2, 3 })
        for (const double rate : { 44100.0, 192000.0 })
            for (const bool wide : { true, false })
            {
                const WideVectors::Scope width (wide, { WideVectors::Pass::standardLimiter, WideVectors::Pass::enhancedLimiter });
                const FuzzFlushFlags flags (wide);
                FuzzEngine a (type, rate), b (type, rate);
                std::mt19937 rng (type * 11 + (wide ? 1 : 0) + (rate > 100000.0 ? 100 : 0));
                StandardLimiter::Settings st;
                st.crestCoef = 0.999f;
                EnhancedLimiter::Settings en;
                en.maxLength = 40;
                en.holdSamples = 14;
                en.averageSize = 30;
                en.averageWeight = 0.45f;
                StageTimings timings;
                bool scaled = false, clean = false;
                int style = 0;
                for (int blk = 0; blk < 300; ++blk)
                {
                    const auto total = rng() % 6 == 0 ? (int) (rng() % 4097) : (int) (rng() % 40);
                    if (rng() % 3 == 0)
                    {
                        st.lookahead = en.lookahead = pickOne (rng, { 0, 1, 2, 31, 58, 127, 128, 129, 960, 100000 });
                        st.link = en.link = pickOne (rng, { 0.0f, 0.3f, 1.0f, 1.5f, -0.5f, nan });
                        st.autoAttack = rng() % 2 == 0;
                        st.autoRelease = rng() % 2 == 0;
                        st.autoEnvMode = (int) (rng() % 2);
                        st.crestCoef = pickOne (rng, { 0.999f, 0.0f, 1.0f, 0.5f });
                        st.holdMode = en.holdMode = rng() % 5 == 0;
                        en.maxLength = pickOne (rng, { 0, 1, 40, 400 });
                        en.holdSamples = pickOne (rng, { 0, 1, 14, 1000 });
                        en.averageSize = pickOne (rng, { 0, 1, 2, 3, 30, 127, 128, 129, 200, 4097, 100000 });
                        en.averageWeight = pickOne (rng, { 0.45f, 0.0f, 1.0f, 1.5f, -0.2f, nan });
                        // Each of the four attack and release times is drawn separately, so using
                        // the wrong index would change the gains. Zero times are among the
                        // choices.
                        for (int k = 0; k < 4; ++k)
                        {
                            timings.attackMs[(size_t) k] = pickOne (rng, { 0.0f, 0.5f, 3.0f });
                            timings.releaseMs[(size_t) k] = pickOne (rng, { 0.0f, 30.0f, 300.0f });
                        }
                        scaled = rng() % 2 == 0;
                        style = (int) (rng() % 4);
                        clean = rng() % 2 == 0;
                        // Only the style needs replacing here: there is no input gain, and the odd
                        // thresholds further down are held back by clean itself.
                        if (clean)
                        {
                            style = pickOne (rng, { 0, 0, 1 });
                            a.resetPass (type);
                            b.resetPass (type);
                        }
                    }
                    if (rng() % 40 == 0)
                    {
                        a.resetPass (type);
                        b.resetPass (type);
                    }

                    // Hands the block over in pieces of at most maxBandFrames, the size of the
                    // local arrays, with a shorter last piece. State carries across the pieces as
                    // it does across blocks. A total of 0 makes no call at all, unlike the
                    // full-band test.
                    for (int start = 0; start < total; start += StandardLimiterBlock::maxBandFrames)
                    {
                        const auto n = std::min (StandardLimiterBlock::maxBandFrames, total - start);
                        float samples[StandardLimiterBlock::maxBandFrames][8], thresholds[StandardLimiterBlock::maxBandFrames][4];
                        float blockGains[StandardLimiterBlock::maxBandFrames][8];
                        for (int i = 0; i < n; ++i)
                        {
                            for (int k = 0; k < 8; ++k)
                                samples[i][k] = fuzzSample (rng, style, clean);
                            // Normally the four thresholds are 0.3, 0.4, 0.5 and 0.6. Outside
                            // clean stretches about one in 500 is replaced by a zero, negative,
                            // subnormal or NaN value, so a bad threshold turns up alone among
                            // ordinary frames.
                            for (int k = 0; k < 4; ++k)
                                thresholds[i][k] = ! clean && rng() % 500 == 0 ? pickOne (rng, { 0.0f, nan, 1.0e-39f, -0.0f, -0.5f }) : 0.3f + 0.1f * (float) k;
                        }
                        if (type == 2)
                            StandardLimiterBlock::processBands (blockGains, samples, thresholds, n, a.engine.standardBandRing1,
                                a.engine.slidingMaxPool, a.chain.standardBandState1, a.engine.standardBandWarmup1, timings, scaled,
                                a.engine.standardBandPeakHolds1, st, rate);
                        else
                            EnhancedLimiterBlock::processBands (blockGains, samples, thresholds, n, timings, scaled,
                                { a.engine.enhancedBandRing1, a.engine.enhancedMultiband1, a.engine.slidingMaxPool,
                                    a.chain.enhancedBandState1, a.engine.enhancedBandWarmup1 },
                                en, rate);
                        for (int i = 0; i < n; ++i)
                        {
                            // Built anew for each frame with only bandSamples filled in, so
                            // nothing passes from one frame to the next except through b's own
                            // state.
                            GainComputerFrame f;
                            std::copy (samples[i], samples[i] + 8, f.bandSamples.begin());
                            const std::array<float, 4> t { thresholds[i][0], thresholds[i][1], thresholds[i][2], thresholds[i][3] };
                            LimiterStageResult result;
                            if (type == 2)
                                StandardLimiter::processLimiter1Type2 (result, f, t, b.engine.standardBandRing1, b.engine.slidingMaxPool,
                                    b.chain.standardBandState1, b.engine.standardBandWarmup1, timings, scaled,
                                    b.engine.standardBandPeakHolds1, st, rate);
                            else
                                EnhancedLimiter::processLimiter1Type3 (result, f, t, timings, scaled,
                                    { b.engine.enhancedBandRing1, b.engine.enhancedMultiband1, b.engine.slidingMaxPool,
                                        b.chain.enhancedBandState1, b.engine.enhancedBandWarmup1 },
                                    en, rate);
                            // All eight gains must match. The frame reported is start + i, counted
                            // from the start of the whole block and not of the piece.
                            for (int k = 0; k < 8; ++k)
                                ASSERT_TRUE (sameFuzzBits (blockGains[i][k], result.gains[(size_t) k]))
                                    << "type " << type << " rate " << rate << " wide " << wide << " block " << blk << " frame "
                                    << (start + i) << " channel " << k << ": " << blockGains[i][k] << " vs " << result.gains[(size_t) k]
                                    << " la " << st.lookahead << " link " << st.link << " hold " << st.holdMode << " avg "
                                    << en.averageSize << " weight " << en.averageWeight;
                        }
                    }
                }
            }
}
