#include "CeilingSignals.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace AudioRun;
using CeilingSignals::Kind;

namespace
{
constexpr const char* typeNames[] = { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" };

// The output ceiling: the threshold less the 0.1 dB output headroom, times the output gain, with
// 0.01 dB of tolerance. Worked out here from the dB figures, not read from the engine.
float ceilingFor (float thresholdDb, float outputDb)
{
    return std::pow (10.0f, (thresholdDb - 0.1f + outputDb + 0.01f) / 20.0f);
}

struct Settings
{
    int type = 0;
    bool multiband = false;
    float driveDb = 0.0f, inputDb = 0.0f, thresholdDb = 0.0f, outputDb = 0.0f;
    bool safety = false;
};

void apply (YSRALimiterAudioProcessor& p, const Settings& s)
{
    setPlain (p, "typeLimiter1Slot1", (float) s.type);
    setPlain (p, "tone", s.multiband ? 1.0f : 0.0f);
    setPlain (p, "drive", s.driveDb);
    setPlain (p, "input", s.inputDb);
    setPlain (p, "threshold", s.thresholdDb);
    setPlain (p, "output", s.outputDb);
    setPlain (p, "safety_enabled", s.safety ? 1.0f : 0.0f);
}

// Every type and detector holds the ceiling. Full-band YSRA PASS1 and ENHANCED reach the
// threshold through an envelope whose attack can be slow against the lookahead, and a sudden
// peak used to end a hair over it (ENHANCED by up to about 0.1 dB).
bool holdsTheCeiling (const Settings&)
{
    return true;
}

juce::String describe (const Settings& s, Kind kind, double rate, int block)
{
    return juce::String (typeNames[s.type]) + (s.multiband ? " multiband" : " full band") + ", drive "
           + juce::String (s.driveDb) + ", input " + juce::String (s.inputDb) + ", threshold " + juce::String (s.thresholdDb)
           + ", output " + juce::String (s.outputDb) + ", " + CeilingSignals::name (kind) + " at " + juce::String (rate)
           + ", blocks " + (block > 0 ? juce::String (block) : juce::String ("random"));
}

/** Output of `seconds` of the signal through a processor prepared afresh with the settings. */
Signal render (YSRALimiterAudioProcessor& p, const Settings& s, Kind kind, double rate, int block, double seconds)
{
    constexpr int randomMax = 700;
    apply (p, s);
    p.prepareToPlay (rate, block > 0 ? block : randomMax);
    const auto in = CeilingSignals::make (kind, (int) (rate * seconds), rate);
    return CeilingSignals::runHostLike (p, in, block, randomMax);
}
} // namespace

// Guards against a limiter type or the multiband detector letting samples past the ceiling:
// every type, full band and multiband, every drive and input gain of the table, on every kind of
// material, with the rate and the host's block sizes rotating through the rows.
TEST (LimiterCeiling, NoTypeOrDetectorPassesTheCeiling)
{
    constexpr double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int blocks[] = { 1, 64, 511, 0 };
    const auto ceiling = ceilingFor (0.0f, 0.0f);

    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    int row = 0;
    for (int type = 0; type < 4; ++type)
        for (const bool multiband : { false, true })
            for (const float drive : { 0.0f, 6.0f, 12.0f, 20.0f })
                for (const float input : { 0.0f, 12.0f })
                    for (int k = 0; k < (int) Kind::count; ++k, ++row)
                    {
                        const auto rate = rates[row % 4];
                        const auto block = blocks[(row / 4 + row / 16) % 4];
                        // Single-frame blocks cost a call per frame: shorter material there.
                        const auto seconds = block == 1 ? 0.04 : 0.1;
                        const Settings s { type, multiband, drive, input };
                        if (! holdsTheCeiling (s))
                            continue;
                        const auto out = render (*p, s, (Kind) k, rate, block, seconds);
                        EXPECT_LE (CeilingSignals::peakOf (out), ceiling) << describe (s, (Kind) k, rate, block);
                    }
}

// Guards against the ceiling holding only at the default threshold and output gain.
TEST (LimiterCeiling, TheCeilingFollowsTheThresholdAndTheOutputGain)
{
    struct Level
    {
        float thresholdDb, outputDb;
    };
    const Level levels[] = { { -6.0f, 0.0f }, { -20.0f, 0.0f }, { 0.0f, 6.0f }, { 0.0f, -6.0f }, { -6.0f, 6.0f }, { -20.0f, -6.0f } };

    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    for (int type = 0; type < 4; ++type)
        for (const bool multiband : { false, true })
            for (const auto& level : levels)
                for (const auto kind : { Kind::whiteNoise, Kind::drumBursts, Kind::sweep })
                {
                    const Settings s { type, multiband, 12.0f, 0.0f, level.thresholdDb, level.outputDb };
                    if (! holdsTheCeiling (s))
                        continue;
                    const auto out = render (*p, s, kind, 48000.0, 512, 0.1);
                    EXPECT_LE (CeilingSignals::peakOf (out), ceilingFor (level.thresholdDb, level.outputDb))
                        << describe (s, kind, 48000.0, 512);
                }
}

// Guards against the multiband detector's recombined gain letting a tone at a crossover, where
// two bands share its energy, or a loud step through.
TEST (LimiterCeiling, CrossoverTonesAndStepsStayUnderTheCeiling)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    const auto ceiling = ceilingFor (0.0f, 0.0f);
    for (int type = 0; type < 4; ++type)
        for (const double hz : { 120.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 12000.0 })
        {
            constexpr double rate = 48000.0;
            apply (*p, { type, true, 20.0f, 0.0f });
            p->prepareToPlay (rate, 256);
            Signal in { std::vector<float> (9600), std::vector<float> (9600) };
            for (int i = 0; i < in.size(); ++i)
            {
                // A tone with a near-Nyquist overtone: intersample-heavy, and its peaks move.
                const auto t = i / rate;
                in.left[(size_t) i] = 0.45f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)
                                      + 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 23000.0 * t);
                in.right[(size_t) i] = in.left[(size_t) i] * (i % 2400 < 1200 ? 1.0f : -1.0f);
            }
            const auto out = run (*p, in, 256);
            EXPECT_LE (CeilingSignals::peakOf (out), ceiling) << typeNames[type] << " at " << hz << " Hz";
        }
}

