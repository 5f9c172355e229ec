/*
 * Exercises an oversampling filter bank that chooses a factor from the sample rate and
 * interpolates stereo blocks with a table of 24 taps per unit of factor. The tests start with the
 * factor and the tap tables, then check the interpolated rows against an impulse, a plain
 * convolution and a sine, and finally compare the peak path and the two kernel widths. Blocks hold
 * the left column first and the right column after it, so a right-channel row is found at the row
 * count plus its number. A bank carries filter history from call to call, so paths that are
 * compared each get a bank of their own.
 */
#include "analysis/FixedFirBank.h"
#include "analysis/LoudnessTestSignals.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <limits>
#include <numeric>

namespace
{
DoubleArray stereoBlock (const std::vector<double>& left, const std::vector<double>& right)
{
    // The row count comes from left, so right must have at least as many samples. With 5 rows,
    // left fills elements 0 to 4 and right 5 to 9.
    DoubleArray a;
    a.setSize ((int32_t) left.size(), 2);
    for (size_t i = 0; i < left.size(); ++i)
    {
        a[(int32_t) i] = left[i];
        a[(int32_t) (left.size() + i)] = right[i];
    }
    return a;
}

// Response of a band's filter relative to its factor, at a fraction of the input rate.
double responseDb (int factor, double fractionOfInputRate)
{
    const auto& h = FixedFirBank::tapsFor (factor);
    // Taps are spaced at the output rate, so the input-rate fraction is divided by the factor.
    // Factor 4 and fraction 0.5 give 2π · 0.125 = π/4 radians per tap.
    const double w = 2.0 * loudness_test::pi * fractionOfInputRate / factor;
    std::complex<double> sum;
    for (size_t k = 0; k < h.size(); ++k)
        sum += h[k] * std::polar (1.0, -w * (double) k);
    // The taps add up to about the factor, so dividing by it puts a constant input at 0 dB.
    return 20.0 * std::log10 (std::abs (sum) / factor);
}
} // namespace

TEST (FixedFirBank, FactorFollowsTheSampleRate)
{
    struct Case
    {
        double fs;
        int factor;
    };
    // In these rows the factor is the smallest power of two that lifts the rate to at least 192
    // kHz. 2999 Hz times 64 is 191936, just short, so it takes 128; 96 kHz times 2 lands exactly
    // and takes 2. Not-a-number falls back to 1, the pass-through.
    const Case cases[] { { 1000.0, 256 }, { 1500.0, 128 }, { 2999.0, 128 }, { 8000.0, 32 }, { 22050.0, 16 },
        { 32000.0, 8 }, { 44100.0, 8 }, { 48000.0, 4 }, { 88200.0, 4 }, { 96000.0, 2 },
        { 176400.0, 2 }, { 192000.0, 1 }, { 384000.0, 1 },
        { std::numeric_limits<double>::quiet_NaN(), 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (FixedFirBank::factorFor (c.fs), c.factor) << c.fs;
}

TEST (FixedFirBank, TapTablesFollowTheWindowedSinc)
{
    // Tap 1 sits at the table's edge, which the structural checks in the loop below do not pin to
    // a value.
    EXPECT_NEAR (FixedFirBank::tapsFor (2)[1], -0.0002010766890850481, 1.0e-15);
    EXPECT_NEAR (FixedFirBank::tapsFor (4)[1], -8.9420931270978e-05, 1.0e-15);
    EXPECT_NEAR (FixedFirBank::tapsFor (8)[1], -3.694649119364155e-05, 1.0e-15);
    EXPECT_NEAR (FixedFirBank::tapsFor (4)[47], 0.8988836749560744, 1.0e-14);
    EXPECT_NEAR (FixedFirBank::tapsFor (4)[46], 0.6325760966512476, 1.0e-14);

    for (int factor = 2; factor <= 256; factor *= 2)
    {
        const auto& h = FixedFirBank::tapsFor (factor);
        ASSERT_EQ (h.size(), (size_t) (24 * factor));
        const int centre = 12 * factor;
        EXPECT_EQ (h[0], 0.0);
        // A one in the centre and zeros at whole multiples of the factor mean that the original
        // samples come through unchanged on their own rows. Without those zeros, neighbouring
        // samples would leak into them.
        EXPECT_EQ (h[(size_t) centre], 1.0);
        EXPECT_NEAR (h[(size_t) (centre - factor / 2)], 0.6325760966512476, 1.0e-14) << factor;
        for (int j = 1; j < 12; ++j)
        {
            EXPECT_EQ (h[(size_t) (centre + j * factor)], 0.0);
            EXPECT_EQ (h[(size_t) (centre - j * factor)], 0.0);
        }
        // The table length is even, so tap 0 has no mirror image. Pairs therefore run from one tap
        // off the centre out to taps 1 and 24 · factor - 1.
        for (int k = 1; k < centre; ++k)
            ASSERT_NEAR (h[(size_t) (centre - k)], h[(size_t) (centre + k)], 1.0e-15) << factor << " tap " << k;
        // The tolerance scales with the factor, which keeps it the same relative to the sum: 0.002
        // at factor 8 and 0.001 at factor 4.
        EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), (double) factor, 2.0e-3 * factor / 8.0) << factor;
    }
    EXPECT_NEAR (std::accumulate (FixedFirBank::tapsFor (8).begin(), FixedFirBank::tapsFor (8).end(), 0.0), 7.9998, 1.0e-4);
}

