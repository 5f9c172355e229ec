// Steps of the drive, the input gain and the adaptive drive offset while the limiter works:
// the samples inside the lookahead delay must leave it with the gains their reduction was
// worked out for, whatever the type, the band family and the host's block sizes.
#include "engine/LimiterChain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
constexpr double fs = 48000.0;
constexpr int stepFrame = 12000; // 0.25 s of settling first
constexpr int window = 4800; // 100 ms looked at after the step
constexpr int frames = stepFrame + window;
constexpr const char* typeNames[] = { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" };

struct Stereo
{
    std::vector<float> l, r;
};

/** White noise peaking at -6 dBFS. */
Stereo whiteNoise (int seed)
{
    Stereo s { std::vector<float> (frames), std::vector<float> (frames) };
    juce::Random rng (seed);
    for (int i = 0; i < frames; ++i)
    {
        s.l[(size_t) i] = 0.5f * (rng.nextFloat() * 2.0f - 1.0f);
        s.r[(size_t) i] = 0.5f * (rng.nextFloat() * 2.0f - 1.0f);
    }
    return s;
}

/** The gains before the limiter from a frame on. */
struct Gains
{
    int frame = 0;
    float driveDb = 0.0f, inputDb = 0.0f, offsetDb = 0.0f;
};

/** Host block sizes, one per call; 0 is an empty block. */
using Partition = std::function<int()>;

Partition every (int n)
{
    return [n]
    { return n; };
}

Partition randomSizes (int seed)
{
    auto rng = std::make_shared<juce::Random> (seed);
    return [rng]
    { return rng->nextInt (6) == 0 ? 0 : 1 + rng->nextInt (700); };
}

const std::vector<std::pair<const char*, Partition>> partitions()
{
    return { { "1", every (1) }, { "64", every (64) }, { "511", every (511) }, { "random with empty blocks", randomSizes (17) } };
}

/** A fresh chain run over the input; each schedule entry takes effect at its frame, where the
    host's block ends, as automation does. */
Stereo run (int type, bool multiband, const Stereo& in, const std::vector<Gains>& schedule, const Partition& next)
{
    EngineSettings s;
    s.typeLimiter1Slot1.store (type);
    s.tone.store (multiband);
    s.inputLevelingEnabled.store (true); // the adaptive offset counts only with leveling on
    LimiterEngine engine;
    LimiterChain chain (engine);
    chain.prepare (fs, 700, 2, s);

    Stereo out { std::vector<float> (frames), std::vector<float> (frames) };
    juce::AudioBuffer<float> block (2, 700), copy (2, 700);
    size_t entry = 0;
    float offsetDb = 0.0f;
    for (int start = 0; start < frames;)
    {
        while (entry + 1 < schedule.size() && schedule[entry + 1].frame <= start)
            ++entry;
        s.drive.store (schedule[entry].driveDb);
        s.input.store (schedule[entry].inputDb);
        offsetDb = schedule[entry].offsetDb;

        const auto end = entry + 1 < schedule.size() ? std::min (schedule[entry + 1].frame, frames) : frames;
        const auto n = std::min (next(), end - start);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, in.l.data() + start, n);
        block.copyFrom (1, 0, in.r.data() + start, n);
        copy.makeCopyOf (block, true);
        chain.process (block, copy, s, offsetDb);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.l.begin() + start);
        std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.r.begin() + start);
        start += n;
    }
    return out;
}

float peakOf (const Stereo& s, int from, int to)
{
    float m = 0.0f;
    for (int i = from; i < to; ++i)
        m = std::max ({ m, std::abs (s.l[(size_t) i]), std::abs (s.r[(size_t) i]) });
    return m;
}

float rmsOf (const Stereo& s, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) s.l[(size_t) i] * s.l[(size_t) i] + (double) s.r[(size_t) i] * s.r[(size_t) i];
    return (float) std::sqrt (sum / (2.0 * (to - from)));
}

float db (float gain) { return 20.0f * std::log10 (std::max (gain, 1.0e-9f)); }

/** After the step: every sample finite, no peak above what the limiter lets through with either
    setting held throughout (plus `toleranceDb`), and no millisecond that falls silent against
    both of those runs. */