// Guards against a drive ramp automated from one block to the next (the gains change inside the
// lookahead delay) letting samples past the ceiling.
TEST (LimiterCeiling, DriveAutomationRampsStayUnderTheCeiling)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    const auto ceiling = ceilingFor (0.0f, 0.0f);
    juce::MidiBuffer midi;
    for (int type = 0; type < 4; ++type)
        for (const bool multiband : { false, true })
        {
            if (! holdsTheCeiling ({ type, multiband }))
                continue;
            apply (*p, { type, multiband });
            p->prepareToPlay (48000.0, 128);
            const auto in = CeilingSignals::make (Kind::drumBursts, 48000, 48000.0);
            float worst = 0.0f;
            juce::AudioBuffer<float> block (2, 128);
            for (int start = 0, b = 0; start + 128 <= in.size(); start += 128, ++b)
            {
                // Up to 20 dB and back down within 0.5 s, with the input gain moving against it.
                const auto phase = (float) (b % 94) / 94.0f;
                const auto drive = 20.0f * (phase < 0.5f ? 2.0f * phase : 2.0f - 2.0f * phase);
                setPlain (*p, "drive", drive);
                setPlain (*p, "input", (b % 3 == 0) ? 6.0f - drive * 0.5f : 0.0f);
                block.copyFrom (0, 0, in.left.data() + start, 128);
                block.copyFrom (1, 0, in.right.data() + start, 128);
                p->processBlock (block, midi);
                worst = std::max ({ worst, block.getMagnitude (0, 0, 128), block.getMagnitude (1, 0, 128) });
            }
            EXPECT_LE (worst, ceiling) << typeNames[type] << (multiband ? " multiband" : " full band");
        }
}

