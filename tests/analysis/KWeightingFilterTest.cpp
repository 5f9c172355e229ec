/*
 * Checks a stereo filter of two biquad stages, a shelf and then a high-pass, against known
 * coefficients, expected magnitudes and plain biquads run one after the other. Most tests send the
 * same noise through several entry points, which filter a block, or filter and sum squares in one
 * pass for one, two or four filters, and demand results equal to the last bit. Filters keep their
 * states between calls, so a signal is cut into calls of many lengths while an offset walks
 * through it, and twin filters must receive the same calls in the same order. The later tests also
 * switch vector width and flush bits, settings that live outside the filter objects.
 */
#include "analysis/KWeightingFilter.h"
#include "analysis/LoudnessTestSignals.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__SSE2__)
    #include <xmmintrin.h>
#endif

namespace
{
// Evaluates both biquads on the unit circle and gives their joint gain in dB. Coefficients are
// laid out as b0, b1, b2, a0, a1, a2; index 3 is left out of the formula because it must be 1, so
// a set that is not normalised would give a wrong gain.
double magnitudeDb (const KWeightingFilter::Coefficients& s, const KWeightingFilter::Coefficients& h, double f,
    double fs)
{
    // Here z is a delay of one sample, hence the negative angle: 12000 Hz at a rate of 48000 gives
    // -pi/2, so z is -i.
    const auto z = std::polar (1.0, -2.0 * loudness_test::pi * f / fs);
    auto stage = [z] (const KWeightingFilter::Coefficients& c)
    {
        return std::abs ((c[0] + c[1] * z + c[2] * z * z) / (1.0 + c[4] * z + c[5] * z * z));
    };
    // Stages in series multiply their gains, so one logarithm of the product equals the sum of
    // both stages in dB.
    return 20.0 * std::log10 (stage (s) * stage (h));
}

// The rate goes in before setUp, so the coefficients can be read from the result before any
// samples have passed. The filter is returned with nothing filtered yet, which makes two results
// for the same rate usable as twins.
KWeightingFilter designedAt (double fs)
{
    KWeightingFilter f;
    f.setDesignRate (fs);
    f.setUp();
    return f;
}
} // namespace

// Compares with no tolerance: at 48 kHz even a rounding difference in the last bit of one
// coefficient fails.
TEST (KWeightingFilter, At48kTheCoefficientsAreTheReferenceExactly)
{
    const auto f = designedAt (48000.0);
    EXPECT_EQ (f.getShelf(), KWeightingFilter::shelfAt48k);
    EXPECT_EQ (f.getHighPass(), KWeightingFilter::highPassAt48k);
}

TEST (KWeightingFilter, At44100TheCoefficientsMatchTheirPublishedValues)
{
    const auto f = designedAt (44100.0);
    // Both sets are in the order b0, b1, b2, a0, a1, a2, with a0 normalised to 1.
    const KWeightingFilter::Coefficients shelf { 1.53084123005035, -2.65097999515473, 1.16907907992159,
        1.0, -1.66365511325602, 0.71259542807323 };
    const KWeightingFilter::Coefficients highPass { 0.99956006454251, -1.99912012908503, 0.99956006454251,
        1.0, -1.98916967362980, 0.98919903578704 };
    for (size_t i = 0; i < 6; ++i)
    {
        // The expected values are written to 14 decimals, so their own rounding may be off by up
        // to 5e-15; the tolerance of 1e-14 leaves room for that and little more.
        EXPECT_NEAR (f.getShelf()[i], shelf[i], 1.0e-14) << "shelf " << i;
        EXPECT_NEAR (f.getHighPass()[i], highPass[i], 1.0e-14) << "high-pass " << i;
    }
}

// Guards against a design that only holds at the rates of a fixed table: the curve must be the
// same at any rate, 22.05, 32 and 64 kHz included.
TEST (KWeightingFilter, MagnitudeIsTheSameCurveAtEveryRate)
{
    // A point of the curve with its own tolerance, since the permitted deviation is not the same
    // everywhere: 0.70 dB at 1 kHz may read from 0.67 to 0.73.
    struct Point
    {
        double hz, db, tolerance;
    };
    const Point points[] { { 20.0, -13.3, 0.05 }, { 100.0, -1.13, 0.01 }, { 1000.0, 0.70, 0.03 }, { 10000.0, 4.04, 0.01 } };

    for (const double fs : { 22050.0, 32000.0, 44100.0, 48000.0, 64000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 })
    {
        const auto f = designedAt (fs);
        for (const auto& p : points)
        {
            // Skips points too close to or above half the sample rate, where a digital filter has
            // no such frequency to measure. The lowest rate still keeps them all: 22050 / 2.1 is
            // 10500, above the 10 kHz point.
            if (p.hz > fs / 2.1)
                continue;
            EXPECT_NEAR (magnitudeDb (f.getShelf(), f.getHighPass(), p.hz, fs), p.db, p.tolerance)
                << p.hz << " Hz at " << fs << " Hz";
        }
    }
}