TEST (FixedFirBank, FrequencyResponse)
{
    for (const int factor : { 2, 4, 8 })
    {
        EXPECT_NEAR (responseDb (factor, 0.1), 0.0, 0.01) << factor;
        EXPECT_NEAR (responseDb (factor, 0.4), 0.0, 0.01) << factor;
        EXPECT_NEAR (responseDb (factor, 0.45), -0.78, 0.05) << factor;
        // Half the input rate is the border between the signal and its images. The response there
        // is one half, and 20 · log10(0.5) = -6.02 dB. At 1.0, checked last, lies the image of a
        // constant input.
        EXPECT_NEAR (responseDb (factor, 0.5), -6.02, 0.02) << factor;
        EXPECT_NEAR (responseDb (factor, 0.55), -21.3, 0.2) << factor;
        EXPECT_LT (responseDb (factor, 0.6), -60.0) << factor;
        EXPECT_LT (responseDb (factor, 1.0), -93.0) << factor;
    }
}

TEST (FixedFirBank, ImpulseReappearsTwelveInputSamplesLate)
{
    FixedFirBank bank;
    std::vector<double> left (16, 0.0), right (16, 0.0);
    left[0] = 1.0;
    DoubleArray out;
    bank.interpolate (stereoBlock (left, right), out, 48000.0);
    ASSERT_EQ (out.getSize (0), 64);
    ASSERT_EQ (out.getSize (1), 2);
    // Factor 4 turns a delay of 12 input samples into row 48. Rows 44 and 52 are one input sample
    // away and meet zero taps; rows 46 and 50 lie halfway between samples.
    EXPECT_EQ (out[48], 1.0);
    EXPECT_EQ (out[44], 0.0);
    EXPECT_EQ (out[52], 0.0);
    EXPECT_NEAR (out[46], 0.6325760966512476, 1.0e-15);
    EXPECT_NEAR (out[50], 0.6325760966512476, 1.0e-15);
    for (int row = 0; row < 64; ++row)
        EXPECT_EQ (out[64 + row], 0.0);
}

TEST (FixedFirBank, OutputSizesAndThePassThroughBand)
{
    FixedFirBank bank;
    const std::vector<double> left { 0.1, -0.2, 0.3, 0.4, -0.5 }, right { 0.5, 0.25, -0.125, 0.0, 1.0 };
    DoubleArray out;
    // The same bank changes factor between calls: 5 samples give 40 rows at factor 8, then 20 at
    // factor 4. The later pass-through rows must equal the input exactly, with no delay and
    // nothing left over from the earlier calls.
    bank.interpolate (stereoBlock (left, right), out, 44100.0);
    EXPECT_EQ (out.getSize (0), 40);
    bank.interpolate (stereoBlock (left, right), out, 48000.0);
    EXPECT_EQ (out.getSize (0), 20);
    bank.interpolate (stereoBlock (left, right), out, 192000.0);
    ASSERT_EQ (out.getSize (0), 5);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (out[(int32_t) i], left[i]);
        EXPECT_EQ (out[(int32_t) (5 + i)], right[i]);
    }
    // An empty block is valid input and yields zero rows.
    bank.interpolate (stereoBlock ({}, {}), out, 48000.0);
    EXPECT_EQ (out.getSize (0), 0);
}

