/*
 * Checks the crossover that splits a stereo signal into four bands at three frequencies, from its
 * coefficients up to its vectorised runs. The coefficients are compared with a double-precision
 * design and with JUCE's own, the bands with the response those coefficients predict, and the
 * processing forms with each other bit for bit. Filter memory carries over from call to call, so
 * two crossovers under comparison must get the same samples, frequency changes and resets in the
 * same order. Changes only raise flags, which the next processing call carries out. Without
 * coefficients, the input goes to the four bands unfiltered.
 */
#include "engine/MultibandCrossover.h"
#include "engine/CrossoverCoefficientTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Kind = MultibandCrossover::Kind;
using Row = std::array<double, 5>;

constexpr double pi = 3.14159265358979323846;
// The crossover points a prepared crossover starts with, and the ones the coefficient tables are
// checked at.
constexpr float freqs[3] = { 160.0f, 800.0f, 4000.0f };

/** Plain reference in double: the bilinear Butterworth sections, second order at Q = 1/√2. */
Row referenceRow (Kind kind, double fs, double f)
{
    const double q = 1.0 / std::sqrt (2.0);
    // The tangent pre-warps the frequency, so that the bilinear transform puts the corner exactly
    // at f. Rows hold b0, b1, b2, a1, a2 with a0 divided out. For 160 Hz at 44.1 kHz t is about
    // 0.0113986.
    const double t = std::tan (pi * f / fs);
    switch (kind)
    {
        case MultibandCrossover::lowPass2:
        {
            const double n = 1.0 / t, c1 = 1.0 / (1.0 + n / q + n * n);
            return { c1, 2.0 * c1, c1, 2.0 * c1 * (1.0 - n * n), c1 * (1.0 - n / q + n * n) };
        }
        case MultibandCrossover::highPass2:
        {
            // Multiplying the low pass's fractions through by t² gives these same two feedback
            // values, so the low and high pass of a section share their poles.
            const double c1 = 1.0 / (1.0 + t / q + t * t);
            return { c1, -2.0 * c1, c1, 2.0 * c1 * (t * t - 1.0), c1 * (1.0 - t / q + t * t) };
        }
        case MultibandCrossover::lowPass1:
            // With t = 0.0113986 this gives 0.0112701 twice and a1 = -0.9774598. First-order rows
            // fill b2 and a2 with zeros so that both orders use the same five places.
            return { t / (t + 1.0), t / (t + 1.0), 0.0, (t - 1.0) / (t + 1.0), 0.0 };
        case MultibandCrossover::highPass1:
            return { 1.0 / (t + 1.0), -1.0 / (t + 1.0), 0.0, (t - 1.0) / (t + 1.0), 0.0 };
    }
    return {};
}

// The same five-value layout, but designed by JUCE in single precision with Q = 0.7071, which is
// what the crossover is compared with at rates that have no table.
std::array<float, 5> frameworkRow (Kind kind, double fs, float f)
{
    using C = juce::dsp::IIR::Coefficients<float>;
    C::Ptr c;
    switch (kind)
    {
        case MultibandCrossover::lowPass2:
            c = C::makeLowPass (fs, f, 0.7071f);
            break;
        case MultibandCrossover::highPass2:
            c = C::makeHighPass (fs, f, 0.7071f);
            break;
        case MultibandCrossover::lowPass1:
            c = C::makeFirstOrderLowPass (fs, f);
            break;
        case MultibandCrossover::highPass1:
            c = C::makeFirstOrderHighPass (fs, f);
            break;
    }
    const auto* r = c->getRawCoefficients();
    if (kind == MultibandCrossover::lowPass2 || kind == MultibandCrossover::highPass2)
        return { r[0], r[1], r[2], r[3], r[4] };
    // JUCE keeps three values for a first-order filter: b0, b1 and a1. The a1 at index 2 has to
    // move to index 3, or it would be read as b2.
    return { r[0], r[1], 0.0f, r[2], 0.0f };
}

// The transfer function on the unit circle at w radians per sample. The leading 1 of the
// denominator is the a0 that the rows leave out.
std::complex<double> response (const std::array<float, 5>& c, double w)
{
    const auto z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    return ((double) c[0] + (double) c[1] * z1 + (double) c[2] * z2) / (1.0 + (double) c[3] * z1 + (double) c[4] * z2);
}