TEST (KWeightingFilter, MatchesPlainFilteringOfEachChannelInTurn)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
    {
        loudness_test::Noise noise;
        const int n = 700;
        // Blocks are channel-major: n frames of the first channel, then n of the second, so frame
        // i of channel ch is at ch * n + i.
        std::vector<double> block (2 * (size_t) n);
        for (auto& v : block)
            v = noise.next();

        // There is no setUp here: process has to do it, and the coefficients for the reference are
        // therefore read only after that call.
        KWeightingFilter f;
        f.setDesignRate (fs);
        std::vector<double> out (block.size());
        int size[2] {};
        // The last argument receives the output's dimensions, frames first and channels second.
        f.process (block.data(), n, out.data(), size);
        EXPECT_EQ (size[0], n);
        EXPECT_EQ (size[1], 2);

        for (int ch = 0; ch < 2; ++ch)
        {
            const std::vector<double> x (block.begin() + ch * n, block.begin() + (ch + 1) * n);
            // The shelf runs over the whole channel before the high-pass starts. The comparison
            // below is exact, so the order of the stages matters: swapping them would round
            // differently.
            const auto expected = loudness_test::referenceBiquad (loudness_test::referenceBiquad (x, f.getShelf().data()),
                f.getHighPass().data());
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (out[(size_t) (ch * n + i)], expected[(size_t) i]) << "channel " << ch << " frame " << i;
        }
    }
}

// Guards the one-pass measuring form against drifting from plain filtering and summing: any
// difference in a bit changes every loudness figure downstream.
TEST (KWeightingFilter, FilteringAndSummingSquaresInOnePassMatchesThePlainFilterBitForBit)
{
    for (const double fs : { 44100.0, 48000.0 })
    {
        loudness_test::Noise noise;
        const int n = 1001;
        std::vector<float> left ((size_t) n), right ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = (float) noise.next();
            // The right channel is four times quieter, so its squares are about sixteen times
            // smaller and exchanged sums cannot go unnoticed.
            right[(size_t) i] = (float) (0.25 * noise.next());
        }
        // The four special samples at frames 3 to 6 fall in the call of 7 frames, which covers
        // frames 3 to 9 after the calls of 0, 1 and 2.
        left[3] = std::numeric_limits<float>::quiet_NaN();
        right[4] = -std::numeric_limits<float>::infinity();
        left[5] = -0.0f;
        right[6] = std::numeric_limits<float>::denorm_min();

        // The reference: non-finite samples as 0, both stages in turn, then y * y / divisor
        // summed frame by frame.
        std::vector<double> x[2];
        for (int i = 0; i < n; ++i)
        {
            // The replacement comes before filtering: a NaN that entered the feedback would stay
            // in the states and spoil every later output.
            x[0].push_back (std::isfinite (left[(size_t) i]) ? (double) left[(size_t) i] : 0.0);
            x[1].push_back (std::isfinite (right[(size_t) i]) ? (double) right[(size_t) i] : 0.0);
        }
        KWeightingFilter f;
        f.setDesignRate (fs);
        // Needed here because the reference reads the coefficients before the first filtering
        // call.
        f.setUp();
        std::vector<double> y[2];
        for (int ch = 0; ch < 2; ++ch)
            y[ch] = loudness_test::referenceBiquad (loudness_test::referenceBiquad (x[ch], f.getShelf().data()), f.getHighPass().data());

        // Not a power of two, so each division rounds. Dividing every square and dividing the
        // total once can therefore end in different bits, and the expected sum divides per frame.
        const double divisor = 19199.999999999996;
        // Calls of 0, 1, odd and even lengths: the state carries across them.
        int done = 0;
        // The lengths must add up to n: 0 + 1 + 2 + 7 + 64 + 300 + 627 is 1001. Change one and the
        // final check on done fails.
        for (const int length : { 0, 1, 2, 7, 64, 300, 627 })
        {
            double sums[2] {};
            f.filterAndSumSquares (left.data() + done, right.data() + done, length, divisor, sums[0], sums[1]);
            for (int ch = 0; ch < 2; ++ch)
            {
                double expected = 0.0;
                // The reference was filtered once over the whole signal, so a call that lost or
                // reset the states would differ from its first frames on.
                for (int i = done; i < done + length; ++i)
                    expected += y[ch][(size_t) i] * y[ch][(size_t) i] / divisor;
                ASSERT_EQ (sums[ch], expected) << fs << " Hz, channel " << ch << ", frames from " << done << ", " << length;
            }
            done += length;
        }
        ASSERT_EQ (done, n);
    }
}