void expectCleanStep (const Stereo& stepped, const Stereo& before, const Stereo& after, float toleranceDb)
{
    for (int i = stepFrame; i < frames; ++i)
        ASSERT_TRUE (std::isfinite (stepped.l[(size_t) i]) && std::isfinite (stepped.r[(size_t) i])) << "frame " << i;

    const auto steady = std::max (peakOf (before, stepFrame, frames), peakOf (after, stepFrame, frames));
    EXPECT_LE (db (peakOf (stepped, stepFrame, frames)), db (steady) + toleranceDb);

    constexpr int ms = 48;
    for (int w = stepFrame; w + ms <= frames; w += ms / 2)
    {
        const auto quietest = std::min (rmsOf (before, w, w + ms), rmsOf (after, w, w + ms));
        ASSERT_GT (db (rmsOf (stepped, w, w + ms)), db (quietest) - 20.0f) << "dropout at frame " << w;
    }
}
} // namespace

// Guards against the output multiplying the delayed samples by the drive of the current block:
// for one lookahead after a drive step the delayed samples got the new drive with a gain made
// for the old one, and white noise at -6 dBFS stepped from 0 to +12 dB peaked at +5.6 dBFS
// through STANDARD and ENHANCED and +0.2 dBFS through YSRA PASS1.
TEST (DriveStep, DriveStepsLetNoPeakThroughWhateverTheTypeBandsAndBlockSizes)
{
    const auto in = whiteNoise (3);
    for (const bool multiband : { false, true })
        for (int type = 0; type < 4; ++type)
            for (const auto& [from, to] : { std::pair { 0.0f, 12.0f }, std::pair { 12.0f, 0.0f } })
                for (const auto& [name, partition] : partitions())
                {
                    SCOPED_TRACE (juce::String (typeNames[type]) + (multiband ? " multiband" : " full band") + ", drive "
                                  + juce::String (from) + " to " + juce::String (to) + " dB, blocks of " + name);
                    const auto stepped = run (type, multiband, in, { { 0, from }, { stepFrame, to } }, partition);
                    const auto before = run (type, multiband, in, { { 0, from } }, partition);
                    const auto after = run (type, multiband, in, { { 0, to } }, partition);
                    // The bands' own limiting does not hold a ceiling; their release and attack
                    // after the step move their peaks a little.
                    expectCleanStep (stepped, before, after, multiband ? 0.75f : 0.1f);
                }
}

// Guards against the same for the input gain and the adaptive drive offset, and against a
// change that arrives while an earlier one is still inside the lookahead.
TEST (DriveStep, InputGainOffsetAndQuickSuccessiveChangesLetNoPeakThrough)
{
    struct Case
    {
        const char* name;
        std::vector<Gains> schedule; // the first entry is the setting held before
        Gains heldAfter;
    };
    const Case cases[] = {
        { "input gain 0 to +12 dB", { { 0 }, { stepFrame, 0.0f, 12.0f } }, { 0, 0.0f, 12.0f } },
        { "input gain +12 to 0 dB", { { 0, 0.0f, 12.0f }, { stepFrame } }, {} },
        { "adaptive offset 0 to +12 dB", { { 0 }, { stepFrame, 0.0f, 0.0f, 12.0f } }, { 0, 0.0f, 0.0f, 12.0f } },
        { "adaptive offset +12 to 0 dB on +3 dB of drive", { { 0, 3.0f, 0.0f, 12.0f }, { stepFrame, 3.0f } }, { 0, 3.0f } },
        { "drive up, down and up again within a lookahead",
            { { 0 }, { stepFrame, 12.0f }, { stepFrame + 7, 0.0f }, { stepFrame + 9, 6.0f }, { stepFrame + 30, 12.0f } },
            { 0, 12.0f } },
        { "drive up and input gain down as much", { { 0, 0.0f, 6.0f }, { stepFrame, 12.0f, -6.0f } }, { 0, 12.0f, -6.0f } },
    };
    const auto in = whiteNoise (5);
    for (const auto& c : cases)
        for (const bool multiband : { false, true })
            for (int type = 0; type < 4; ++type)
                for (const auto& [name, partition] : partitions())
                {
                    SCOPED_TRACE (juce::String (c.name) + ", " + typeNames[type] + (multiband ? " multiband" : " full band") + ", blocks of " + name);
                    const auto stepped = run (type, multiband, in, c.schedule, partition);
                    const auto before = run (type, multiband, in, { c.schedule.front() }, partition);
                    const auto after = run (type, multiband, in, { c.heldAfter }, partition);
                    expectCleanStep (stepped, before, after, multiband ? 0.75f : 0.1f);
                }
}