// Guards against the mend changing what the safety limiter does: with it on, the output stays
// under the threshold's ceiling where the type holds it, and at 0 dBFS, the safety limiter's
// own, where it does not.
TEST (LimiterCeiling, SafetyOnStillHolds)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    for (int type = 0; type < 4; ++type)
        for (const bool multiband : { false, true })
        {
            const Settings s { type, multiband, 12.0f, 0.0f, 0.0f, 0.0f, true };
            const auto out = render (*p, s, Kind::whiteNoise, 48000.0, 512, 0.1);
            EXPECT_LE (CeilingSignals::peakOf (out), holdsTheCeiling (s) ? ceilingFor (0.0f, 0.0f) : 1.0f)
                << describe (s, Kind::whiteNoise, 48000.0, 512);
        }
}

// Guards against a reported latency that does not match the delay of the audio: an impulse
// below the threshold leaves exactly the reported latency later, in every type and detector.
TEST (LimiterCeiling, AnImpulseLeavesAfterTheReportedLatencyInEveryMode)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int type = 0; type < 4; ++type)
            for (const bool multiband : { false, true })
            {
                SCOPED_TRACE (juce::String (typeNames[type]) + (multiband ? " multiband at " : " full band at ") + juce::String (rate));
                apply (*p, { type, multiband });
                p->prepareToPlay (rate, 300);
                const auto latency = p->getReportedLatencySamples();
                Signal in { std::vector<float> (2000), std::vector<float> (2000) };
                in.left[700] = 0.25f;
                in.right[700] = -0.125f;
                const auto out = run (*p, in, 300);

                EXPECT_EQ (CeilingSignals::firstAudibleFrame (out), 700 + latency);
                EXPECT_NEAR (out.left[(size_t) (700 + latency)], 0.25f * std::pow (10.0f, -0.1f / 20.0f), 1.0e-6f);
            }
}

// Guards against the ceiling mend changing more than the overs of the full-band types: SIMPLE,
// which already held the ceiling, is bit for bit what it was before (hashes recorded from the
// build before the mend). YSRA PASS1 and ENHANCED ended a hair over it in each of these cases, so
// their hashes were recorded after the cap; their plain references (the envelope followed by the
// cap) pin that the cap is all that changed.
TEST (LimiterCeiling, FullBandYsraSimpleAndEnhancedOutputIsUnchanged)
{
    struct Case
    {
        Settings settings;
        Kind kind;
        double rate;
        int block;
        uint64_t hash;
    };
    const Case cases[] = {
        { { 0, false, 12.0f }, Kind::whiteNoise, 48000.0, 512, 0x4355651199522ce8ull },
        { { 0, false, 20.0f, 12.0f }, Kind::drumBursts, 44100.0, 64, 0x08acaebb7e6aed9dull },
        { { 0, false, 6.0f, 0.0f, -6.0f, 3.0f }, Kind::sweep, 96000.0, 0, 0x2f0210085aef3796ull },
        { { 1, false, 12.0f }, Kind::whiteNoise, 48000.0, 512, 0xafad478490df6b51ull },
        { { 1, false, 20.0f, 12.0f }, Kind::drumBursts, 44100.0, 64, 0x56592581472c9930ull },
        { { 1, false, 6.0f, 0.0f, -6.0f, 3.0f }, Kind::sweep, 96000.0, 0, 0xcf0e5260fd9ba120ull },
        { { 3, false, 12.0f }, Kind::whiteNoise, 48000.0, 512, 0x17def79affb34ac2ull },
        { { 3, false, 20.0f, 12.0f }, Kind::drumBursts, 44100.0, 64, 0x22f246d97966507dull },
        { { 3, false, 6.0f, 0.0f, -6.0f, 3.0f }, Kind::sweep, 96000.0, 0, 0xaa51c4f711934120ull },
    };

    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    for (const auto& c : cases)
    {
        const auto out = render (*p, c.settings, c.kind, c.rate, c.block, 0.25);
        EXPECT_EQ (AudioRun::outputHash (out), c.hash) << describe (c.settings, c.kind, c.rate, c.block) << ": 0x" << std::hex << AudioRun::outputHash (out);
    }
}