// Guards the two-filter pass against any lane drifting from filtering each filter alone:
// filters of different rates and states, their own divisors, calls of every length and
// non-finite samples, and the states carried on into later single calls.
TEST (KWeightingFilter, TwoFiltersInOnePassSumAsEachAloneBitForBit)
{
    loudness_test::Noise noise;
    const int n = 1500;
    std::vector<float> ch[4];
    for (auto& c : ch)
        for (int i = 0; i < n; ++i)
            c.push_back ((float) noise.next());
    // Frame 3 falls in the call of 3 frames (frames 3 to 5), and frames 9 to 11 in the call of 7
    // (frames 6 to 12). Each channel gets a different special value, so a lane that treated its
    // neighbour's sample would show.
    ch[1][3] = std::numeric_limits<float>::quiet_NaN();
    ch[2][9] = std::numeric_limits<float>::infinity();
    ch[3][10] = std::numeric_limits<float>::denorm_min();
    ch[0][11] = -0.0f;

    // Each filter has a twin that is given the same samples through single calls; any difference
    // between the two then comes from the paired pass.
    auto pairA = designedAt (48000.0), pairB = designedAt (44100.0);
    auto aloneA = designedAt (48000.0), aloneB = designedAt (44100.0);
    // Different states to start from.
    for (auto* f : { &pairA, &aloneA })
    {
        double s0 = 0.0, s1 = 0.0;
        f->filterAndSumSquares (ch[3].data(), ch[2].data(), 37, 1.0, s0, s1);
    }

    const double divisorA = 19199.999999999996, divisorB = 17639.999999999996;
    int done = 0;
    // Adds up to n, 1500. Calls start at frames 0, 0, 1, 3, 6, 13, 77, 377 and 888, so even and
    // odd offsets both occur.
    for (const int length : { 0, 1, 2, 3, 7, 64, 300, 511, 612 })
    {
        std::array<double, 4> sums {};
        // The sums come back as first filter left, right, then second filter left, right, which is
        // the order in which the single calls fill expected.
        KWeightingFilter::filterAndSumSquaresPair (pairA, ch[0].data() + done, ch[1].data() + done, divisorA, pairB,
            ch[2].data() + done, ch[3].data() + done, divisorB, length, sums);
        double expected[4] {};
        aloneA.filterAndSumSquares (ch[0].data() + done, ch[1].data() + done, length, divisorA, expected[0], expected[1]);
        aloneB.filterAndSumSquares (ch[2].data() + done, ch[3].data() + done, length, divisorB, expected[2], expected[3]);
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ (sums[(size_t) c], expected[c]) << "channel " << c << ", frames from " << done << ", " << length;
        done += length;
    }
    ASSERT_EQ (done, n);

    double after[2][2] {};
    // Sums of equal calls could match while the states left behind differ, so both twins go on
    // with single calls on new input.
    pairB.filterAndSumSquares (ch[0].data(), ch[1].data(), 200, divisorB, after[0][0], after[0][1]);
    aloneB.filterAndSumSquares (ch[0].data(), ch[1].data(), 200, divisorB, after[1][0], after[1][1]);
    EXPECT_EQ (after[0][0], after[1][0]);
    EXPECT_EQ (after[0][1], after[1][1]);
    // Rules out that the two equalities above hold merely because both sums are zero.
    EXPECT_GT (after[0][0], 0.0);

    // A filter never set up is set up first, as a single call does.
    KWeightingFilter fresh, freshAlone, other = designedAt (48000.0), otherAlone = designedAt (48000.0);
    std::array<double, 4> sums {};
    // One filter is fresh and the other already set up, so the paired call has to set up the first
    // without disturbing the second.
    KWeightingFilter::filterAndSumSquaresPair (fresh, ch[0].data(), ch[1].data(), divisorA, other, ch[2].data(),
        ch[3].data(), divisorA, 100, sums);
    double expected[4] {};
    freshAlone.filterAndSumSquares (ch[0].data(), ch[1].data(), 100, divisorA, expected[0], expected[1]);
    otherAlone.filterAndSumSquares (ch[2].data(), ch[3].data(), 100, divisorA, expected[2], expected[3]);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (sums[(size_t) c], expected[c]) << c;
    EXPECT_EQ (fresh.getStatus(), KWeightingFilter::Status::setUp);
}

