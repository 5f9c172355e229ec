/*
 * Feeds the same stereo sample pairs to a correlation meter and a balance meter and checks the
 * values they aim for, the values they show and the pixels they draw. A pushed pair changes only a
 * meter's target; the shown value moves when tickAt is called, by smoothTowards, over the time
 * since the last tick. The tests pass their own clock to tickAt in milliseconds, so no result
 * depends on real time. A tick needs at least one new pair since the previous one to move
 * anything, which is why the longer tests push before each tick.
 */
#include "ui/displays/stereo/PolarityLineDisplay.h"
#include "ui/displays/stereo/SmoothTowards.h"
#include "ui/displays/stereo/StereoBalanceDisplay.h"
#include "ui/displays/stereo/StereoColours.h"

#include "StereoDisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace StereoDisplayTests;
using SharedMetering::PolarityLineDisplay;
using SharedMetering::StereoBalanceDisplay;

namespace
{
constexpr double pi = 3.14159265358979323846;

// One sine scaled by a gain per channel, with the targets both meters must reach. Correlation runs
// from -1 (opposite) to 1 (equal), balance from -1 (left) to 1 (right).
struct Signal
{
    const char* name;
    float leftGain, rightGain;
    float correlation, balance;
};

// Calls pair once per index and gives both meters the same two floats, so their results can be
// compared. The index restarts at 0 on each call: a wave that must run on across calls needs its
// own offset.
template <typename Fn>
void feed (PolarityLineDisplay& p, StereoBalanceDisplay& b, int n, Fn&& pair)
{
    for (int i = 0; i < n; ++i)
    {
        const auto [l, r] = pair (i);
        p.pushSample (l, r);
        b.pushSample (l, r);
    }
}
} // namespace