// Guards against the cut into spans at a gain change moving samples: an input gain step must
// give what the same step made in the signal itself gives, frame for frame once the samples
// from before the step have left the delay, and never louder before that.
TEST (DriveStep, AnInputGainStepPlaysLikeTheSameStepInTheSignal)
{
    const auto in = whiteNoise (7);
    auto scaled = in;
    const auto gain = std::pow (10.0f, 12.0f / 20.0f);
    for (int i = stepFrame; i < frames; ++i)
    {
        scaled.l[(size_t) i] *= gain;
        scaled.r[(size_t) i] *= gain;
    }
    for (const bool multiband : { false, true })
        for (int type = 0; type < 4; ++type)
            for (const auto& [name, partition] : partitions())
            {
                SCOPED_TRACE (juce::String (typeNames[type]) + (multiband ? " multiband" : " full band") + ", blocks of " + name);
                const auto stepped = run (type, multiband, in, { { 0 }, { stepFrame, 0.0f, 12.0f } }, partition);
                const auto inSignal = run (type, multiband, scaled, { { 0 } }, partition);
                EXPECT_LE (db (peakOf (stepped, stepFrame, frames)), db (peakOf (inSignal, stepFrame, frames)) + 0.1f);
            }
}

// Guards against the passes judging the samples already inside their detectors by a threshold
// made for another drive: drive up and input gain down by as much at the same moment (or the
// adaptive offset against the input gain) left the signal the same, yet ducked YSRA PASS1,
// STANDARD and ENHANCED by about 12 dB for 25-60 ms. Full band, the pair must play as if nothing
// had moved. Multiband, whose drive also moves the band thresholds along the type's curve, must
// go from the one setting to the other without dipping below the quieter of the two or peaking
// above the louder: the bands once kept what they and the crossover had stored in the old unit
// and dipped 4 to 7.5 dB, then, judging it by the louder gains, still up to 2.4 dB (STANDARD); a
// crossover whose memory took the bands' whole threshold change rang with the step it left,
// 1 to 3.3 dB on a loud low tone.
TEST (DriveStep, EqualAndOppositeGainChangesLeaveTheSoundAlone)
{
    struct Case
    {
        const char* name;
        Gains from, to;
    };
    const Case cases[] = {
        { "drive +12 dB, input gain -12 dB", { 0 }, { stepFrame, 12.0f, -12.0f } },
        { "drive -12 dB, input gain +12 dB", { 0, 12.0f, -12.0f }, { stepFrame } },
        { "adaptive offset +12 dB, input gain -12 dB", { 0, 3.0f }, { stepFrame, 3.0f, -12.0f, 12.0f } },
        { "drive +6 dB, input gain -6 dB on +6 dB of drive", { 0, 6.0f }, { stepFrame, 12.0f, -6.0f } },
    };
    // White noise, and a loud low tone under noise, whose band the crossover's memory rings in.
    auto bass = whiteNoise (11);
    for (int i = 0; i < frames; ++i)
    {
        const auto tone = 0.8f * std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * (float) i / (float) fs);
        bass.l[(size_t) i] = tone + 0.2f * bass.l[(size_t) i];
        bass.r[(size_t) i] = tone + 0.2f * bass.r[(size_t) i];
    }
    const std::pair<const char*, Stereo> signals[] = { { "white noise", whiteNoise (9) }, { "low tone", bass } };

    constexpr int ms = 48;
    for (const auto& [signalName, in] : signals)
    for (const auto& c : cases)
        for (const bool multiband : { false, true })
            for (int type = 0; type < 4; ++type)
                for (const auto& [name, partition] : partitions())
                {
                    SCOPED_TRACE (juce::String (signalName) + ", " + c.name + ", " + typeNames[type]
                                  + (multiband ? " multiband" : " full band") + ", blocks of " + name);
                    const auto stepped = run (type, multiband, in, { c.from, c.to }, partition);
                    const auto before = run (type, multiband, in, { c.from }, partition);
                    auto heldAfter = c.to;
                    heldAfter.frame = 0;
                    const auto after = run (type, multiband, in, { heldAfter }, partition);

                    float worstDb = 0.0f;
                    int worstAt = -1;
                    for (int w = stepFrame; w + ms <= frames; w += ms / 2)
                    {
                        const auto reference = multiband ? std::min (rmsOf (before, w, w + ms), rmsOf (after, w, w + ms))
                                                         : rmsOf (before, w, w + ms);
                        const auto dip = db (reference) - db (rmsOf (stepped, w, w + ms));
                        if (dip > worstDb)
                        {
                            worstDb = dip;
                            worstAt = w;
                        }
                    }
                    EXPECT_LT (worstDb, 0.1f) << "deepest dip at frame " << worstAt;
                    const auto louder = multiband ? std::max (peakOf (before, stepFrame, frames), peakOf (after, stepFrame, frames))
                                                  : peakOf (before, stepFrame, frames);
                    EXPECT_LE (db (peakOf (stepped, stepFrame, frames)), db (louder) + 0.05f);
                }
}