TEST (KWeightingFilter, AnImpulseOnTheFirstChannelLeavesTheSecondSilent)
{
    KWeightingFilter f;
    std::vector<double> block (2 * 64, 0.0);
    // A single 1 at frame 0 of the first channel; entries 64 to 127 are the second channel, where
    // any non-zero output would be leakage between channels. Filtering is in place.
    block[0] = 1.0;
    f.process (block.data(), 64, block.data());
    EXPECT_NE (block[0], 0.0);
    for (int i = 64; i < 128; ++i)
        EXPECT_EQ (block[(size_t) i], 0.0);
}

TEST (KWeightingFilter, StatesJoinCallsWithoutASeam)
{
    loudness_test::Noise noise;
    std::vector<double> left (5000), right (5000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise.next();
        right[i] = noise.next();
    }

    // Two calls of 256 against one of 512 (channel-major blocks).
    {
        // Two separate objects, since each carries its own states: one sees 512 frames at once,
        // the other the same frames in two halves.
        KWeightingFilter whole, halves;
        std::vector<double> block512 (1024), out512 (1024);
        std::copy (left.begin(), left.begin() + 512, block512.begin());
        std::copy (right.begin(), right.begin() + 512, block512.begin() + 512);
        whole.process (block512.data(), 512, out512.data());

        for (int half = 0; half < 2; ++half)
        {
            std::vector<double> block256 (512);
            std::copy (left.begin() + half * 256, left.begin() + half * 256 + 256, block256.begin());
            std::copy (right.begin() + half * 256, right.begin() + half * 256 + 256, block256.begin() + 256);
            halves.process (block256.data(), 256, block256.data());
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_EQ (block256[(size_t) i], out512[(size_t) (half * 256 + i)]);
                // The right channel starts at 512 in the long block but at 256 in the short one:
                // for the second half, entry 256 of the short block matches entry 512 + 256 = 768
                // of the long one.
                ASSERT_EQ (block256[(size_t) (256 + i)], out512[(size_t) (512 + half * 256 + i)]);
            }
        }
    }

    // A call far longer than 512 frames, in place, equals 512-frame chunks.
    {
        KWeightingFilter longCall, pieces;
        std::vector<double> block (10000);
        std::copy (left.begin(), left.end(), block.begin());
        std::copy (right.begin(), right.end(), block.begin() + 5000);
        longCall.process (block.data(), 5000, block.data());

        std::vector<double> pl (left), pr (right);
        for (int done = 0; done < 5000; done += 512)
        {
            // Gives nine chunks of 512 frames and a last one of 392, as 5000 is not a multiple of
            // 512.
            const int m = std::min (512, 5000 - done);
            // Uses the entry point with separate channel pointers, so this also ties it to process
            // on channel-major blocks. Input and output are the same memory.
            pieces.processChannels (pl.data() + done, pr.data() + done, pl.data() + done, pr.data() + done, m);
        }
        for (int i = 0; i < 5000; ++i)
        {
            ASSERT_EQ (block[(size_t) i], pl[(size_t) i]);
            ASSERT_EQ (block[(size_t) (5000 + i)], pr[(size_t) i]);
        }
    }
}

TEST (KWeightingFilter, ReleaseSetsUpAfreshAndRedesignKeepsStates)
{
    KWeightingFilter f;
    f.setDesignRate (48000.0);
    // This first block leaves f with states from real input, so the release below has something to
    // clear.
    std::vector<double> block (2 * 32, 0.5);
    f.process (block.data(), 32, block.data());
    ASSERT_EQ (f.getStatus(), KWeightingFilter::Status::setUp);

    // After a release the next call starts from zero states: the same input gives the same output.
    std::vector<double> first (2 * 32, 0.5), second (2 * 32, 0.5);
    f.release();
    f.process (first.data(), 32, first.data());
    f.release();
    f.process (second.data(), 32, second.data());
    EXPECT_EQ (first, second);

    // A re-design for another rate keeps the states: the output does not restart.
    KWeightingFilter g;
    g.setDesignRate (48000.0);
    std::vector<double> a (2 * 32, 0.5);
    g.process (a.data(), 32, a.data());
    g.setDesignRate (44100.0);
    // The new rate is set first and redesign then brings the coefficients in line with it; the
    // last check compares them with those of a filter designed for 44100 from the start.
    g.redesign();
    std::vector<double> b (2 * 32, 0.5);
    g.process (b.data(), 32, b.data());
    EXPECT_NE (b[0], first[0]);
    EXPECT_EQ (g.getShelf()[0], designedAt (44100.0).getShelf()[0]);
}