TEST (FixedFirBank, PolyphaseEqualsFilteringTheZeroStuffedStream)
{
    // Plain reference: stuff L - 1 zeros after every sample and convolve with all 24·L taps.
    for (const double fs : { 44100.0, 48000.0, 96000.0, 8000.0 })
    {
        const int factor = FixedFirBank::factorFor (fs);
        const auto& h = FixedFirBank::tapsFor (factor);
        loudness_test::Noise noise;
        const int n = 700;
        std::vector<double> left ((size_t) n), right ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = noise.next();
            right[(size_t) i] = noise.next();
        }

        // Two calls of different lengths, so the history has to join them.
        FixedFirBank bank;
        DoubleArray first, second;
        const int split = 263;
        bank.interpolate (stereoBlock ({ left.begin(), left.begin() + split }, { right.begin(), right.begin() + split }), first, fs);
        bank.interpolate (stereoBlock ({ left.begin() + split, left.end() }, { right.begin() + split, right.end() }), second, fs);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& x = ch == 0 ? left : right;
            // Checking every third row saves time and still visits every filter phase, because 3
            // shares no divisor with the power-of-two factors.
            for (int m = 0; m < n * factor; m += 3)
            {
                double expected = 0.0;
                // The bound on k stops at the start of the stream, before which the history counts
                // as zeros. The modulo test keeps only taps that fall on a real sample, since the
                // others would multiply a stuffed zero.
                for (int k = 0; k < (int) h.size() && k <= m; ++k)
                    if ((m - k) % factor == 0)
                        expected += h[(size_t) k] * x[(size_t) ((m - k) / factor)];

                // Maps a row of the whole stream to the call that produced it. At 48 kHz the first
                // call gives 263 · 4 = 1052 rows, so row 1053 is row 1 of the second result. The
                // row count must come from the same result, as it is the offset of its right
                // column.
                const bool inFirst = m < split * factor;
                const int rows = inFirst ? split * factor : (n - split) * factor;
                const int row = inFirst ? m : m - split * factor;
                const double actual = (inFirst ? first : second)[ch * rows + row];
                ASSERT_NEAR (actual, expected, 1.0e-12) << fs << " channel " << ch << " row " << m;
            }
        }
    }
}

TEST (FixedFirBank, SineBetweenItsSamplesShowsItsTruePeak)
{
    // 12 kHz at 48 kHz sampled at 45°, 135°, …: every sample sits at 0.7071 of the peak.
    const int n = 256;
    std::vector<double> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = std::sin (loudness_test::pi / 4.0 + loudness_test::pi / 2.0 * i);

    double samplePeak = 0.0;
    for (const double v : x)
        samplePeak = std::max (samplePeak, std::abs (v));
    EXPECT_NEAR (20.0 * std::log10 (samplePeak), -3.01, 0.01);

    FixedFirBank bank;
    DoubleArray out;
    bank.interpolate (stereoBlock (x, x), out, 48000.0);
    double truePeak = 0.0;
    // The filter spans 24 input samples, or 96 rows at factor 4; earlier rows still mix in the
    // silence before the signal.
    for (int row = 4 * 24; row < 4 * n; ++row) // past the filter's start-up
        truePeak = std::max (truePeak, std::abs (out[row]));
    EXPECT_NEAR (20.0 * std::log10 (truePeak), 0.0, 0.01);
}

