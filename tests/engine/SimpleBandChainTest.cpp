// SIMPLE's bands through the chain's block pass against its frame-by-frame loop. Limiter 2 on at
// a threshold it never reaches sends a chain down the frame loop (limiter 2's gains then stay
// exactly 1), so two chains fed alike must leave the same gain traces and band states to the bit: blocks of 1 to
// 512 frames, lookaheads of 0 to 3 samples (where the detector switches from the band samples to
// their maxima) and longer, knee and threshold changes, type switches and resets mid-stream,
// quiet, loud and subnormal stretches, a NaN and an infinity, both rates, with and without the
// wider vectors.
#include "engine/LimiterChain.h"
#include "support/SimpleChainPair.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace
{
float simpleChainSample (std::mt19937& rng, int style)
{
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const auto x = uniform (rng);
    switch (style)
    {
        case 0: return 0.05f * x;
        case 1: return 1.4f * x;
        case 2: return x * 1.0e-39f;
        case 3: return rng() % 9 == 0 ? 1.2f * x : 0.0f;
        default: return 0.5f * x;
    }
}
} // namespace

TEST (SimpleBandChain, BlockPassMatchesTheFrameLoop)
{
    for (const auto rate : { 48000.0, 192000.0 })
        for (const auto wide : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " wide " << wide);
            const WideVectors::Scope width (wide);
            SimpleChainPair pair (rate);
            std::mt19937 rng (rate > 100000.0 ? 41u : 40u);
            auto style = 4;
            for (int block = 0; block < 160; ++block)
            {
                if (block % 4 == 0)
                {
                    // Lookaheads of 0, 1, 2 and 3 samples at either rate, and longer ones.
                    const auto sampleMs = (float) (1000.0 / rate);
                    const float lookaheads[] = { 0.0f, 1.0f * sampleMs, 2.0f * sampleMs, 3.0f * sampleMs, 0.3f, 2.0f };
                    const auto lookahead = lookaheads[rng() % std::size (lookaheads)];
                    const auto knee = rng() % 3 == 0 ? 6.0f : 0.0f;
                    const auto threshold = rng() % 2 == 0 ? -6.0f : -20.0f;
                    const auto release = rng() % 2 == 0 ? 40.0f : 3.0f;
                    pair.change ([&] (EngineSettings& s) {
                        s.lookaheadSimpleLimiter1Slot1.store (lookahead);
                        s.kneeWidthSimpleLimiter1Slot1.store (knee);
                        s.threshold.store (threshold);
                        s.releaseSimpleLimiter1Slot1.store (release);
                    });
                    style = (int) (rng() % 5);
                }
                // A switch to STANDARD and back, and a reset, now and then.
                if (block % 37 == 20)
                    pair.change ([] (EngineSettings& s) { s.typeLimiter1Slot1.store (2); });
                if (block % 37 == 23)
                    pair.change ([] (EngineSettings& s) { s.typeLimiter1Slot1.store (1); });
                if (block % 53 == 30)
                {
                    pair.a.resetEngine (pair.settingsA, false, true);
                    pair.b.resetEngine (pair.settingsB, false, true);
                }

                const auto n = block % 11 == 0 ? 512 : 1 + (int) (rng() % (block % 3 == 0 ? 8 : 300));
                juce::AudioBuffer<float> bufferA (2, n), bufferB;
                for (int i = 0; i < n; ++i)
                    for (int c = 0; c < 2; ++c)
                        bufferA.setSample (c, i, simpleChainSample (rng, style));
                // Near the end, loud blocks with a NaN (at 48 kHz) or an infinity (at 192 kHz) in
                // them: the band maxima must take the magnitude as the filters do from then on.
                if (block >= 150)
                {
                    for (int i = 0; i < n; ++i)
                        for (int c = 0; c < 2; ++c)
                            bufferA.setSample (c, i, simpleChainSample (rng, 1));
                    if (block == 150)
                        bufferA.setSample (0, n / 2, rate > 100000.0 ? std::numeric_limits<float>::infinity()
                                                                     : std::numeric_limits<float>::quiet_NaN());
                }
                pair.process (bufferA, bufferB);

                // The bands' own states too: where the full-band guard is the lower gain the
                // trace hides them.
                const auto& da = pair.a.simpleDetector1.reductionDb;
                const auto& db = pair.b.simpleDetector1.reductionDb;
                ASSERT_EQ (std::memcmp (da.data(), db.data(), sizeof (double) * da.size()), 0) << "block " << block;
                for (int c = 0; c < 2; ++c)
                {
                    const auto* x = pair.engineA.blockScratch.getReadPointer (c);
                    const auto* y = pair.engineB.blockScratch.getReadPointer (c);
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (std::memcmp (x + i, y + i, sizeof (float)), 0)
                            << "block " << block << " channel " << c << " frame " << i << ": " << x[i] << " against " << y[i];
                }
            }
        }
}