/** One-sample buffers, as the engine drives the crossover. */
struct OneSampleRig
{
    MultibandCrossover crossover;
    juce::AudioBuffer<float> input { 2, 1 };
    BandBuffers bands;

    OneSampleRig()
    {
        // The band buffers start without a size, and the crossover writes into them, so they need
        // their two channels of one sample before the first push.
        for (auto& b : bands.bands)
            b.setSize (2, 1);
    }

    // Runs one stereo frame and returns the left channel of the four bands. The filters keep their
    // memory, so a test must push its samples in order.
    std::array<float, 4> push (float left, float right)
    {
        input.setSample (0, 0, left);
        input.setSample (1, 0, right);
        crossover.process (input, bands);
        return { bands.bands[0].getSample (0, 0), bands.bands[1].getSample (0, 0), bands.bands[2].getSample (0, 0), bands.bands[3].getSample (0, 0) };
    }
};

// A fit, unlike the largest sample, does not depend on whether a sample lands on the crest, and it
// ignores the phase shift of the filters. It needs samples after start, and a w where the sampled
// sine is not zero throughout, or the determinant vanishes.
double amplitudeOf (const std::vector<double>& y, double w, int start)
{
    // Least-squares fit of a sine and a cosine at w over the settled part.
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t n = (size_t) start; n < y.size(); ++n)
    {
        const auto s = std::sin (w * (double) n), c = std::cos (w * (double) n);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    // The two normal equations solved by Cramer's rule. The amplitude is the length of the (sine,
    // cosine) pair, whatever the phase.
    const auto det = ss * cc - sc * sc;
    const auto a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return std::hypot (a, b);
}
} // namespace

// Fixed numbers for one section, independent of both reference designs in these tests, so an error
// shared by the table and referenceRow would still show.
TEST (MultibandCrossover, TableAt44100PinsThe160HzSection)
{
    const auto* t = CrossoverCoefficientTables::findTable (44100.0);
    ASSERT_NE (t, nullptr);
    const auto& lp2 = t->rows[CrossoverCoefficientTables::lowPass2][0];
    // A second-order low pass has its feed-forward values in the ratio 1 : 2 : 1, here 1.278497e-4
    // and twice that, 2.556994e-4.
    EXPECT_NEAR (lp2[0], 1.278497e-4f, 1e-10f);
    EXPECT_NEAR (lp2[1], 2.556994e-4f, 1e-10f);
    EXPECT_NEAR (lp2[2], 1.278497e-4f, 1e-10f);
    EXPECT_NEAR (lp2[3], -1.967764f, 1e-6f);
    EXPECT_NEAR (lp2[4], 0.9682755f, 1e-7f);

    const auto& lp1 = t->rows[CrossoverCoefficientTables::lowPass1][0];
    // The gain at 0 Hz has to be 1: the feed-forward sum 2 · 0.0112701 = 0.0225402 equals 1 -
    // 0.9774598.
    EXPECT_NEAR (lp1[0], 0.0112701f, 1e-7f);
    EXPECT_NEAR (lp1[1], 0.0112701f, 1e-7f);
    EXPECT_EQ (lp1[2], 0.0f);
    EXPECT_NEAR (lp1[3], -0.9774598f, 1e-7f);
    EXPECT_EQ (lp1[4], 0.0f);
}

// Covers the six table rates with four filter kinds, three sections and five values each, 360
// coefficients in all. EXPECT_FLOAT_EQ allows four units in the last place.
TEST (MultibandCrossover, EveryTableIsTheDoublePrecisionDesignRoundedToFloat)
{
    const double rates[] = { 44100, 48000, 88200, 96000, 176400, 192000 };
    for (const auto fs : rates)
    {
        const auto* t = CrossoverCoefficientTables::findTable (fs);
        ASSERT_NE (t, nullptr) << fs;
        for (int k = 0; k < 4; ++k)
            for (int s = 0; s < 3; ++s)
            {
                // The cast relies on the table's rows standing in the order of the Kind values. A
                // reordered enum would compare the wrong kinds.
                const auto ref = referenceRow ((Kind) k, fs, freqs[s]);
                for (int i = 0; i < 5; ++i)
                    EXPECT_FLOAT_EQ (t->rows[(size_t) k][(size_t) s][(size_t) i], (float) ref[(size_t) i])
                        << "fs " << fs << " kind " << k << " section " << s << " coefficient " << i;
            }
    }
}