// Guards both copies of the two-filter pass (the narrow one is what a processor without AVX2
// runs): each must sum, bit for bit, what each filter alone sums, over huge, subnormal and
// non-finite samples, other rates and calls of every length.
TEST (KWeightingFilter, TwoFiltersInOnePassSumAsEachAloneInBothVectorWidths)
{
    loudness_test::Noise noise;
    const int n = 1200;
    std::vector<float> ch[4];
    for (auto& c : ch)
        for (int i = 0; i < n; ++i)
            c.push_back ((float) noise.next());
    // Scaled by 1e-39, a sample below about 11.7 in magnitude becomes a subnormal float, as the
    // smallest normal one is about 1.18e-38. The 60 frames are dealt out in turn, 15 to each
    // channel.
    for (int i = 200; i < 260; ++i)
        ch[(size_t) (i % 4)][(size_t) i] *= 1.0e-39f;
    ch[0][5] = 1.0e30f;
    ch[1][6] = -std::numeric_limits<float>::infinity();
    ch[2][7] = std::numeric_limits<float>::quiet_NaN();
    // Close to the largest float (about 3.4e38) but finite, so it must be filtered and not
    // replaced by 0. Its square, 9e76, still fits a double easily.
    ch[3][8] = -3.0e38f;

    // Narrow, AVX2's registers alone, and AVX-512's (each where the processor has it).
    struct Widest
    {
        // The setting is static and outlives the filters; the destructor turns it back on even
        // when a failed ASSERT leaves the test early.
        explicit Widest (bool wanted) noexcept { KWeightingFilter::useAvx512 (wanted); }
        ~Widest() { KWeightingFilter::useAvx512 (true); }
    };
    for (int form = 0; form < 3; ++form)
        for (const double rateB : { 48000.0, 44100.0, 192000.0 })
        {
            const auto wide = form > 0;
            SCOPED_TRACE (std::string (form == 0 ? "narrow, " : (form == 1 ? "AVX2, " : "AVX-512, ")) + std::to_string (rateB));
            // The three forms come from two switches: both off for narrow, only the wide one on
            // for AVX2, both on for AVX-512.
            const WideVectors::Scope width (wide, { WideVectors::Pass::kWeighting });
            const Widest widest (form == 2);
            auto pairA = designedAt (48000.0), pairB = designedAt (rateB);
            auto aloneA = designedAt (48000.0), aloneB = designedAt (rateB);
            int done = 0;
            for (const int length : { 1, 2, 3, 0, 17, 64, 511, 4, 598 })
            {
                std::array<double, 4> sums {};
                // The divisors 19200 and 7.5 are far apart, so a lane that used the other filter's
                // divisor would be wrong by a factor of 2560.
                KWeightingFilter::filterAndSumSquaresPair (pairA, ch[0].data() + done, ch[1].data() + done, 19200.0,
                    pairB, ch[2].data() + done, ch[3].data() + done, 7.5, length, sums);
                double expected[4] {};
                aloneA.filterAndSumSquares (ch[0].data() + done, ch[1].data() + done, length, 19200.0, expected[0], expected[1]);
                aloneB.filterAndSumSquares (ch[2].data() + done, ch[3].data() + done, length, 7.5, expected[2], expected[3]);
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ (sums[(size_t) c], expected[c]) << "channel " << c << ", frames from " << done;
                done += length;
            }
            ASSERT_EQ (done, n);
        }
}

namespace
{
/** The floating-point control register's flush bits for a scope (x86 only). */
class KWeightingFlushBits
{
public:
    // Bits of the SSE control register: flushToZero turns subnormal results into zero,
    // denormalsAreZero makes subnormal operands count as zero.
    static constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040;

