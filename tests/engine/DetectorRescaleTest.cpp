// A drive change rescales what the full-band detectors hold, and skips a ring still marked
// cleared since its zeros scale to themselves. That is exact only while the mark is honest.
#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace AudioRun;

namespace
{
struct RescaledRing
{
    const char* name;
    const juce::AudioBuffer<float>* buffer;
};

bool holdsOnlyZeros (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (c, i) != 0.0f)
                return false;
    return true;
}
} // namespace

// Guards against a ring written behind the buffer's back (through a pointer taken before it
// was cleared): its mark would say cleared, and a drive change would leave its samples at the
// old drive. Through type switches, drive and lookahead changes, multiband and resets, every
// ring marked cleared must hold only zeros.
TEST (DetectorRescale, EveryRingMarkedClearedHoldsOnlyZeros)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "threshold", -6.0f);
    p->prepareToPlay (48000.0, 256);
    auto& engine = p->getEngine();
    const RescaledRing rings[] = { { "YSRA PASS1", &engine.ysraPass1Ring1.buffer }, { "STANDARD", &engine.standardRing1.buffer },
        { "ENHANCED", &engine.enhancedRing1.buffer }, { "ENHANCED hold", &engine.enhancedFullBand1.holdMax } };

    const auto in = noise (256, 0.9f, 17);
    int markedCleared = 0, written = 0;
    for (int b = 0; b < 160; ++b)
    {
        if (b % 8 == 0)
            setPlain (*p, "drive", (float) ((b / 8) % 4) * 2.0f);
        if (b % 40 == 0)
            setPlain (*p, "typeLimiter1Slot1", (float) ((b / 40) % 4));
        if (b == 70)
            setPlain (*p, "standardLookaheadL1S1", 3.0f);
        if (b == 100)
            setPlain (*p, "tone", 1.0f);
        if (b == 110)
            setPlain (*p, "tone", 0.0f);
        if (b == 130)
            p->reset();
        run (*p, in, 256);

        for (const auto& r : rings)
        {
            if (r.buffer->hasBeenCleared())
            {
                ++markedCleared;
                ASSERT_TRUE (holdsOnlyZeros (*r.buffer)) << r.name << " after block " << b;
            }
            else
                ++written;
        }
    }
    EXPECT_GT (markedCleared, 0) << "some ring was skipped";
    EXPECT_GT (written, 0) << "some ring was in use";
}

// Guards the skip against reaching a ring in use: after a drive step the samples the in-use
// detector ring still holds from before it are rescaled to the new drive, while the rings of
// the other types, still cleared, stay as they were.
TEST (DetectorRescale, ADriveStepRescalesTheRingInUseAndLeavesClearedOnes)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "threshold", -6.0f);
    p->prepareToPlay (48000.0, 256);
    const auto in = noise (256, 0.5f, 23);
    for (int b = 0; b < 40; ++b)
        run (*p, in, 256);

    auto& ring = p->getEngine().ysraPass1Ring1;
    const auto length = ring.buffer.getNumSamples();
    ASSERT_GT (length, 512);
    ASSERT_FALSE (ring.buffer.hasBeenCleared());
    const auto start = ring.writePos[0];
    std::vector<float> before (ring.buffer.getReadPointer (0), ring.buffer.getReadPointer (0) + length);

    setPlain (*p, "drive", 6.0f);
    const int blocks = 4, frames = 32;
    const auto shortBlock = noise (frames, 0.5f, 29);
    for (int b = 0; b < blocks; ++b)
        run (*p, shortBlock, frames);

    const auto factor = std::pow (10.0, -6.0 / 20.0);
    int compared = 0;
    for (int i = 0; i < length; ++i)
    {
        const auto age = (i - start + length) % length;
        if (age < blocks * frames || before[(size_t) i] == 0.0f)
            continue; // written since, or nothing to scale
        ASSERT_NEAR (ring.buffer.getSample (0, i) / before[(size_t) i], factor, 1.0e-4) << i;
        ++compared;
    }
    EXPECT_GT (compared, length / 2);
    EXPECT_TRUE (p->getEngine().standardRing1.buffer.hasBeenCleared());
    EXPECT_TRUE (holdsOnlyZeros (p->getEngine().standardRing1.buffer));
}
