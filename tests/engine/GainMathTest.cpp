/*
 * Pins GainMath's conversions to worked numbers: decibels to and from gain, one-pole coefficients,
 * milliseconds to samples and a drive scale factor. The tests share no state and can run in any
 * order. Edge inputs (the floor, zero, negatives, NaN) sit beside ordinary ones. The rise-time
 * coefficient is also checked by running a filter with it.
 */
#include "engine/GainMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (GainMath, DecibelConversionsHonourTheFloor)
{
    struct Case
    {
        float db;
        float gain;
    };
    const Case toGain[] = {
        { 0.0f, 1.0f },
        { -6.0f, 0.501187f },
        { 20.0f, 10.0f },
        { -99.99f, 1.00115e-5f },
        { -100.0f, 0.0f }, // at the floor: silence
        { -120.0f, 0.0f },
    };
    // The tolerance scales with the expected gain, because a fixed one could swamp the 1.00115e-5
    // row; the added 1e-12 covers an expected 0.
    for (const auto& c : toGain)
        EXPECT_NEAR (GainMath::dbToGain (c.db), c.gain, c.gain * 1e-5f + 1e-12f) << c.db;

    EXPECT_NEAR (GainMath::gainToDb (1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR (GainMath::gainToDb (0.5f), -6.0206f, 1e-4f);
    EXPECT_EQ (GainMath::gainToDb (0.0f), -100.0f);
    EXPECT_EQ (GainMath::gainToDb (-1.0f), -100.0f);
    EXPECT_EQ (GainMath::gainToDb (1e-9f), -100.0f); // -180 dB held at the floor
    EXPECT_EQ (GainMath::gainToDb (1e-9f, -200.0f), 20.0f * std::log10 (1e-9f));
}

TEST (GainMath, OnePoleCoefficientForms)
{
    // Time constant e^(-1/(t·fs)) and 10-90 % rise time e^(-ln 9/(t·fs)).
    EXPECT_NEAR (GainMath::timeConstantCoefficient (0.001, 48000.0), std::exp (-1.0 / 48.0), 1e-15);
    EXPECT_NEAR (GainMath::riseTimeCoefficient (0.001, 48000.0), std::exp (-std::log (9.0) / 48.0), 1e-15);

    for (const double t : { 0.0, -0.5 })
    {
        EXPECT_EQ (GainMath::timeConstantCoefficient (t, 48000.0), 0.0);
        EXPECT_EQ (GainMath::riseTimeCoefficient (t, 48000.0), 0.0);
    }

    // A rise-time pole really does rise from 10 % to 90 % in t.
    const auto a = GainMath::riseTimeCoefficient (0.01, 48000.0);
    // After sample n the step response is 1 - a^(n+1), so 10 % and 90 % lie ln 9 / -ln a = 480
    // samples apart. The tolerance of 2 absorbs both crossings landing on whole samples.
    double y = 0.0;
    int n10 = -1, n90 = -1;
    for (int n = 0; n < 4800 && n90 < 0; ++n)
    {
        y = (1.0 - a) + a * y;
        if (n10 < 0 && y >= 0.1)
            n10 = n;
        if (y >= 0.9)
            n90 = n;
    }
    EXPECT_NEAR (n90 - n10, 480, 2);
}

TEST (GainMath, MillisecondsBecomeAtLeastOneSample)
{
    EXPECT_EQ (GainMath::millisecondsToSamples (0.68f, 48000.0), 33);
    EXPECT_EQ (GainMath::millisecondsToSamples (1.2f, 44100.0), 53);
    EXPECT_EQ (GainMath::millisecondsToSamples (0.0f, 48000.0), 1);
    EXPECT_EQ (GainMath::millisecondsToSamples (-3.0f, 48000.0), 1);
    EXPECT_EQ (GainMath::millisecondsToSamples (std::nanf (""), 48000.0), 1);
    EXPECT_EQ (GainMath::millisecondsToSamples (15.0f, 192000.0), 2880);
}

TEST (GainMath, DriveReductionScaleFactorIsSteeperAboveZero)
{
    // From 1.0 at zero, +0.3 over 2 is 0.15 per unit above, and -0.7 over 5 is 0.14 per unit
    // below.
    EXPECT_FLOAT_EQ (GainMath::driveReductionScaleFactor (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (GainMath::driveReductionScaleFactor (2.0f), 1.3f);
    EXPECT_FLOAT_EQ (GainMath::driveReductionScaleFactor (-5.0f), 0.3f);
}