TEST (FixedFirBank, PeaksAgreeWithTheInterpolatedRows)
{
    loudness_test::Noise noise;
    std::vector<double> left (300), right (300);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = noise.next();
        right[i] = 0.5 * noise.next();
    }

    FixedFirBank rowsBank, peakBank;
    DoubleArray out;
    rowsBank.interpolate (stereoBlock (left, right), out, 44100.0);
    double expected[2] { 0.0, 0.0 };
    const int rows = out.getSize (0);
    for (int ch = 0; ch < 2; ++ch)
        for (int row = 0; row < rows; ++row)
            expected[ch] = std::max (expected[ch], std::abs (out[ch * rows + row]));

    double peakLeft = 0.0, peakRight = 0.0;
    peakBank.interpolatePeaks (left.data(), right.data(), (int) left.size(), 44100.0, peakLeft, peakRight);
    // Equality is exact, so the peak path has to arrive at the very same values as the rows, not
    // merely close ones.
    EXPECT_EQ (peakLeft, expected[0]);
    EXPECT_EQ (peakRight, expected[1]);

    // A channel of nothing but not-a-number has no peak.
    std::vector<double> nans (300, std::numeric_limits<double>::quiet_NaN());
    FixedFirBank nanBank;
    // At 192 kHz the factor is 1 and samples pass straight through. Both peak variables still hold
    // finite values from the call above, so the left result has to be written as not-a-number, and
    // the right must not be affected by it.
    nanBank.interpolatePeaks (nans.data(), right.data(), 300, 192000.0, peakLeft, peakRight);
    EXPECT_TRUE (std::isnan (peakLeft));
    EXPECT_FALSE (std::isnan (peakRight));
}

TEST (FixedFirBank, NarrowAndWideKernelsGiveTheSameRowsAndPeaks)
{
    // Noise with a subnormal stretch, huge values, an infinity and not-a-number values, over
    // calls of odd lengths (more than one chunk among them), at rates of several factors.
    loudness_test::Noise noise;
    const int n = 1400;
    std::vector<double> left ((size_t) n), right ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = noise.next();
        right[(size_t) i] = 0.7 * noise.next();
    }
    // A kernel that flushed subnormals to zero in only one of the widths would differ here.
    for (int i = 300; i < 340; ++i)
        left[(size_t) i] *= 1.0e-310;
    left[20] = 1.0e300;
    right[21] = -std::numeric_limits<double>::infinity();
    right[900] = std::numeric_limits<double>::quiet_NaN();

    const auto runAt = [&] (bool wide, double fs, std::vector<double>& rows, std::vector<double>& peaks)
    {
        // Selects the kernel width for the filter bank pass, so it has to stay alive across all
        // the calls below.
        const WideVectors::Scope width (wide, { WideVectors::Pass::firBank });
        FixedFirBank rowBank, peakBank;
        DoubleArray out;
        int done = 0;
        // The lengths add up to 1400, which the check after the loop confirms; a shorter list
        // would leave the not-a-number at 900 unfed. The empty call in the middle must leave the
        // history as it was.
        for (const int length : { 1, 17, 600, 3, 0, 779 })
        {
            std::vector<double> l (left.begin() + done, left.begin() + done + length);
            std::vector<double> r (right.begin() + done, right.begin() + done + length);
            rowBank.interpolate (stereoBlock (l, r), out, fs);
            rows.insert (rows.end(), out.data(), out.data() + out.getSize (0) * 2);
            double pl = 0.0, pr = 0.0;
            peakBank.interpolatePeaks (l.data(), r.data(), length, fs, pl, pr);
            peaks.push_back (pl);
            peaks.push_back (pr);
            done += length;
        }
        EXPECT_EQ (done, n);
    };
    // Comparing bits lets equal not-a-number values match, which == would reject, and tells -0.0
    // from 0.0, which == would not.
    const auto sameBits = [] (double a, double b)
    { return std::memcmp (&a, &b, sizeof (a)) == 0; };

    for (const double fs : { 44100.0, 48000.0, 96000.0, 8000.0 })
    {
        SCOPED_TRACE (fs);
        std::vector<double> narrowRows, narrowPeaks, wideRows, widePeaks;
        runAt (false, fs, narrowRows, narrowPeaks);
        runAt (true, fs, wideRows, widePeaks);
        // Sizes are asserted first because the loops index both vectors by the length of the
        // narrow one.
        ASSERT_EQ (narrowRows.size(), wideRows.size());
        ASSERT_EQ (narrowPeaks.size(), widePeaks.size());
        for (size_t i = 0; i < narrowRows.size(); ++i)
            ASSERT_TRUE (sameBits (narrowRows[i], wideRows[i])) << "row value " << i << ": " << narrowRows[i] << " / " << wideRows[i];
        for (size_t i = 0; i < narrowPeaks.size(); ++i)
            ASSERT_TRUE (sameBits (narrowPeaks[i], widePeaks[i])) << "peak " << i;
    }
}
