// The full-band YSRA PASS1 chain (which runs a block at a time when limiter 2, the output
// leveling and the safety limiter are off) against a plain per-sample reference written from
// the limiter's equations: a lookahead delay line, a brute-force window maximum, the windowed
// peak hold, the stereo link and the one-pole envelope, with no state shared with the engine.
#include "engine/GainMath.h"
#include "engine/LimiterChain.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;
// Not a multiple of 512, so the default partition ends in a short block of 440 frames.
constexpr int frames = 3000;

struct Stereo
{
    std::vector<float> l, r;
};

// The fixed seed gives the same signal on each call. Left peaks reach up to 1.5 in its bursts
// (frames 0-59, 800-859 and so on) and right peaks up to 0.625 outside them, against a threshold
// of about 0.501.
Stereo testInput (bool nonFinite)
{
    Stereo in { std::vector<float> (frames), std::vector<float> (frames) };
    juce::Random rng (5);
    for (int n = 0; n < frames; ++n)
    {
        // Noise with louder bursts on alternating sides, so the link and the release matter.
        const auto burst = (n / 400) % 2 == 0 && n % 400 < 60;
        const auto sine = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * n / fs);
        in.l[(size_t) n] = (0.3f * sine + 0.2f * (rng.nextFloat() * 2.0f - 1.0f)) * (burst ? 3.0f : 1.0f);
        in.r[(size_t) n] = 0.25f * (rng.nextFloat() * 2.0f - 1.0f) * (burst ? 1.0f : 2.5f);
    }
    // Both values come well before frame 2800, where the finite-tail check starts, so the windows
    // and the delay have let go of them by then.
    if (nonFinite)
    {
        in.l[1203] = std::numeric_limits<float>::infinity();
        in.r[1800] = std::numeric_limits<float>::quiet_NaN();
    }
    return in;
}

// The cases fill this by position, so a new field belongs at the end; one added in between would
// silently shift the values of existing cases.
struct Settings
{
    const char* name;
    float link = 0.0f;
    float lookaheadMs = 0.68f;
    bool holdMode = false;
    float driveDb = 0.0f, inputDb = 0.0f, outputDb = 0.0f;
    // Block sizes are used in turn and repeated until all frames are done. None may exceed the 512
    // that the chain is prepared for.
    std::vector<int> blocks { 512 };
    float laterLookaheadMs = -1.0f; // from frame `changeAt` on, when ≥ 0
    int changeAt = 0;
    bool nonFinite = false;
    bool shadowCopy = false; // a shadow's chain: its detector holds on every frame
    bool detectorLowPass = false;
};

// A new peak is held by the counter for 20 pushes and stays in the window for 64, so a lone peak
// at push 0 drops out at push 64.
constexpr int holdWindow = 64, holdLength = 20;

// The threshold of -6 dB is also written into reference(), so the two must change together. Attack
// and release are left at their defaults, which reference() reads from a fresh EngineSettings.
void apply (EngineSettings& s, const Settings& c, float lookaheadMs)
{
    s.threshold.store (-6.0f);
    s.typeLimiter1Slot1.store (0);
    s.ch_link.store (c.link);
    s.lookaheadLimiter1Slot1.store (lookaheadMs);
    s.isYsraMaxFilter.store (c.holdMode);
    s.ysraMaxFilterBufferLength.store ((float) holdWindow);
    s.ysraMaxFilterHoldSamples.store ((float) holdLength);
    s.drive.store (c.driveDb);
    s.input.store (c.inputDb);
    s.output.store (c.outputDb);
    s.maxFilterEnableLimiter1Slot1.store (c.detectorLowPass);
}

/** With `idleLimiter2` set, a YSRA PASS1 limiter 2 at 0 dBFS runs too: it never reduces the
    limited signal, but it moves the chain onto its frame-by-frame path. */