TEST (MultibandCrossover, RateDecidesBetweenTableAndFormulas)
{
    struct Case
    {
        double fs;
        bool table;
        std::array<float, 3> usedFrequencies;
    };
    // The rates probe the tolerance of 1 Hz: 47999 lies exactly on it and takes the table, while
    // 44102 is 2 Hz away and is computed. At 8000 Hz the limit is 0.45 · 8000 = 3600, below 4000,
    // and at 22050 Hz it is 9922.5, so nothing is held.
    const Case cases[] = {
        { 44100.5, true, { 160, 800, 4000 } }, // within 1 Hz: the 44100 table
        { 47999.0, true, { 160, 800, 4000 } },
        { 44102.0, false, { 160, 800, 4000 } }, // computed
        { 8000.0, false, { 160, 800, 3600 } }, // 4000 Hz held to 0.45·fs
        { 22050.0, false, { 160, 800, 4000 } },
    };

    for (const auto& c : cases)
    {
        MultibandCrossover x;
        x.prepare (c.fs, 512);
        ASSERT_TRUE (x.hasCoefficients());

        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 4; ++k)
            {
                const auto got = x.getCoefficients (s, (Kind) k);
                std::array<float, 5> expected {};
                // A rate near a table's uses that table unchanged, so at 44100.5 Hz the expected
                // values are those designed for 44100.
                if (c.table)
                    expected = CrossoverCoefficientTables::findTable (c.fs)->rows[(size_t) k][(size_t) s];
                else
                    expected = frameworkRow ((Kind) k, c.fs, c.usedFrequencies[(size_t) s]);

                for (int i = 0; i < 5; ++i)
                    EXPECT_FLOAT_EQ (got[(size_t) i], expected[(size_t) i]) << "fs " << c.fs << " section " << s << " kind " << k << " i " << i;
            }
    }
}

// Sends a sine through the filters and compares the measured amplitudes with the product of the
// section responses, for the bands and for their sum.
TEST (MultibandCrossover, BandsFollowTheDesignAndTheirSumItsMagnitude)
{
    constexpr double fs = 48000.0;
    const double testFreqs[] = { 50, 160, 400, 800, 1800, 4000, 10000 };

    for (const auto f : testFreqs)
    {
        OneSampleRig rig;
        rig.crossover.prepare (fs, 512);

        const auto w = 2.0 * pi * f / fs;
        // Half a second at 48 kHz, with the first 0.2 s left out of the fit while the filters
        // settle. The remaining 14400 samples hold 15 periods of the lowest tone, 50 Hz.
        const int total = 24000, settle = 9600;
        std::array<std::vector<double>, 4> bandOut;
        std::vector<double> sum;
        for (int n = 0; n < total; ++n)
        {
            const auto x = (float) std::sin (w * n);
            // The right channel gets the inverted signal while push returns the left, so a leak
            // between the channels would change the measured amplitude.
            const auto b = rig.push (x, -x);
            double s = 0;
            for (size_t k = 0; k < 4; ++k)
            {
                bandOut[k].push_back (b[k]);
                s += b[k];
            }
            sum.push_back (s);
        }

        // The design's responses from the coefficients in use, in double.
        auto c = [&] (int s, Kind k)
        { return rig.crossover.getCoefficients (s, k); };
        // One side of a crossover point is a second-order section followed by a first-order one,
        // so their responses multiply.
        const auto lp = [&] (int s)
        { return response (c (s, MultibandCrossover::lowPass2), w) * response (c (s, MultibandCrossover::lowPass1), w); };
        const auto hp = [&] (int s)
        { return response (c (s, MultibandCrossover::highPass2), w) * response (c (s, MultibandCrossover::highPass1), w); };
        // The inner bands pass the high side of one point and then the low side of the next: band
        // 1 is above 160 Hz and below 800 Hz.
        const std::complex<double> design[4] = { lp (0), hp (0) * lp (1), hp (1) * lp (2), hp (2) };

        for (size_t k = 0; k < 4; ++k)
        {
            const auto expectedDb = 20.0 * std::log10 (std::abs (design[k]));
            // So far down, the rounding of the single-precision filters is large enough to upset a
            // tolerance of 0.05 dB.
            if (expectedDb < -60.0)
                continue; // below the float filters' noise
            EXPECT_NEAR (20.0 * std::log10 (amplitudeOf (bandOut[k], w, settle)), expectedDb, 0.05) << f << " Hz band " << k;
        }

        // The responses are added as complex numbers before the magnitude is taken, because the
        // bands differ in phase and their levels alone do not give the level of the sum.
        const auto sumDb = 20.0 * std::log10 (std::abs (design[0] + design[1] + design[2] + design[3]));
        EXPECT_NEAR (20.0 * std::log10 (amplitudeOf (sum, w, settle)), sumDb, 0.05) << f << " Hz sum";

        // Far from the crossover points the bands give the input back.
        if (f == 50 || f == 10000)
            EXPECT_NEAR (sumDb, 0.0, 0.7) << f;
    }
}