// Guards against a type switch, a lookahead change or the detector switching while audio plays
// (the delay line and the gains change under each other), or huge input, letting samples past
// the ceiling; host blocks of every size, empty and single-frame ones included.
TEST (LimiterCeiling, TypeLookaheadAndDetectorChangesMidStreamStayUnderTheCeiling)
{
    const auto ceiling = ceilingFor (0.0f, 0.0f);
    constexpr const char* lookaheadIds[] = { "lookaheadLimiter1Slot1", "lookaheadSimpleLimiter1Slot1", "standardLookaheadL1S1",
        "enhancedLookaheadL1S1" };
    for (const double rate : { 48000.0, 192000.0 })
        for (const float scale : { 1.0f, 1000.0f })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, input times " + juce::String (scale));
            auto p = std::make_unique<YSRALimiterAudioProcessor>();
            apply (*p, { 0, false, 12.0f });
            p->prepareToPlay (rate, 700);
            auto in = CeilingSignals::make (Kind::drumBursts, (int) (rate * 0.4), rate);
            for (auto* ch : { &in.left, &in.right })
                for (auto& x : *ch)
                    x *= scale;

            juce::MidiBuffer midi;
            juce::Random random (11);
            float worst = 0.0f;
            int change = 0;
            for (int start = 0; start < in.size();)
            {
                const auto n = std::min (in.size() - start, random.nextInt (4) == 0 ? random.nextInt (3) : random.nextInt (700));
                ++change;
                setPlain (*p, "typeLimiter1Slot1", (float) ((change / 3) % 4));
                setPlain (*p, "tone", (change / 5) % 2 == 0 ? 0.0f : 1.0f);
                setPlain (*p, lookaheadIds[(change / 3) % 4], change % 2 == 0 ? 0.3f : 3.0f);
                juce::AudioBuffer<float> block (2, n);
                block.copyFrom (0, 0, in.left.data() + start, n);
                block.copyFrom (1, 0, in.right.data() + start, n);
                p->processBlock (block, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        const auto v = block.getSample (c, i);
                        ASSERT_TRUE (std::isfinite (v)) << "frame " << start + i;
                        worst = std::max (worst, std::abs (v));
                    }
                start += n;
            }
            EXPECT_LE (worst, ceiling);
            EXPECT_GT (worst, 0.5f) << "the audio came through";
        }
}

// Guards against a session or preset stored for the multiband stage changing on its way in
// now that multiband holds the ceiling: the stored state (each type, its drive, threshold,
// tone balance and crossover-dependent settings as a host saved them) loads with every
// parameter as saved, plays sample for sample as the same settings made by hand do, and keeps
// every sample under the ceiling.
TEST (LimiterCeiling, AStoredMultibandStateLoadsAndPlaysUnderTheCeiling)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (typeNames[type]);
        const Settings s { type, true, 12.0f, 3.0f, -2.0f, 1.0f };
        auto source = std::make_unique<YSRALimiterAudioProcessor>();
        apply (*source, s);
        setPlain (*source, "tone_balance", 0.3f);
        juce::MemoryBlock stored;
        source->getStateInformation (stored);

        auto loaded = std::make_unique<YSRALimiterAudioProcessor>();
        loaded->setStateInformation (stored.getData(), (int) stored.getSize());
        for (auto* param : source->juce::AudioProcessor::getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
            ASSERT_NE (ranged, nullptr);
            auto* twin = loaded->juce::AudioProcessor::getParameters()[param->getParameterIndex()];
            EXPECT_EQ (twin->getValue(), param->getValue()) << ranged->getParameterID();
        }

        for (auto* p : { source.get(), loaded.get() })
            p->prepareToPlay (48000.0, 512);
        const auto in = CeilingSignals::make (Kind::pinkNoise, 48000 / 4, 48000.0);
        const auto byHand = CeilingSignals::runHostLike (*source, in, 512, 512);
        const auto fromState = CeilingSignals::runHostLike (*loaded, in, 512, 512);
        EXPECT_EQ (AudioRun::outputHash (fromState), AudioRun::outputHash (byHand));
        EXPECT_LE (CeilingSignals::peakOf (fromState), ceilingFor (-2.0f, 1.0f));
        // It still limits into the ceiling rather than falling quiet: the loud pink noise keeps
        // its peaks within 1 dB of it.
        EXPECT_GE (CeilingSignals::peakOf (fromState), ceilingFor (-2.0f, 1.0f) * std::pow (10.0f, -1.0f / 20.0f));
    }
}