Stereo runChain (const Settings& c, const Stereo& in, bool idleLimiter2 = false, bool* limiter2Ran = nullptr)
{
    LimiterEngine engine;
    LimiterChain chain (engine);
    chain.setShadowCopy (c.shadowCopy);
    EngineSettings s;
    apply (s, c, c.lookaheadMs);
    s.enabledSimpleLimiter2Slot1.store (idleLimiter2);
    s.typeLimiter2Slot1.store (0);
    s.thresholdLimiter2Slot1.store (0.0f);
    chain.prepare (fs, 512, 2, s);

    Stereo out { std::vector<float> (frames), std::vector<float> (frames) };
    juce::AudioBuffer<float> block (2, 512), copy (2, 512);
    size_t next = 0;
    for (int start = 0; start < frames;)
    {
        // The setting changes only between process calls, at the first block that starts at or
        // after changeAt. reference() applies the same rule.
        if (c.laterLookaheadMs >= 0.0f && start >= c.changeAt)
            s.lookaheadLimiter1Slot1.store (c.laterLookaheadMs);
        const auto n = std::min (c.blocks[next++ % c.blocks.size()], frames - start);
        // The last argument keeps the allocation, so odd block sizes only change the length in
        // use.
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, in.l.data() + start, n);
        block.copyFrom (1, 0, in.r.data() + start, n);
        copy.makeCopyOf (block, true);
        // The chain works in place: block holds the input before this call and the output after
        // it.
        chain.process (block, copy, s, 0.0f);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.l.begin() + start);
        std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.r.begin() + start);
        start += n;
    }
    // Lets the caller confirm that limiter 2 really took part, as the frame-by-frame path depends
    // on it.
    if (limiter2Ran != nullptr)
        *limiter2Ran = chain.limiter2Active;
    return out;
}

// Rounds to the nearest sample and never goes below one: 0.68 ms is 32.64, so 33 samples; 0.001 ms
// gives 1; 15 ms gives 720.
int samples (float ms) { return std::max (1, (int) (ms * (float) fs / 1000.0f + 0.5f)); }
float gainOf (float db) { return (float) std::pow (10.0, db / 20.0); }

/** Largest magnitude of the last n values, NaN counting as 0. */
float windowMax (const std::vector<float>& history, int n)
{
    // Starting at 0 gives silence for an empty history, and a history shorter than n is read as
    // far as it goes. Infinity does pass through and is dealt with by the caller.
    float m = 0.0f;
    for (int j = 0; j < n && j < (int) history.size(); ++j)
    {
        const auto v = history[history.size() - 1 - (size_t) j];
        if (! std::isnan (v))
            m = std::max (m, v);
    }
    return m;
}

struct ReferencePeakHold
{
    std::vector<float> pushed;
    float held = 0.0f;
    int counter = 0;

    float push (float a)
    {
        // The whole history is kept and searched again on each push. That is slow, but leaves no
        // ring or sliding state that could share an error with the engine.
        pushed.push_back (a);
        const auto m = windowMax (pushed, holdWindow);
        if (m > held)
        {
            held = m;
            counter = holdLength;
            return held;
        }
        // The test below needs the count before the decrement. After a peak sets 20, the next 19
        // pushes hold it, and the twentieth, with before at 1, falls back to the window maximum.
        const auto before = counter;
        if (counter > 0)
            --counter;
        if (before < 2)
            held = m;
        return held;
    }
};