// At the crossover point each of the two sections loses 3 dB, about 6.02 dB together. The
// neighbouring point, five times away, costs nearly 0.2 dB more, which gives the -6.2 dB of the
// two middle bands. The outer bands have that factor of five in their stop range and lie near -42
// dB.
TEST (MultibandCrossover, SineAt800HzSplitsBetweenBandsOneAndTwo)
{
    OneSampleRig rig;
    rig.crossover.prepare (48000.0, 512);
    const auto w = 2.0 * pi * 800.0 / 48000.0;
    std::array<std::vector<double>, 4> out;
    for (int n = 0; n < 19200; ++n)
    {
        const auto b = rig.push ((float) std::sin (w * n), 0.0f);
        for (size_t k = 0; k < 4; ++k)
            out[k].push_back (b[k]);
    }
    const auto db = [&] (size_t k)
    { return 20.0 * std::log10 (amplitudeOf (out[k], w, 9600)); };
    EXPECT_NEAR (db (1), -6.2, 0.1);
    EXPECT_NEAR (db (2), -6.2, 0.1);
    EXPECT_LT (db (0), -40.0);
    EXPECT_LT (db (3), -40.0);
}

TEST (MultibandCrossover, RaisedFlagsAreCarriedOutOnceAtTheNextSample)
{
    OneSampleRig rig;
    // A rate without a table, so that the coefficients can be compared with frameworkRow exactly.
    rig.crossover.prepare (44102.0, 512);

    for (int n = 0; n < 200; ++n)
        rig.push (std::sin (0.05f * (float) n), 0.3f);
    EXPECT_NE (rig.push (0.0f, 0.0f)[0], 0.0f); // the filters ring on

    rig.crossover.raiseStatesDirty();
    // With zero input, exact zeros are possible only if the memory was emptied before this sample
    // was filtered. Clearing it afterwards would let one more ringing sample out.
    EXPECT_EQ (rig.push (0.0f, 0.0f), (std::array<float, 4> { 0, 0, 0, 0 })); // cleared before filtering
    EXPECT_FALSE (rig.crossover.isStatesDirty());

    // This only records the new frequencies. The coefficients stay at 160 Hz until the next push,
    // so a change cannot land in the middle of a frame.
    rig.crossover.setFrequencies (200.0f, 1000.0f, 5000.0f);
    EXPECT_EQ (rig.crossover.getCoefficients (0, MultibandCrossover::lowPass1), frameworkRow (MultibandCrossover::lowPass1, 44102.0, 160.0f));
    rig.push (0.1f, 0.1f);
    EXPECT_FALSE (rig.crossover.isCoefficientsDirty());
    EXPECT_EQ (rig.crossover.getCoefficients (0, MultibandCrossover::lowPass1), frameworkRow (MultibandCrossover::lowPass1, 44102.0, 200.0f));
}

// Setting the defaults gives the frequencies but no coefficients. The four bands then carry the
// full input, 0.5 each on the left, so adding them up would give four times the signal.
TEST (MultibandCrossover, UnpreparedCrossoverPassesTheInputToEveryBand)
{
    OneSampleRig rig;
    rig.crossover.initDefaults();
    EXPECT_FALSE (rig.crossover.hasCoefficients());
    EXPECT_EQ (rig.crossover.getFrequencies(), (std::array<float, 3> { 160, 800, 4000 }));
    EXPECT_EQ (rig.push (0.5f, -0.25f), (std::array<float, 4> { 0.5f, 0.5f, 0.5f, 0.5f }));
}

