#include "CeilingMaterial.h"
#include "CeilingSignals.h"

#include <gtest/gtest.h>

using namespace AudioRun;

namespace hostile_ceiling
{
using namespace CeilingMaterial;

constexpr const char* hostileTypeNames[] = { "YSRA PASS1", "SIMPLE", "STANDARD", "ENHANCED" };

// Threshold less the 0.1 dB output headroom, times the output gain, plus 0.01 dB.
float hostileCeilingFor (float thresholdDb, float outputDb)
{
    return std::pow (10.0f, (thresholdDb - 0.1f + outputDb + 0.01f) / 20.0f);
}

// Guards against material chosen to beat the ceiling (tones at the crossovers, energy at and
// between the samples, DC steps) under drive automated every block, at every rate, blocking,
// type and detector, with the threshold down at -20 dB and the output gain up at +6 dB and at
// their defaults, the band balance at both ends, STANDARD now and then with its fastest release.
TEST (LimiterCeilingHostile, ChosenMaterialUnderDriveRampsStaysUnderTheCeiling)
{
    constexpr double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int blocks[] = { 1, 64, 511, 0 };
    struct Level
    {
        float thresholdDb, outputDb;
    };
    constexpr float balances[] = { -1.0f, 0.48f, 1.0f };

    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    juce::MidiBuffer midi;
    int row = 0;
    for (const auto level : { Level { -20.0f, 6.0f }, Level { 0.0f, 0.0f } })
    for (int type = 0; type < 4; ++type)
        for (const bool multiband : { false, true })
            for (int m = 0; m < (int) Material::count; ++m)
                for (int r = 0; r < 4; ++r, ++row)
                {
                    const auto thresholdDb = level.thresholdDb, outputDb = level.outputDb;
                    const auto ceiling = hostileCeilingFor (thresholdDb, outputDb);
                    // Every other STANDARD row with the fastest automatic release, whose smoother
                    // swings furthest; the band balance at both ends and its default.
                    const auto fastRelease = type == 2 && row % 2 == 1;
                    setPlain (*p, "standardAutoReleaseEnabledL1S1", fastRelease ? 1.0f : 0.0f);
                    setPlain (*p, "standardReleaseL1S1", fastRelease ? 1.0f : 9.0f);
                    setPlain (*p, "tone_balance", balances[row % 3]);
                    const auto rate = rates[r];
                    const auto blockSize = blocks[(r + row / 4) % 4];
                    setPlain (*p, "typeLimiter1Slot1", (float) type);
                    setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
                    setPlain (*p, "threshold", thresholdDb);
                    setPlain (*p, "output", outputDb);
                    setPlain (*p, "drive", 0.0f);
                    setPlain (*p, "input", 0.0f);
                    setPlain (*p, "safety_enabled", 0.0f);
                    setPlain (*p, "enabledSimpleLimiter2Slot1", 0.0f);
                    constexpr int randomMax = 700;
                    p->prepareToPlay (rate, blockSize > 0 ? blockSize : randomMax);

                    const auto frames = (int) (rate * (blockSize == 1 ? 0.06 : 0.15));
                    const auto in = makeMaterial ((Material) m, frames, rate);
                    std::mt19937 rng (17u + (unsigned) row);
                    std::uniform_int_distribution<int> size (0, randomMax);
                    juce::AudioBuffer<float> block (2, blockSize > 0 ? blockSize : randomMax);
                    float worst = 0.0f;
                    int worstAt = -1;
                    for (int start = 0, b = 0; start < frames; ++b)
                    {
                        // Drive up and down every block (a sawtooth over 0 to 20 dB), now and then
                        // with the input gain moving against it.
                        const auto drive = (float) ((b * 7) % 21);
                        setPlain (*p, "drive", drive);
                        setPlain (*p, "input", b % 5 == 0 ? -0.5f * drive : 0.0f);
                        const auto n = std::min (blockSize > 0 ? blockSize : (rng() % 6 == 0 ? 0 : size (rng)), frames - start);
                        CeilingMaterial::playAndTrackPeak (*p, block, midi, in, start, n, worst, worstAt);
                        start += n;
                    }
                    EXPECT_LE (worst, ceiling) << hostileTypeNames[type] << (multiband ? " multiband, " : " full band, ")
                                               << "threshold " << thresholdDb << " dB, output " << outputDb << " dB, "
                                               << (fastRelease ? "1 ms automatic release, " : "") << "balance " << balances[row % 3] << ", "
                                               << materialName ((Material) m) << " at " << rate << " Hz, blocks "
                                               << blockSize << ", worst at frame " << worstAt;
                }
}
// Guards against a reported latency that holds only at the default lookahead and host block:
// an impulse leaves exactly the reported latency later at short, long and capped lookaheads, in
// one-frame, odd and random blocks, with limiter 2 off and on, at every rate, type and detector.
TEST (LimiterCeilingHostile, AnImpulseLeavesAfterTheReportedLatencyWhateverTheLookaheadAndBlocking)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int type = 0; type < 4; ++type)
            for (const bool multiband : { false, true })
                for (const float lookaheadMs : { 0.5f, 5.0f, 15.0f })
                    for (const int blockSize : { 1, 511, 0 })
                        for (const bool limiter2 : { false, true })
                        {
                            SCOPED_TRACE (juce::String (hostileTypeNames[type]) + (multiband ? " multiband at " : " full band at ")
                                          + juce::String (rate) + ", lookahead " + juce::String (lookaheadMs) + " ms, blocks "
                                          + juce::String (blockSize) + (limiter2 ? ", limiter 2 on" : ""));
                            setPlain (*p, "typeLimiter1Slot1", (float) type);
                            setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
                            for (const auto* id : { "lookaheadLimiter1Slot1", "lookaheadSimpleLimiter1Slot1", "standardLookaheadL1S1",
                                     "enhancedLookaheadL1S1" })
                                setPlain (*p, id, lookaheadMs);
                            setPlain (*p, "enabledSimpleLimiter2Slot1", limiter2 ? 1.0f : 0.0f);
                            p->prepareToPlay (rate, blockSize > 0 ? blockSize : 700);
                            const auto latency = p->getReportedLatencySamples();

                            const auto frames = (int) (rate * 0.08);
                            Signal in { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
                            in.left[700] = 0.25f;
                            in.right[700] = -0.125f;
                            const auto out = CeilingSignals::runHostLike (*p, in, blockSize, 700);
                            EXPECT_EQ (CeilingSignals::firstAudibleFrame (out), 700 + latency);
                            EXPECT_EQ (p->getReportedLatencySamples(), latency);
                        }
}

} // namespace hostile_ceiling