// Computes each frame in the order magnitude, peak, level, link, envelope, gain, delayed output.
// The shadow copy and the detector low-pass are not modelled, so cases that use them belong in the
// comparison of block and frame paths.
Stereo reference (const Settings& c, const Stereo& in)
{
    const auto inputGain = gainOf (c.inputDb), driveGain = gainOf (c.driveDb), outputGain = gainOf (c.outputDb);
    // The detector sees the signal before the drive, so the threshold is lowered by the drive
    // instead. At 6 dB of drive it is 0.501 · 0.501, about 0.251.
    const auto thresholdGain = gainOf (-c.driveDb) * gainOf (-6.0f);
    const auto headroom = gainOf (-0.1f);
    const EngineSettings defaults;
    const auto attack = (float) std::exp (-1.0 / (defaults.attackLimiter1Slot1.load() * 0.001 * fs));
    const auto release = (float) std::exp (-1.0 / (defaults.releaseLimiter1Slot1.load() * 0.001 * fs));

    std::vector<float> magnitudes[2];
    ReferencePeakHold holds[2];
    float env[2] = { 0.0f, 0.0f };
    int warmup = 0;

    // The block boundaries decide when a later lookahead takes effect.
    std::vector<int> lookaheadAt ((size_t) frames);
    size_t next = 0;
    for (int start = 0; start < frames;)
    {
        // The block cutting has to repeat that of runChain exactly, or a later lookahead would
        // start on another frame than in the engine.
        const auto ms = c.laterLookaheadMs >= 0.0f && start >= c.changeAt ? c.laterLookaheadMs : c.lookaheadMs;
        const auto n = std::min (c.blocks[next++ % c.blocks.size()], frames - start);
        std::fill (lookaheadAt.begin() + start, lookaheadAt.begin() + start + n, samples (ms));
        start += n;
    }

    Stereo out { std::vector<float> (frames), std::vector<float> (frames) };
    for (int n = 0; n < frames; ++n)
    {
        const auto lookahead = lookaheadAt[(size_t) n];
        // Without hold mode the first 16 frames still take their peak from the hold; after that
        // the sliding maximum takes over.
        const auto hold = c.holdMode || warmup < 16;
        float level[2];
        for (int k = 0; k < 2; ++k)
        {
            const auto a = std::abs (inputGain * (k == 0 ? in.l : in.r)[(size_t) n]);
            magnitudes[k].push_back (a);
            // The window covers the current frame and the lookahead - 1 before it. The sample
            // leaving the delay line is lookahead frames old and so has just left the window,
            // which is why the output needs its own cap below.
            const auto peak = hold ? holds[k].push (a) : windowMax (magnitudes[k], lookahead);
            level[k] = peak / thresholdGain;
            // An infinite peak counts as level 0, so the envelope releases while it is in the
            // window and never turns infinite itself.
            if (! std::isfinite (level[k]) || level[k] < 0.0f)
                level[k] = 0.0f;
        }
        // Both sides are linked from the unlinked levels, so the order does not matter. Levels of
        // 2 and 0.5 at a link of 0.5 become 2 and 1.
        const float linked[2] = { std::max (level[0], c.link * level[1]), std::max (level[1], c.link * level[0]) };

        for (int k = 0; k < 2; ++k)
        {
            const auto l = c.link > 0.0f ? linked[k] : level[k];
            env[k] = l + (env[k] - l) * (l > env[k] ? attack : release);
            // Levels are relative to the threshold: up to 1 nothing is reduced, and an envelope of
            // 2 gives a gain of 0.5.
            auto g = (! std::isfinite (env[k]) || env[k] <= 1.0f) ? 1.0f : 1.0f / env[k];
            const auto& x = k == 0 ? in.l : in.r;
            // Output is silent until the delay line has filled. The offset uses this frame's
            // lookahead, so a change from 33 to 144 samples jumps back in the input at once. An
            // infinite sample drives the cap below to gain 0, and infinity times 0 leaves as NaN.
            const auto delayed = n >= lookahead ? x[(size_t) (n - lookahead)] : 0.0f;
            // No delayed sample leaves above the threshold, whatever the envelope has reached.
            if (const auto level = std::abs (delayed) * inputGain * driveGain; level * g > gainOf (-6.0f))
                g = gainOf (-6.0f) / level;
            (k == 0 ? out.l : out.r)[(size_t) n] = outputGain * (delayed * inputGain * g * driveGain * headroom);
        }
        if (! c.holdMode && warmup < 16)
            ++warmup;
    }
    return out;
}

bool close (float got, float want)
{
    // These need their own branch: infinity minus infinity is NaN, and a tolerance test on NaN
    // always fails.
    if (std::isnan (want) || std::isinf (want))
        return std::isnan (want) ? std::isnan (got) : got == want;
    // The absolute part carries values near zero and the relative part the loud ones; at a wanted
    // 0.5 the margin is 3e-5.
    return std::abs (got - want) <= 2.0e-5f + 2.0e-5f * std::abs (want);
}
} // namespace