// Guards the one-frame path the engine uses against drifting from the buffer path.
TEST (MultibandCrossover, FramePathMatchesBufferPathBitForBit)
{
    for (const auto rate : { 48000.0, 44102.0 }) // a table rate and the formulas
    {
        // Two crossovers, because processing advances the filter memory: one object cannot run the
        // same samples through both paths.
        MultibandCrossover viaFrames, viaBuffers;
        viaFrames.prepare (rate, 512);
        viaBuffers.prepare (rate, 512);

        juce::AudioBuffer<float> input (2, 64);
        BandBuffers bands;
        for (auto& b : bands.bands)
            b.setSize (2, 64);
        // A fixed seed makes the noise, and so any failure, repeat from run to run.
        juce::Random rng (7);

        for (int block = 0; block < 20; ++block)
        {
            // Raised on both before the block starts, so both paths have to carry the change out
            // before the first frame of block 8. The reset at block 14 works in the same way.
            if (block == 8)
                for (auto* c : { &viaFrames, &viaBuffers })
                    c->setFrequencies (200.0f, 1000.0f, 5000.0f);
            if (block == 14)
                for (auto* c : { &viaFrames, &viaBuffers })
                    c->raiseStatesDirty();

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    input.setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);
            viaBuffers.process (input, bands);

            for (int i = 0; i < 64; ++i)
            {
                const float in[2] = { input.getSample (0, i), input.getSample (1, i) };
                float out[4][2];
                viaFrames.processFrame (in, out);
                // ASSERT_EQ on floats allows no rounding, and it stops at the first difference,
                // since the memories would differ in the frames after it.
                for (int b = 0; b < 4; ++b)
                    for (int c = 0; c < 2; ++c)
                        ASSERT_EQ (out[b][c], bands.bands[(size_t) b].getSample (c, i))
                            << "rate " << rate << " block " << block << " frame " << i << " band " << b;
            }
        }
    }
}

// Guards the four-lane frame path against drifting from the framework's own filters.
TEST (MultibandCrossover, FramePathMatchesTheFrameworkFiltersBitForBit)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using Filter = juce::dsp::IIR::Filter<float>;

    // At 8000 Hz the top frequency is held to 3600, so the limited design is run here too.
    for (const auto rate : { 48000.0, 96000.0, 44102.0, 8000.0 }) // tables and formulas
    {
        MultibandCrossover crossover;
        crossover.prepare (rate, 512);

        // Each band's chain of framework filters, per channel, with the coefficients in use.
        const auto make = [&] (int section, Kind kind)
        {
            const auto c = crossover.getCoefficients (section, kind);
            const auto second = kind == MultibandCrossover::lowPass2 || kind == MultibandCrossover::highPass2;
            // The framework's constructors want a0 spelled out between the feed-forward and
            // feedback values. The first-order form takes four numbers and leaves out the zeros at
            // indices 2 and 4.
            return second ? Coefficients::Ptr (new Coefficients (c[0], c[1], c[2], 1.0f, c[3], c[4]))
                          : Coefficients::Ptr (new Coefficients (c[0], c[1], 1.0f, c[3]));
        };
        // A filter holds its own memory, so each band and channel needs filters of its own, even
        // where two bands use the same section.
        std::array<std::array<std::vector<Filter>, 2>, 4> chains; // [band][channel]
        // The order within a chain matters for a bit-exact comparison: the product of the
        // responses would be the same in another order, but the rounding would not.
        const std::vector<std::pair<int, Kind>> chainSteps[4] = {
            { { 0, MultibandCrossover::lowPass2 }, { 0, MultibandCrossover::lowPass1 } },
            { { 0, MultibandCrossover::highPass2 }, { 0, MultibandCrossover::highPass1 }, { 1, MultibandCrossover::lowPass2 }, { 1, MultibandCrossover::lowPass1 } },
            { { 1, MultibandCrossover::highPass2 }, { 1, MultibandCrossover::highPass1 }, { 2, MultibandCrossover::lowPass2 }, { 2, MultibandCrossover::lowPass1 } },
            { { 2, MultibandCrossover::highPass2 }, { 2, MultibandCrossover::highPass1 } },
        };
        for (size_t b = 0; b < 4; ++b)
            for (auto& chain : chains[b])
                for (const auto& [section, kind] : chainSteps[b])
                    chain.emplace_back (make (section, kind));

        juce::Random rng (3);
        for (int i = 0; i < 4000; ++i)
        {
            // Noise on the left, and on the right steps between 0.9 and -0.4 every 250 frames.
            // Their mean of 0.25 puts a constant part into the lowest band, and the steps excite
            // the others.
            const float in[2] = { rng.nextFloat() * 2.0f - 1.0f, i % 500 < 250 ? 0.9f : -0.4f };
            float out[4][2];
            crossover.processFrame (in, out);
            for (size_t b = 0; b < 4; ++b)
                for (size_t c = 0; c < 2; ++c)
                {
                    // Each band starts again from the unfiltered input, so a band's high pass is
                    // not fed by the band below it.
                    auto x = in[c];
                    for (auto& f : chains[b][c])
                        x = f.processSample (x);
                    ASSERT_EQ (out[b][c], x) << "rate " << rate << " frame " << i << " band " << b << " channel " << c;
                }
        }
    }
}