    // Pass only these two bits, in any combination, or 0 for neither.
    explicit KWeightingFlushBits (unsigned bits) noexcept
    {
#if defined(__x86_64__) || defined(__SSE2__)
        previous = _mm_getcsr();
        // Both bits are cleared before the wanted ones are set, so a mode does not depend on what
        // was on before; rounding and exception masks stay as they were.
        _mm_setcsr ((previous & ~(flushToZero | denormalsAreZero)) | bits);
#else
        (void) bits;
#endif
    }

    ~KWeightingFlushBits()
    {
#if defined(__x86_64__) || defined(__SSE2__)
        // Puts the whole saved register back, so objects must end in the reverse order of their
        // creation, as nested scopes do.
        _mm_setcsr (previous);
#endif
    }

    // A copy would write the saved register back a second time, at the end of its own life.
    KWeightingFlushBits (const KWeightingFlushBits&) = delete;
    KWeightingFlushBits& operator= (const KWeightingFlushBits&) = delete;

private:
    unsigned previous = 0;
};
} // namespace

// Guards every copy of the one- and two-filter passes against the plain per-sample biquads, bit
// for bit, with the flush bits in each state: noise with huge, subnormal and non-finite samples
// in short calls and in the middle of long ones, then a silence long enough for the outputs,
// their squares and finally the states to sink through the subnormal range, in calls of 1 to
// 128 frames and odd lengths.
// Filters at 48 kHz take the high-pass numerator's shortcut; the other rates do not.
TEST (KWeightingFilter, EveryCopyOfBothPassesMatchesThePlainBiquadsInEveryFlushMode)
{
    // Noise at the start and again in the middle of long calls.
    const int noisy = 300, later = 20000, n = 180000;
    std::vector<float> ch[4];
    loudness_test::Noise noise;
    for (auto& c : ch)
    {
        c.assign ((size_t) n, 0.0f);
        for (int i = 0; i < noisy; ++i)
        {
            c[(size_t) i] = (float) noise.next();
            // Fills every second frame from 20000 to 20598, so noise alternates with silence
            // there.
            c[(size_t) (later + 2 * i)] = (float) noise.next();
        }
    }
    const float specials[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        1.0e30f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(), 1.0e-39f, -0.0f,
        -std::numeric_limits<float>::signaling_NaN() };
    // Each twice, so that every form of a call (one frame at a time, four, eight) meets it.
    for (size_t k = 0; k < std::size (specials); ++k)
        for (size_t c = 0; c < 4; ++c)
        {
            // The channels are staggered by 2 frames here and by 3 in the next line, so a special
            // value meets ordinary samples in the other lanes. The last entries are at frames 241
            // and 279, inside the first noise, and the two rows never land on the same frame of a
            // channel.
            ch[c][5 + 23 * k + 2 * c] = specials[k];
            ch[c][40 + 23 * k + 3 * c] = specials[k];
            // Reaches from frame 20100 to 20425, which all lies in one call of 4097 frames (16407
            // to 20503).
            ch[c][later + 100 + 31 * k + 5 * c] = specials[k];
        }
    // From zero states, a negative subnormal sample leaves its sign in the states where the
    // denormals count as zero.
    for (auto& c : ch)
        c[0] = -std::numeric_limits<float>::denorm_min();

    std::vector<int> lengths;
    for (int length = 1, done = 0; done < n; done += lengths.back())
    {
        const int odd[] { 511, 512, 4097, 3, 1001 };
        // Lengths 1 to 128 cover the first 8256 frames. Then the list repeats, starting at 3
        // because 128 % 5 is 3, and the last call is cut to the 269 frames left, so the lengths
        // add up to exactly n.
        lengths.push_back (std::min (n - done, length <= 128 ? length : odd[lengths.size() % 5]));
        ++length;
    }

    // Rate of the first filter (channels 0 and 1) and of the second (channels 2 and 3).
    struct Rates
    {
        double a, b;
    };
    struct Form
    {
        const char* name;
        bool wide, widest;
    };
    const Form forms[] { { "narrow", false, false }, { "AVX2", true, false }, { "AVX-512", true, true } };
    const unsigned modes[] { 0u, KWeightingFlushBits::flushToZero, KWeightingFlushBits::denormalsAreZero,
        KWeightingFlushBits::flushToZero | KWeightingFlushBits::denormalsAreZero };
    const double divisors[] { 19199.999999999996, 17639.999999999996 };

    for (const auto mode : modes)
        for (const auto rates : { Rates { 48000.0, 48000.0 }, Rates { 48000.0, 44100.0 }, Rates { 192000.0, 192000.0 } })
        {
            // Declared before the reference is computed, so the plain biquads run under the same
            // flush bits as the passes; otherwise subnormal values would differ between them.
            const KWeightingFlushBits flush (mode);

            // The reference: non-finite samples as 0, each stage in turn over the whole signal,
            // then y * y / divisor summed frame by frame within each call.
            std::vector<double> y[4];
            for (size_t c = 0; c < 4; ++c)
            {
                std::vector<double> x;
                for (const auto s : ch[c])
                    x.push_back (std::isfinite (s) ? (double) s : 0.0);
                const auto f = designedAt (c < 2 ? rates.a : rates.b);
                y[c] = loudness_test::referenceBiquad (loudness_test::referenceBiquad (x, f.getShelf().data()),
                    f.getHighPass().data());
            }
            const auto expectedSum = [&] (size_t c, int from, int length)
            {
                double sum = 0.0;
                // Starts from zero for each call and adds in frame order, because floating-point
                // addition in another order can change the last bits.
                for (int i = from; i < from + length; ++i)
                    sum += y[c][(size_t) i] * y[c][(size_t) i] / divisors[c / 2];
                return sum;
            };

            for (const auto& form : forms)
            {
                SCOPED_TRACE (std::string (form.name) + ", flush bits " + std::to_string (mode) + ", "
                              + std::to_string (rates.a) + " and " + std::to_string (rates.b) + " Hz");
                const WideVectors::Scope width (form.wide, { WideVectors::Pass::kWeighting });
                KWeightingFilter::useAvx512 (form.widest);
                // Made anew for every form, so each one starts from zero states; single receives
                // the same channels as pairB.
                auto pairA = designedAt (rates.a), pairB = designedAt (rates.b), single = designedAt (rates.b);
                // The four-filter pass: the pairs' channels again, then swapped, with the other divisor.
                KWeightingFilter quad[4] { designedAt (rates.a), designedAt (rates.b), designedAt (rates.a),
                    designedAt (rates.b) };
                // Filter k reads these channels. Filters 2 and 3 have the rates of 0 and 1 but
                // with left and right exchanged, and quadDivisors gives them the other divisor.
                const size_t quadLeft[4] { 0, 2, 1, 3 }, quadRight[4] { 1, 3, 0, 2 };
                const double quadDivisors[4] { divisors[0], divisors[1], divisors[1], divisors[0] };

                // Silent frames show the states themselves, however small, and their signs.
                const auto nextFrames = [] (KWeightingFilter f)
                {
                    // The filter comes in by value, so probing its states with silence does not
                    // advance the one under test.
                    std::vector<double> left (8, 0.0), right (8, 0.0);
                    f.processChannels (left.data(), right.data(), left.data(), right.data(), 8);
                    left.insert (left.end(), right.begin(), right.end());
                    std::vector<std::uint64_t> bits (left.size());
                    // Compares as integers, since as doubles -0.0 equals 0.0 and a lost sign would
                    // pass.
                    std::memcpy (bits.data(), left.data(), left.size() * sizeof (double));
                    return bits;
                };
                // The plain filter after the first frames of channels c and c + 1.
                const auto referenceAfter = [&] (size_t c, int frames)
                {
                    // Starts from zero states and filters the first frames again in one call, so
                    // it shares no history with the filters being checked.
                    auto r = designedAt (c < 2 ? rates.a : rates.b);
                    std::vector<double> l, rr;
                    for (int i = 0; i < frames; ++i)
                    {
                        l.push_back (std::isfinite (ch[c][(size_t) i]) ? (double) ch[c][(size_t) i] : 0.0);
                        rr.push_back (std::isfinite (ch[c + 1][(size_t) i]) ? (double) ch[c + 1][(size_t) i] : 0.0);
                    }
                    r.processChannels (l.data(), rr.data(), l.data(), rr.data(), frames);
                    return nextFrames (r);
                };
                const auto swapped = [] (std::vector<std::uint64_t> bits)
                {
                    // The bits hold 8 left frames and then 8 right ones; rotating by half
                    // exchanges the channels.
                    std::rotate (bits.begin(), bits.begin() + (std::ptrdiff_t) (bits.size() / 2), bits.end());
                    return bits;
                };
                const auto expectStates = [&] (int frames)
                {
                    const auto expectedA = referenceAfter (0, frames), expectedB = referenceAfter (2, frames);
                    EXPECT_EQ (nextFrames (pairA), expectedA) << "after " << frames << " frames";
                    EXPECT_EQ (nextFrames (pairB), expectedB) << "after " << frames << " frames";
                    EXPECT_EQ (nextFrames (single), expectedB) << "after " << frames << " frames";
                    EXPECT_EQ (nextFrames (quad[0]), expectedA) << "four, after " << frames << " frames";
                    EXPECT_EQ (nextFrames (quad[1]), expectedB) << "four, after " << frames << " frames";
                    EXPECT_EQ (nextFrames (quad[2]), swapped (expectedA)) << "four, after " << frames << " frames";
                    EXPECT_EQ (nextFrames (quad[3]), swapped (expectedB)) << "four, after " << frames << " frames";
                };

                int done = 0;
                bool subnormalSquares = false;
                for (const int length : lengths)
                {
                    std::array<double, 4> sums {};
                    // Channels 2 and 3 go through this pass and through single below, so both are
                    // held to the same reference.
                    KWeightingFilter::filterAndSumSquaresPair (pairA, ch[0].data() + done, ch[1].data() + done,
                        divisors[0], pairB, ch[2].data() + done, ch[3].data() + done, divisors[1], length, sums);
                    double alone[2] {};
                    single.filterAndSumSquares (ch[2].data() + done, ch[3].data() + done, length, divisors[1], alone[0],
                        alone[1]);
                    for (size_t c = 0; c < 4; ++c)
                        ASSERT_EQ (sums[c], expectedSum (c, done, length)) << "channel " << c << ", frames from " << done;
                    for (size_t c = 0; c < 2; ++c)
                        ASSERT_EQ (alone[c], expectedSum (c + 2, done, length)) << "alone, channel " << c << ", frames from " << done;

                    // The four-filter pass in two parts (the first perhaps empty), the second
                    // carrying on from the first's sums: the sums of the whole call.
                    std::array<double, 8> quadSums {};
                    KWeightingFilter* const filters[4] { &quad[0], &quad[1], &quad[2], &quad[3] };
                    // A call of 7 frames splits into 2 and 5, and one of 1 frame into 0 and 1,
                    // which covers the empty part. quadSums is zeroed outside this loop because
                    // the pass adds to what is there.
                    for (const auto [from, frames] : { std::pair { 0, length / 3 }, std::pair { length / 3, length - length / 3 } })
                    {
                        const float* left[4] {};
                        const float* right[4] {};
                        for (size_t k = 0; k < 4; ++k)
                        {
                            left[k] = ch[quadLeft[k]].data() + done + from;
                            right[k] = ch[quadRight[k]].data() + done + from;
                        }
                        KWeightingFilter::filterAndAddSquaresFour (filters, left, right, quadDivisors, frames, quadSums);
                    }
                    const auto expectedWith = [&] (size_t c, double divisor)
                    {
                        double sum = 0.0;
                        // Sums over the whole call, not per part: adding two finished part sums
                        // could round differently from going on frame by frame.
                        for (int i = done; i < done + length; ++i)
                            sum += y[c][(size_t) i] * y[c][(size_t) i] / divisor;
                        return sum;
                    };
                    for (size_t k = 0; k < 4; ++k)
                    {
                        ASSERT_EQ (quadSums[2 * k], expectedWith (quadLeft[k], quadDivisors[k])) << "four, filter " << k << " left, frames from " << done;
                        ASSERT_EQ (quadSums[2 * k + 1], expectedWith (quadRight[k], quadDivisors[k])) << "four, filter " << k << " right, frames from " << done;
                    }
                    // Notes whether the sum of channel 0 was ever subnormal as the signal decays.
                    subnormalSquares = subnormalSquares || std::fpclassify (sums[0]) == FP_SUBNORMAL;
                    done += length;
                    // True after the calls of 1 and 2 frames, when the states left by the negative
                    // subnormal first sample can still be seen.
                    if (done <= 3)
                        expectStates (done);
                }
                // Turns the static setting back on before the next form chooses its own.
                KWeightingFilter::useAvx512 (true);
                ASSERT_EQ (done, n);
                // Checked only with the flush bits clear, since flushing to zero would wipe out
                // such sums. Without this check, too short a silence would leave the subnormal
                // range untested unnoticed.
                if (mode == 0 && rates.a == 48000.0)
                    EXPECT_TRUE (subnormalSquares) << "the silence must reach the subnormal range";

                // Compares the states once more after all 180000 frames, when the long silence has
                // let them decay.
                expectStates (n);
            }
        }
}