TEST (StereoMeters, TargetsOfTheClassicSignals)
{
    // With one channel silent its energy is 0, so the correlation has nothing to divide by and
    // must read 0. Silence must read 0 on both meters for the same reason.
    const Signal signals[] = {
        { "identical", 0.5f, 0.5f, 1.0f, 0.0f },
        { "inverted", 0.5f, -0.5f, -1.0f, 0.0f },
        { "left only", 0.5f, 0.0f, 0.0f, -1.0f },
        { "right only", 0.0f, 0.5f, 0.0f, 1.0f },
        { "silence", 0.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& s : signals)
    {
        // New meters for each signal, since pairs left in a window would mix into the next target.
        PolarityLineDisplay polarity;
        StereoBalanceDisplay balance;
        // Part of a window only: the empty slots add nothing.
        feed (polarity, balance, 100, [&] (int i)
            {
            // One cycle lasts 44.1 samples, so the 100 pairs hold a little over two cycles.
            const auto x = (float) std::sin (2.0 * pi * i / 44.1);
            return std::pair { s.leftGain * x, s.rightGain * x }; });
        EXPECT_NEAR (polarity.getTargetCorrelation(), s.correlation, 1.0e-5f) << s.name;
        EXPECT_NEAR (balance.getTargetBalance(), s.balance, 1.0e-5f) << s.name;
    }
}

TEST (StereoMeters, NonFiniteSamplesCountAsZeroAndDoNotPoisonTheSums)
{
    PolarityLineDisplay polarity;
    StereoBalanceDisplay balance;
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    feed (polarity, balance, 600, [&] (int i)
        {
        // Index 0 lands here, so the very first pair is already non-finite. Between them the two
        // branches put each kind of bad value in either channel.
        if (i % 7 == 0)
            return std::pair { nan, inf };
        if (i % 11 == 0)
            return std::pair { -inf, nan };
        const auto x = (float) std::sin (i * 0.1);
        return std::pair { x, x }; });
    // The remaining pairs have equal channels, so the correlation is 1 only if the bad pairs added
    // nothing to any sum.
    EXPECT_FLOAT_EQ (polarity.getTargetCorrelation(), 1.0f);
    EXPECT_NEAR (balance.getTargetBalance(), 0.0f, 1.0e-6f);

    // A non-finite channel alone: the other one still counts.
    feed (polarity, balance, 600, [&] (int)
        { return std::pair { nan, 0.5f }; });
    // This also needs the 600 new pairs to have pushed out the earlier ones, whose left channel
    // would pull the balance below 1.
    EXPECT_FLOAT_EQ (balance.getTargetBalance(), 1.0f);
    EXPECT_FLOAT_EQ (polarity.getTargetCorrelation(), 0.0f);
}

// The arguments are the shown value, its target, the elapsed milliseconds, the fast and slow time
// constants and the step that counts as full scale. The step's share of full scale, at most 1,
// picks a tau between slow and fast, and the value moves by 1 - exp(-elapsed / tau) of the step.
TEST (StereoMeters, SmoothTowardsStepsAndSnaps)
{
    // A full-scale step moves with the fast constant: 1 - exp(-16/28).
    EXPECT_NEAR (smoothTowards (0.0f, 1.0f, 16.0, 28.0f, 260.0f, 0.5f), 0.435f, 5.0e-4f);
    // A step of 0.05 is a tenth of full scale: tau = 260 + (28 - 260) * 0.1 = 236.8 ms.
    EXPECT_NEAR (smoothTowards (0.0f, 0.05f, 16.0, 28.0f, 260.0f, 0.5f), 0.05 * (1.0 - std::exp (-16.0 / 236.8)), 1.0e-6);
    // Below 1e-4 it snaps, both ways.
    EXPECT_EQ (smoothTowards (0.3f, 0.30009f, 16.0, 18.0f, 210.0f, 0.35f), 0.30009f);
    // The step is 0.00005, so even a single millisecond lands on the target.
    EXPECT_EQ (smoothTowards (-0.2f, -0.20005f, 1.0, 18.0f, 210.0f, 0.35f), -0.20005f);
    // A degenerate full scale and time constants stay finite.
    EXPECT_TRUE (std::isfinite (smoothTowards (0.0f, 1.0f, 16.0, 0.0f, 0.0f, 0.0f)));
}

TEST (StereoMeters, TickIntervalsFirstSixteenThenClampedToOneHundred)
{
    PolarityLineDisplay polarity;
    // The balance meter is a throwaway that feed requires; the temporary lives until the call
    // returns.
    feed (polarity, *std::make_unique<StereoBalanceDisplay>(), 64, [] (int i)
        {
        const auto x = (float) std::sin (i * 0.2);
        return std::pair { x, x }; });

    polarity.tickAt (5000.0); // first tick: 16 ms
    // From 0 to a target of 1 is more than the full scale of 0.5, so the fast 28 ms applies: 1 -
    // exp(-16 / 28) is about 0.435.
    const auto first = (float) (1.0 - std::exp (-16.0 / 28.0));
    EXPECT_NEAR (polarity.getDisplayedCorrelation(), first, 1.0e-5f);

    // No pair since: nothing moves, however late.
    polarity.tickAt (5100.0);
    EXPECT_NEAR (polarity.getDisplayedCorrelation(), first, 1.0e-5f);

    // After two seconds the interval is clamped to 100 ms (it counts from the last real tick).
    polarity.pushSample (0.5f, 0.5f);
    polarity.tickAt (7016.0);
    // The step left is about 0.565, again above 0.5, so w is 1 and tau 28. 100 ms then covers
    // about 97 percent of it and the meter shows about 0.984.
    const auto diff = 1.0f - first;
    const auto w = juce::jmin (1.0f, diff / 0.5f);
    const auto tau = 260.0f + (28.0f - 260.0f) * w;
    EXPECT_NEAR (polarity.getDisplayedCorrelation(), first + (1.0f - std::exp (-100.0f / tau)) * diff, 1.0e-5f);
}

TEST (StereoMeters, BalanceTicksTowardItsTargetWithItsOwnConstants)
{
    StereoBalanceDisplay balance;
    for (int i = 0; i < 300; ++i)
        balance.pushSample (0.0f, 0.5f * (float) std::sin (i * 0.3));
    // The left channel is silent, so the target is 1. The first tick counts as 16 ms against a
    // fast constant of 18 ms and shows about 0.589.
    balance.tickAt (100.0);
    EXPECT_NEAR (balance.getDisplayedBalance(), 1.0f - std::exp (-16.0f / 18.0f), 1.0e-5f);
    for (int t = 1; t < 400; ++t)
    {
        balance.pushSample (0.0f, 0.5f);
        balance.tickAt (100.0 + 16.0 * t);
    }
    // Exact equality holds because the last small step snaps; an exponential approach alone would
    // only come near 1.
    EXPECT_EQ (balance.getDisplayedBalance(), 1.0f);
    EXPECT_TRUE (balance.showsDot());
}

// Guards against the running sums drifting: loud noise then silence read a balance of +-1 and a
// correlation near +-1 instead of 0.
TEST (StereoMeters, SilenceAfterSixtySecondsOfNoiseReadsExactlyZero)
{
    PolarityLineDisplay polarity;
    StereoBalanceDisplay balance;
    // A fixed seed makes each run use the same noise.
    juce::Random random (4242);
    // 60 s at 48 kHz of full-scale noise, unequal and partly correlated channels.
    feed (polarity, balance, 48000 * 60, [&] (int)
        {
        const auto a = random.nextFloat() * 2.0f - 1.0f, b = random.nextFloat() * 2.0f - 1.0f;
        // The weights add up to 1, so the right channel also stays within full scale.
        return std::pair { a, 0.6f * a + 0.4f * b }; });
    feed (polarity, balance, 1000, [] (int)
        { return std::pair { 0.0f, 0.0f }; });

    // Compared exactly on purpose: both readings are ratios, so even a tiny rest left in the sums
    // could divide into a large value.
    EXPECT_EQ (polarity.getTargetCorrelation(), 0.0f);
    EXPECT_EQ (balance.getTargetBalance(), 0.0f);

    double now = 1000.0;
    for (int t = 0; t < 200; ++t)
    {
        polarity.pushSample (0.0f, 0.0f);
        balance.pushSample (0.0f, 0.0f);
        polarity.tickAt (now);
        balance.tickAt (now);
        now += 16.0;
    }
    // No tick ran during the noise, so the shown values start from 0 and silence must leave them
    // there.
    EXPECT_EQ (polarity.getDisplayedCorrelation(), 0.0f);
    EXPECT_EQ (balance.getDisplayedBalance(), 0.0f);
    EXPECT_FALSE (balance.showsDot());
}

TEST (StereoMeters, DotsSitOnTheTicksAndEndsTheyStandFor)
{
    struct Case
    {
        const char* name;
        float left, right;
    };
    const Case cases[] = { { "mono", 0.5f, 0.5f }, { "inverted", 0.5f, -0.5f }, { "left", 0.5f, 0.0f }, { "right", 0.0f, 0.5f } };
    for (const auto& c : cases)
    {
        PolarityLineDisplay polarity;
        StereoBalanceDisplay balance;
        double now = 10.0;
        // 120 ticks of 16 ms are almost two seconds, enough for the shown values to settle before
        // the pictures are taken.
        for (int t = 0; t < 120; ++t)
        {
            feed (polarity, balance, 32, [&] (int i)
                {
                // The offset t * 32 keeps the sine continuous from one tick's block to the next.
                const auto x = (float) std::sin (2.0 * pi * (t * 32 + i) / 44.1);
                return std::pair { c.left * x, c.right * x }; });
            polarity.tickAt (now);
            balance.tickAt (now);
            now += 16.0;
        }

        const auto pImage = snapshotOnBlack (polarity);
        const auto bImage = snapshotOnBlack (balance);
        savePng (pImage, juce::String ("meters-polarity-") + c.name);
        savePng (bImage, juce::String ("meters-balance-") + c.name);

        const juce::Colour marker = StereoColours::polarityMarker;
        // 40 x 200: top tick at y 2, centre 100, bottom 198.
        const int expectedY = c.left * c.right > 0 ? 2 : c.left * c.right < 0 ? 198 : 100;
        EXPECT_TRUE (closeRgb (pImage.getPixelAt (5, juce::jlimit (1, 198, expectedY)), marker, 40)) << c.name;
        EXPECT_GT (countNear (pImage, { 0, expectedY - 4, 10, 9 }, marker), 12) << c.name;
        // Equal counts in the whole strip and in the 11 rows around the expected place mean that
        // no marker is drawn elsewhere.
        EXPECT_EQ (countNear (pImage, { 0, 0, 10, 200 }, marker), countNear (pImage, { 0, expectedY - 5, 10, 11 }, marker)) << c.name;

        // 200 x 30: line from 10 to 190.
        const juce::Colour bMarker = StereoColours::balanceMarker;
        // Equal energy in both channels is a balance of 0, for which no dot is shown.
        if (c.left != 0.0f && c.right != 0.0f)
        {
            EXPECT_FALSE (balance.showsDot()) << c.name;
            EXPECT_EQ (countNear (bImage, bImage.getBounds(), bMarker), 0) << c.name;
        }
        else
        {
            const int x = c.left != 0.0f ? 10 : 190;
            EXPECT_TRUE (balance.showsDot()) << c.name;
            EXPECT_TRUE (closeRgb (bImage.getPixelAt (x, 15), bMarker, 40)) << c.name;
        }
    }
}

// Guards against a huge (finite) sample squaring to infinity: the sums turned NaN and the shown
// value stayed NaN for good.
TEST (StereoMeters, HugeSamplesLeaveTheMetersFinite)
{
    PolarityLineDisplay polarity;
    StereoBalanceDisplay balance;
    // Both values are finite floats, but the square of 1e30 is 1e60, far past the largest float of
    // about 3.4e38.
    feed (polarity, balance, 10, [] (int)
        { return std::pair { 1.0e30f, -3.0e38f }; });
    polarity.tickAt (100.0);
    balance.tickAt (100.0);
    EXPECT_TRUE (std::isfinite (polarity.getDisplayedCorrelation()));
    EXPECT_TRUE (std::isfinite (balance.getDisplayedBalance()));
    // The channels have opposite signs in every pair, so the target must still be -1 and not
    // merely finite.
    EXPECT_NEAR (polarity.getTargetCorrelation(), -1.0f, 1.0e-5f);

    double now = 100.0;
    for (int t = 0; t < 200; ++t)
    {
        feed (polarity, balance, 64, [t] (int i)
            {
            const auto x = (float) std::sin ((t * 64 + i) * 0.1);
            return std::pair { x, x }; });
        now += 16.0;
        polarity.tickAt (now);
        balance.tickAt (now);
    }
    // The 12800 ordinary pairs must push the huge ones out of the window, and the shown value must
    // travel from the negative side all the way to 1.
    EXPECT_EQ (polarity.getDisplayedCorrelation(), 1.0f);
    EXPECT_EQ (balance.getDisplayedBalance(), 0.0f);
}