namespace
{
/** The first frames the wide run hands on after each four it stores. */
struct HandedFirsts
{
    // A pointer, so a copy of this object still records into the test's vector.
    std::vector<int>* firsts;
    void operator() (int first) const { firsts->push_back (first); }
};

/** What the masked run hands its measure: each group's first row, and a copy of its rows as they
    were when handed (so a row stored late or rewritten after shows). */
struct HandedGroups
{
    // The output rows the run writes to, eight floats per frame, read while the run is still going
    // on.
    const float (*out)[8];
    std::vector<int>* firsts;
    std::vector<std::array<float, 32>>* rows;
    // Counts the calls, so the remainder by 4 tells which phase is due. Once one comes out of
    // turn, inOrder stays false until the end, even if later calls fit again.
    int phases = 0;
    bool inOrder = true;

    void phase0 (int first)
    {
        inOrder = inOrder && phases % 4 == 0;
        ++phases;
        firsts->push_back (first);
        std::array<float, 32> copy {};
        // Four rows of eight floats lie next to each other, so 32 floats from row first reach to
        // the end of row first + 3.
        std::memcpy (copy.data(), out[first], sizeof (copy));
        rows->push_back (copy);
    }
    // After a failure the && no longer reaches the increment, so the count stops here. That does
    // no harm, as inOrder can no longer become true.
    void phase1() { inOrder = inOrder && phases++ % 4 == 1; }
    void phase2() { inOrder = inOrder && phases++ % 4 == 2; }
    // Closes the group: the row given has to be the one phase0 opened it with.
    void phase3 (int first) { inOrder = inOrder && phases++ % 4 == 3 && ! firsts->empty() && firsts->back() == first; }
};

/** The same bits, except that a NaN may come out with the other sign: which of two NaN operands
    an operation passes on is the compiler's choice of operand order. Only input the processor
    never passes on (NaN, infinity, past ±1e6) can make the filters' memory NaN. */
bool sameFloatBits (float a, float b)
{
    // Comparing the bytes also tells +0 from -0, which == would treat as equal.
    return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (a)) == 0;
}

/** A run's rows against the one-frame path's, which steps along with them. */
::testing::AssertionResult rowsMatchTheFramePath (MultibandCrossover& viaFrames, const float* inL, const float* inR, float gain,
    int count, const float (*out)[8])
{
    // Steps viaFrames through the whole run, so it has to be called once per run with the same
    // count, or the two filter memories no longer stand at the same frame.
    for (int i = 0; i < count; ++i)
    {
        // The run forms apply the gain themselves, while the one-frame path has none, so it is
        // multiplied in here.
        const float in[2] = { gain * inL[i], gain * inR[i] };
        float want[4][2];
        viaFrames.processFrame (in, want);
        for (int b = 0; b < 4; ++b)
            for (int c = 0; c < 2; ++c)
                if (! sameFloatBits (out[i][2 * b + c], want[b][c]))
                    return ::testing::AssertionFailure() << "frame " << i << " band " << b << " channel " << c << ": "
                                                         << out[i][2 * b + c] << " against " << want[b][c];
    }
    return ::testing::AssertionSuccess();
}

/** Runs of frames of varied lengths, now and then a subnormal, and once hostile also NaN,
    infinite or huge (which stay in the filters' memory, so they come last). */
float crossoverRunSample (juce::Random& rng, bool hostile)
{
    // One draw in 300 gives the subnormal 1e-40, which lies below the smallest normal float, about
    // 1.18e-38. Draws 1 to 3 are special only in hostile runs and otherwise fall through to
    // ordinary noise.
    const auto pick = rng.nextInt (300);
    if (pick == 0)
        return 1.0e-40f;
    if (hostile && pick == 1)
        return std::numeric_limits<float>::quiet_NaN();
    if (hostile && pick == 2)
        return -std::numeric_limits<float>::infinity();
    if (hostile && pick == 3)
        return 3.0e38f;
    return rng.nextFloat() * 2.0f - 1.0f;
}
} // namespace