TEST (FullBandYsraReference, BlockPathMatchesThePlainReferenceAcrossSettings)
{
    std::vector<Settings> cases;
    cases.push_back ({ "default" });
    cases.push_back ({ "half link", 0.5f });
    cases.push_back ({ "full link, odd blocks", 1.0f, 0.68f, false, 0.0f, 0.0f, 0.0f, { 1, 7, 100, 333 } });
    cases.push_back ({ "peak hold", 0.3f, 0.68f, true });
    cases.push_back ({ "one-sample lookahead", 0.0f, 0.001f });
    // 720 samples of delay are longer than the largest block, so each output sample comes from an
    // earlier block.
    cases.push_back ({ "15 ms lookahead", 0.2f, 15.0f, false, 0.0f, 0.0f, 0.0f, { 512, 31 } });
    cases.push_back ({ "drive, input and output gains", 0.0f, 0.68f, false, 6.0f, 3.0f, -2.0f });
    // Frame 1536 is the start of the seventh block of 256, so the change falls exactly on a block
    // boundary.
    cases.push_back ({ "lookahead change between blocks", 0.0f, 0.68f, false, 0.0f, 0.0f, 0.0f, { 256 }, 3.0f, 1536 });
    cases.push_back ({ "infinity and NaN in the input", 0.5f, 0.68f, false, 0.0f, 0.0f, 0.0f, { 512 }, -1.0f, 0, true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = testInput (c.nonFinite);
        const auto engine = runChain (c, in);
        const auto expected = reference (c, in);

        // The gain the signal would have with no limiting, including the fixed 0.1 dB of headroom.
        const auto staticGain = gainOf (c.inputDb + c.driveDb + c.outputDb - 0.1f);
        const auto delay = samples (c.lookaheadMs);
        auto limited = false;
        for (int n = 0; n < frames; ++n)
        {
            ASSERT_TRUE (close (engine.l[(size_t) n], expected.l[(size_t) n])) << "frame " << n << " left " << engine.l[(size_t) n] << " want " << expected.l[(size_t) n];
            ASSERT_TRUE (close (engine.r[(size_t) n], expected.r[(size_t) n])) << "frame " << n << " right " << engine.r[(size_t) n] << " want " << expected.r[(size_t) n];
            const auto dry = n >= delay ? std::abs (in.l[(size_t) (n - delay)]) * staticGain : 0.0f;
            // Counts only a clear reduction: a dry value of 1 must come out below 0.7, a little
            // over 3 dB down. Quiet samples are left out, and a NaN fails the comparison.
            if (dry > 0.3f && std::abs (expected.l[(size_t) n]) < 0.7f * dry)
                limited = true;
        }
        // The input lies well above the threshold, so the comparison covers real limiting.
        EXPECT_TRUE (limited);

        // Non-finite input never poisons the envelopes: the tail is finite again.
        for (int n = frames - 200; n < frames; ++n)
            ASSERT_TRUE (std::isfinite (engine.l[(size_t) n]) && std::isfinite (engine.r[(size_t) n])) << "frame " << n;
    }
}

// The block path and the frame-by-frame path must compute the same samples; a limiter 2 that
// never acts is the one difference between the two runs.
TEST (FullBandYsraReference, BlockPathAndFramePathGiveIdenticalSamples)
{
    std::vector<Settings> cases;
    cases.push_back ({ "default" });
    cases.push_back ({ "full link, odd blocks", 1.0f, 0.68f, false, 0.0f, 0.0f, 0.0f, { 1, 7, 100, 333 } });
    cases.push_back ({ "peak hold", 0.3f, 0.68f, true });
    cases.push_back ({ "drive, input and output gains", 0.0f, 0.68f, false, 6.0f, 3.0f, -2.0f });
    cases.push_back ({ "lookahead change between blocks", 0.0f, 0.68f, false, 0.0f, 0.0f, 0.0f, { 256 }, 3.0f, 1536 });
    cases.push_back ({ "detector low-pass", 0.5f, 0.68f, false, 0.0f, 0.0f, 0.0f, { 1, 7, 100, 333 }, -1.0f, 0, false, false, true });
    cases.push_back ({ "peak hold, detector low-pass", 0.5f, 0.68f, true, 0.0f, 0.0f, 0.0f, { 512 }, -1.0f, 0, false, false, true });
    // The shadow's block path leaves its sliding maxima out, as it only ever holds peaks.
    cases.push_back ({ "shadow's chain, odd blocks", 0.5f, 0.68f, false, 0.0f, 0.0f, 0.0f, { 1, 7, 100, 333 }, -1.0f, 0, false, true });
    cases.push_back ({ "shadow's chain, lookahead change", 0.0f, 0.68f, false, 0.0f, 0.0f, 0.0f, { 256 }, 3.0f, 1536, false, true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The input must be finite here, as the exact comparison below would reject a NaN even
        // against an equal NaN.
        const auto in = testInput (false);
        bool limiter2Ran = false;
        const auto block = runChain (c, in);
        const auto frame = runChain (c, in, true, &limiter2Ran);
        // Were limiter 2 not running, both runs would take the same path and the comparison would
        // prove nothing.
        ASSERT_TRUE (limiter2Ran);
        for (int n = 0; n < frames; ++n)
        {
            ASSERT_EQ (block.l[(size_t) n], frame.l[(size_t) n]) << "frame " << n;
            ASSERT_EQ (block.r[(size_t) n], frame.r[(size_t) n]) << "frame " << n;
        }
    }
}

namespace
{
// Returns four values per frame: left, right and the gain trace of each side. The trace is indexed
// within the current block, so it is collected after each process call.
std::vector<float> runType (int type, const Stereo& in, const std::vector<int>& blocks)
{
    LimiterEngine engine;
    LimiterChain chain (engine);
    EngineSettings s;
    s.threshold.store (-6.0f);
    s.typeLimiter1Slot1.store (type);
    // A partial link makes each side depend on the other, so a block-cutting error on one side can
    // show on both.
    s.ch_link.store (0.5f);
    chain.prepare (fs, 512, 2, s);

    std::vector<float> out;
    juce::AudioBuffer<float> block (2, 512), copy (2, 512);
    size_t next = 0;
    for (int start = 0; start < frames;)
    {
        const auto n = std::min (blocks[next++ % blocks.size()], frames - start);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, in.l.data() + start, n);
        block.copyFrom (1, 0, in.r.data() + start, n);
        copy.makeCopyOf (block, true);
        chain.process (block, copy, s, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            out.push_back (block.getSample (0, i));
            out.push_back (block.getSample (1, i));
            out.push_back (chain.getGainTrace().getSample (0, i));
            out.push_back (chain.getGainTrace().getSample (1, i));
        }
        start += n;
    }
    return out;
}
} // namespace

// Work done a block at a time (ring writes, lookahead maxima, output) must not make the samples
// depend on where the host cuts its blocks.
TEST (FullBandChain, SamplesDoNotDependOnTheBlockPartition)
{
    const auto in = testInput (false);
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (type);
        const auto whole = runType (type, in, { 512 });
        // Single frames, mixed odd sizes, and a pair adding up to 575, so that cuts drift against
        // the 512-frame grid of the run they are compared with.
        for (const auto& blocks : { std::vector<int> { 1 }, std::vector<int> { 1, 7, 100, 333 }, std::vector<int> { 64, 511 } })
        {
            const auto cut = runType (type, in, blocks);
            // Both hold 3000 · 4 values; checking this first keeps the index below in range.
            ASSERT_EQ (cut.size(), whole.size());
            for (size_t k = 0; k < whole.size(); ++k)
                ASSERT_EQ (cut[k], whole[k]) << "frame " << k / 4 << " value " << k % 4 << " first block " << blocks[0];
        }
    }
}
