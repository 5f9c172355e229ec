/*
 * Checks which rule forces window peak detection, given as a reason number from 0 (none) to 4
 * (settling). Reasons 1 to 3 follow from the sample rate and the limiter types, while a settling
 * overrides them until enough audio has been passed to advance, after which the rule's reason
 * returns.
 */
#include "engine/PeakDetectionForcing.h"

#include <gtest/gtest.h>

namespace
{
struct Types
{
    int limiter1, limiter2;
    bool limiter2On;
};

void apply (EngineSettings& s, Types t)
{
    s.typeLimiter1Slot1.store (t.limiter1);
    s.typeLimiter2Slot1.store (t.limiter2);
    s.enabledSimpleLimiter2Slot1.store (t.limiter2On);
}
} // namespace

TEST (PeakDetectionForcing, ReasonFollowsRateAndActiveTypes)
{
    // One row gives the sample rate, the limiter types and the reason expected for them.
    struct Case
    {
        double rate;
        Types types;
        int reason;
    };
    // Neighbouring rows bracket the limits: type 2 gives 0 at 48000 Hz but 2 at 48001 Hz. Limiter
    // 2 counts only while switched on, as types 0/2 at 96000 Hz show.
    const Case cases[] = {
        { 192000.0, { 3, 1, false }, 1 },
        { 88200.0, { 0, 3, false }, 0 }, // ENHANCED limiter 2 switched off
        { 88200.0, { 3, 1, false }, 0 }, // ENHANCED alone between 48 and 96 kHz
        { 96000.0, { 0, 3, true }, 1 },
        { 200000.0, { 0, 1, false }, 3 },
        { 196000.0, { 0, 1, false }, 0 },
        { 48000.0, { 2, 1, false }, 0 },
        { 48001.0, { 2, 1, false }, 2 },
        { 96000.0, { 2, 1, false }, 2 },
        { 96000.0, { 0, 2, true }, 2 },
        { 96000.0, { 0, 2, false }, 0 },
        { 44100.0, { 7, -1, true }, 0 }, // out-of-range types count as YSRA PASS1
    };
    for (const auto& c : cases)
    {
        EngineSettings s;
        apply (s, c.types);
        EXPECT_EQ (PeakDetectionForcing::reasonFor (s, c.rate), c.reason)
            << c.rate << " Hz, types " << c.types.limiter1 << "/" << c.types.limiter2 << (c.types.limiter2On ? " on" : " off");
    }
}

TEST (PeakDetectionForcing, SettlingLastsOneAndAHalfSecondsOfAudio)
{
    EngineSettings s;
    PeakDetectionForcing f;
    f.startSettling();
    EXPECT_EQ (f.reason(), 4);
    EXPECT_EQ (f.statusText(), "WINDOW peak detection forced: limiter settling transition");

    // Empty blocks do not count.
    for (int i = 0; i < 10; ++i)
        f.advance (0, s, 44100.0);
    // startSettling is given no rate, so the length comes from the one passed to advance: 1.5 ×
    // 44100 = 66150.
    EXPECT_EQ (f.settlingLengthSamples(), 66150);

    int total = 0;
    while (f.reason() == 4 && total < 100000)
    {
        f.advance (512, s, 44100.0);
        total += 512;
    }
    // 129 blocks make 66048 samples, 102 short, so the 130th ends the settling at 66560.
    EXPECT_EQ (total, 130 * 512); // the first block that completes 66150 samples
    EXPECT_EQ (f.reason(), 0);
    EXPECT_TRUE (f.statusText().isEmpty());
}

TEST (PeakDetectionForcing, ASecondChangeRestartsTheCountAndTheReasonReturnsToTheRule)
{
    EngineSettings s;
    apply (s, { 2, 1, false });
    PeakDetectionForcing f;
    f.update (s, 96000.0, true);
    EXPECT_EQ (f.reason(), 2);

    f.startSettling();
    f.update (s, 96000.0, true); // a parameter change does not overwrite a running settling
    EXPECT_EQ (f.reason(), 4);

    int total = 0;
    // Passes 96000 of the 144000 samples a settling takes at this rate. Without a restart it would
    // end after 48000 more, not the 144000 expected below.
    for (; total < 96000; total += 1000)
        f.advance (1000, s, 96000.0);
    f.startSettling();
    int afterSecond = 0;
    while (f.reason() == 4 && afterSecond < 1000000)
    {
        f.advance (1000, s, 96000.0);
        afterSecond += 1000;
    }
    EXPECT_EQ (afterSecond, 144000);
    EXPECT_EQ (f.reason(), 2);
    EXPECT_EQ (PeakDetectionForcing::reasonText (2), "Standard sidechain above 48 kHz");
}