// Guards the run forms (narrow, AVX2 and AVX-512's masked one) against drifting from the
// one-frame path: every band of every frame, the memory the runs leave, the flags taken once per
// run, and the fours handed on after their rows are final.
TEST (MultibandCrossover, FrameRunsMatchTheFramePathBitForBit)
{
    // These switches belong to the class and not to an object. The results say which forms this
    // machine can run, and the loop below skips the others.
    const auto hasWide = MultibandCrossover::useWideVectors (true);
    const auto hasMasks = MultibandCrossover::useMaskedVectors (true) && MultibandCrossover::maskedVectors();
    enum Form
    {
        narrow,
        wide,
        masked
    };
    // Table rates, the formulas, and none until the frequencies are set.
    for (const auto rate : { 48000.0, 44102.0, 192000.0, 0.0 })
        for (const auto form : { narrow, wide, masked })
        {
            if ((form == wide && ! hasWide) || (form == masked && ! hasMasks))
                continue;
            MultibandCrossover viaRuns, viaFrames;
            // Rate 0 stands for a crossover that was not prepared: it passes the input through
            // until run 40 sets the frequencies.
            for (auto* c : { &viaRuns, &viaFrames })
                rate > 0.0 ? c->prepare (rate, 512) : c->initDefaults();

            juce::Random rng (11);
            constexpr int most = 130;
            float inL[most], inR[most], out[most][8];
            // The first 14 runs take these lengths in turn. They lie on and around multiples of
            // four and eight, where a vector loop hands over to its remainder, and the last equals
            // the arrays' size.
            const int sizes[] = { 1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 64, 127, 128, 130 };
            for (int run = 0; run < 120; ++run)
            {
                // Only the last 20 of the 120 runs. A NaN stays in the filter memory, and
                // sameFloatBits accepts any NaN for another, so later runs would prove less.
                const auto hostile = run >= 100;
                const auto count = run < 14 ? sizes[run] : 1 + rng.nextInt (most);
                // Every third run has a gain of exactly 1, and the others drift from 0.38 up to
                // 1.56, so a gain left out or applied twice shows.
                const auto gain = run % 3 == 0 ? 1.0f : 0.37f + (float) run * 0.01f;
                if (run == 40)
                    for (auto* c : { &viaRuns, &viaFrames })
                        c->setFrequencies (210.0f, 950.0f, 6100.0f);
                if (run == 60)
                    for (auto* c : { &viaRuns, &viaFrames })
                        c->raiseStatesDirty();
                if (run == 70)
                    for (auto* c : { &viaRuns, &viaFrames })
                        c->scaleFilterStates (0.5f);
                for (int i = 0; i < count; ++i)
                {
                    inL[i] = crossoverRunSample (rng, hostile);
                    inR[i] = run % 10 == 5 ? 0.0f : crossoverRunSample (rng, hostile);
                }

                std::vector<int> firsts;
                std::vector<std::array<float, 32>> handedRows;
                auto handed = 0;
                auto inOrder = true;
#if defined(KORVANE_CROSSOVER_AVX2)
                if (form == wide)
                    handed = viaRuns.processFramesWide (inL, inR, gain, count, out, HandedFirsts { &firsts });
                else if (form == masked)
                {
                    HandedGroups groups { out, &firsts, &handedRows };
                    handed = viaRuns.processFramesMasked (inL, inR, gain, count, out, groups);
                    // A count that is not a multiple of four would mean that a group was opened
                    // and not finished.
                    inOrder = groups.inOrder && groups.phases % 4 == 0;
                }
                else
#endif
                    viaRuns.processFrames (inL, inR, gain, count, out);

                // The masked run hands on each four once the next four are through the filters.
                const auto fours = form == wide ? count / 4 : std::max (0, (count - 1) / 4 - 1);
                // For 13 frames the wide run hands on 13 / 4 = 3 fours, 12 frames, and the masked
                // one 12 / 4 - 1 = 2 fours, 8 frames. For 4 frames the masked formula gives -1,
                // held to 0. The narrow form and a crossover without coefficients hand on nothing.
                if (form != narrow && viaRuns.hasCoefficients())
                {
                    ASSERT_EQ (handed, 4 * fours) << run;
                    ASSERT_EQ ((int) firsts.size(), fours) << run;
                    ASSERT_TRUE (inOrder) << run;
                    for (size_t k = 0; k < firsts.size(); ++k)
                        ASSERT_EQ (firsts[k], 4 * (int) k) << run;
                    // The copy made at the hand-off has to equal the rows as they stand after the
                    // run. Entry 19 of a copy is row 2, column 3.
                    for (size_t k = 0; k < handedRows.size(); ++k)
                        for (int j = 0; j < 32; ++j)
                            ASSERT_TRUE (sameFloatBits (handedRows[k][(size_t) j], out[4 * k + (size_t) j / 8][j % 8])) << run << " four " << k;
                }
                else
                    ASSERT_EQ (handed, 0) << run;

                // The narrow form is checked here as well, and this step keeps viaFrames level
                // with viaRuns for the next run.
                ASSERT_TRUE (rowsMatchTheFramePath (viaFrames, inL, inR, gain, count, out))
                    << "rate " << rate << " form " << form << " run " << run;
            }
        }
    // Leaves the class-wide switches on for the tests that run after this one.
    MultibandCrossover::useWideVectors (true);
    MultibandCrossover::useMaskedVectors (true);
}

