// A settling after a state change clears the sliding maxima and peak holds only as far as they
// are read before being written again. Two chains with the same past, one settled as usual and
// one whose maxima and holds are then cleared completely as well, must play the same to the bit
// through the settling and past its end: every type, full band and multiband, with limiter 2,
// at both rates, loud stretches and a NaN before the settling.
#include "engine/LimiterChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

TEST (SettleClears, ASettlingPlaysAsOneThatClearsEverything)
{
    for (const auto rate : { 48000.0, 192000.0 })
        for (const int type : { 0, 1, 2, 3 })
            for (const bool multiband : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "rate " << rate << " type " << type << " multiband " << multiband);
                LimiterEngine engineA, engineB;
                LimiterChain a { engineA }, b { engineB };
                EngineSettings settings;
                settings.typeLimiter1Slot1.store (type);
                settings.tone.store (multiband);
                settings.threshold.store (-6.0f);
                settings.enabledSimpleLimiter2Slot1.store (true);
                settings.typeLimiter2Slot1.store ((type + 2) % 4);
                a.prepare (rate, 512, 2, settings);
                b.prepare (rate, 512, 2, settings);

                std::mt19937 rng (41);
                std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
                const auto blocks = (int) (rate * 2.0 / 512.0);
                for (int block = 0; block < 40 + blocks; ++block)
                {
                    if (block == 40)
                    {
                        a.settleAfterStateChange();
                        b.settleAfterStateChange();
                        engineB.slidingMaxPool.clearAll();
                        engineB.resetAllPeakHolds();
                    }
                    const auto n = block % 5 == 0 ? 512 : 1 + (int) (rng() % 300);
                    const auto level = block < 40 ? (block % 4 == 0 ? 3.0f : 0.8f) : (block % 9 == 0 ? 1.6f : 0.5f);
                    juce::AudioBuffer<float> bufferA (2, n), copyA (2, n);
                    for (int i = 0; i < n; ++i)
                        for (int c = 0; c < 2; ++c)
                            bufferA.setSample (c, i, uniform (rng) * level);
                    if (block == 30)
                        bufferA.setSample (1, n / 2, std::numeric_limits<float>::quiet_NaN());
                    copyA.makeCopyOf (bufferA, true);
                    juce::AudioBuffer<float> bufferB, copyB;
                    bufferB.makeCopyOf (bufferA, true);
                    copyB.makeCopyOf (bufferA, true);
                    a.process (bufferA, copyA, settings, 0.0f);
                    b.process (bufferB, copyB, settings, 0.0f);
                    if (block >= 40)
                        for (int c = 0; c < 2; ++c)
                            ASSERT_EQ (std::memcmp (bufferA.getReadPointer (c), bufferB.getReadPointer (c), sizeof (float) * (size_t) n), 0)
                                << "block " << block << " channel " << c;
                }
            }
}