// The masked run's first and last groups are its own steps: every run length from 1 to 130 in
// turn, at the table rates and the formulas' (the frequencies moved mid-stream), against the
// one-frame path, and nothing written past the run's rows.
TEST (MultibandCrossover, MaskedRunsOfEveryLengthMatchTheFramePath)
{
    if (! (MultibandCrossover::useWideVectors (true) && MultibandCrossover::useMaskedVectors (true)
            && MultibandCrossover::maskedVectors()))
        GTEST_SKIP() << "no AVX-512 here";
#if defined(KORVANE_CROSSOVER_AVX2)
    for (const auto rate : { 22050.0, 44100.0, 192000.0, 44102.0, 96001.0 })
    {
        MultibandCrossover viaRuns, viaFrames;
        for (auto* c : { &viaRuns, &viaFrames })
            c->prepare (rate, 512);
        juce::Random rng (23);
        constexpr int most = 130;
        // One row more than the longest run, so that the row after the last one can be checked
        // even at 130 frames.
        float inL[most], inR[most], out[most + 1][8];
        // The filter memory runs on through both passes, so each length starts from what the
        // previous one left and an error in a run's closing steps shows in the next run as well.
        for (int pass = 0; pass < 2; ++pass)
            for (int count = 1; count <= most; ++count)
            {
                // Gives 170, 850 and 4500 Hz at count 50 and 220, 1000 and 5500 Hz at count 100.
                // Both crossovers get the change between runs, so both take it at the same frame.
                if (count == 50 || count == 100)
                    for (auto* c : { &viaRuns, &viaFrames })
                        c->setFrequencies (120.0f + (float) count, 700.0f + 3.0f * (float) count, 3500.0f + 20.0f * (float) count);
                // Only the last ten lengths of the second pass, so that the NaN left in the memory
                // spoils no later comparison at this rate.
                const auto hostile = pass == 1 && count > 120;
                for (int i = 0; i < count; ++i)
                {
                    inL[i] = crossoverRunSample (rng, hostile);
                    inR[i] = crossoverRunSample (rng, hostile);
                }
                // Marks the whole output before each run. The row right after the run must still
                // hold 7 afterwards, which shows that a masked store at the end did not reach past
                // it.
                for (auto& row : out)
                    for (auto& v : row)
                        v = 7.0f;
                std::vector<int> firsts;
                std::vector<std::array<float, 32>> handedRows;
                HandedGroups groups { out, &firsts, &handedRows };
                const auto gain = count % 3 == 0 ? 1.0f : 0.8f;
                viaRuns.processFramesMasked (inL, inR, gain, count, out, groups);
                for (int k = 0; k < 8; ++k)
                    ASSERT_EQ (out[count][k], 7.0f) << "rate " << rate << " count " << count;
                ASSERT_TRUE (rowsMatchTheFramePath (viaFrames, inL, inR, gain, count, out))
                    << "rate " << rate << " pass " << pass << " count " << count;
            }
    }
#endif
}
