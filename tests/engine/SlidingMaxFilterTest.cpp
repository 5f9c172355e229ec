/*
 * Runs a sliding maximum of sample magnitudes, and the pool that keeps such filters per owner,
 * against references that get the same answer more plainly. A test usually feeds one input to the
 * filter under test and to a twin or a stored history, then compares the outputs and sometimes the
 * maximum still held. State carries over from block to block, so a lone sample, a window change or
 * a clear given to one side must be given to the other before the next comparison. The block, pair
 * and eight-filter forms are checked in this way against simpler forms or a plain scan. The pool
 * tests cover separate histories per owner and index, reuse of prepared storage, and when a
 * pointer to a filter may be kept.
 */
#include "engine/SlidingMaxFilter.h"
#include "engine/SlidingMaxFilterPool.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
/** Plain reference: the largest magnitude (NaN read as 0) of the last `window` samples since
    the history was last cleared. */
float bruteForceMax (const std::vector<float>& history, int window)
{
    // Starting at 0 gives an empty or all-NaN window the maximum 0, and no magnitude can fall
    // below it.
    float m = 0.0f;
    const auto n = (int) history.size();
    // A history shorter than the window is scanned from its start: 2 samples under a window of 4
    // begin at max (0, -2) = 0. With 10 samples the scan begins at 6 and takes the newest four.
    for (int i = std::max (0, n - window); i < n; ++i)
        m = std::max (m, std::isnan (history[(size_t) i]) ? 0.0f : std::abs (history[(size_t) i]));
    return m;
}

// Takes the filter by reference, so its history runs on from one call to the next unless the
// window is changed in between.
std::vector<float> pushAll (SlidingMaxFilter& f, std::initializer_list<float> xs)
{
    std::vector<float> out;
    for (auto x : xs)
        out.push_back (f.process (x));
    return out;
}
} // namespace

TEST (SlidingMaxFilter, SmallWindowsFromTheEdgeCases)
{
    SlidingMaxFilter f;
    f.prepare (4);
    // With a window of 4 the 3 is still covered at the fifth output, whose window is 3, 2, 0, 0.
    // At the sixth the window is 2, 0, 0, 0, so the maximum has to fall back to the older, smaller
    // 2.
    EXPECT_EQ (pushAll (f, { 1, 3, 2, 0, 0, 0 }), (std::vector<float> { 1, 3, 3, 3, 3, 2 }));

    // A window of 1 holds the current sample alone, so the output is its magnitude: -5 gives 5,
    // and nothing of the earlier 3 remains.
    f.setLength (1);
    EXPECT_EQ (pushAll (f, { -5, 2, -0.5f }), (std::vector<float> { 5, 2, 0.5f }));

    // Changing the window clears the history: the next output is the new sample alone.
    f.setLength (3);
    EXPECT_EQ (f.process (0.25f), 0.25f);

    // Windows are held to [1, prepared maximum].
    f.setLength (100);
    // The request for 100 ends at 4, the length given to prepare() above. The request for 0 below
    // ends at 1, so a window holds at least the current sample.
    EXPECT_EQ (f.getWindow(), 4);
    f.setLength (0);
    EXPECT_EQ (f.getWindow(), 1);
}

TEST (SlidingMaxFilter, NanReadsAsZeroAndInfinityStays)
{
    SlidingMaxFilter f;
    f.prepare (3);
    EXPECT_EQ (f.process (0.5f), 0.5f);
    EXPECT_EQ (f.process (std::nanf ("")), 0.5f);
    EXPECT_EQ (f.process (0.2f), 0.5f);
    // The 0.5 has just left the window of 3, which now holds NaN, 0.2, NaN. The result 0.2 shows
    // that a NaN takes up a place like any sample but counts as 0, and does not spread into the
    // maximum.
    EXPECT_EQ (f.process (std::nanf ("")), 0.2f);
    EXPECT_EQ (f.process (-std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
}

TEST (SlidingMaxFilter, MatchesBruteForceOnRandomInputWithNansAndWindowChanges)
{
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick (0, 99);

    SlidingMaxFilter f;
    f.prepare (64);
    std::vector<float> history;
    int window = 64;

    for (int n = 0; n < 60000; ++n)
    {
        // Both conditions together change the window about once in 700 samples, which leaves time
        // for even a window of 64 to fill and slide between most changes.
        if (pick (rng) == 0 && n % 7 == 0)
        {
            // The remainder is 0 to 63, so the window is 1 to 64 and stays within the prepared
            // length. The reference uses this number as it is, so a value the filter would cap
            // would make the two disagree.
            window = 1 + pick (rng) % 64;
            f.setLength (window);
            // setLength() drops the filter's past samples, so the reference has to forget them at
            // the same moment.
            history.clear();
        }

        // Runs of equal values exercise the "newest of equal maxima" rule.
        float x = pick (rng) < 5 ? std::nanf ("") : value (rng);
        // This replaces the value drawn above, so a repeat can also be a repeated NaN. The check
        // for an empty history guards back(), which has no element to give right after a window
        // change.
        if (pick (rng) < 10 && ! history.empty())
            x = history.back();

        // The sample goes into the history before the comparison because the filter's output
        // includes the sample just pushed.
        history.push_back (x);
        ASSERT_EQ (f.process (x), bruteForceMax (history, window)) << "sample " << n << " window " << window;
    }
}

// The block form must return what the per-sample form returns, across segment boundaries,
// NaN and infinity, and blocks shorter and longer than the window.
TEST (SlidingMaxFilter, BlockFormMatchesPerSampleAndBruteForce)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);
    for (const int window : { 1, 2, 3, 4, 5, 8, 33, 700 })
    {
        SCOPED_TRACE (window);
        SlidingMaxFilter perSample, block;
        // Both filters get the same capacity, window and samples, and differ in how the samples
        // arrive: one at a time or as a block.
        perSample.prepare (1000);
        block.prepare (1000);
        perSample.setLength (window);
        block.setLength (window);

        std::vector<float> history, in, out;
        // The 24 blocks go through these sizes four times. With a window of 700, the block of 1000
        // is longer than the window while the others must draw on samples from earlier blocks.
        const int blockSizes[] = { 1, 3, 64, 512, 7, 1000 };
        for (int b = 0; b < 24; ++b)
        {
            const auto n = blockSizes[b % 6];
            in.resize ((size_t) n);
            // A maximum of magnitudes cannot be negative, so a frame the block form fails to write
            // shows up as -1.
            out.assign ((size_t) n, -1.0f);
            for (auto& x : in)
                x = dist (rng);
            if (b == 5)
                in[0] = std::numeric_limits<float>::quiet_NaN();
            // Block 9 has 512 samples, and the infinity is its last one. For windows above 1 it
            // must therefore carry over into the next block's first outputs.
            if (b == 9)
                in[(size_t) n - 1] = -std::numeric_limits<float>::infinity();
            // Inside a run of four too, where the block form takes several samples at once.
            if (b == 8 || b == 14)
                in[(size_t) n / 2 + 1] = std::numeric_limits<float>::quiet_NaN();
            // Block 20 has 64 samples, so this is index 21. The fixed block numbers here and above
            // go with blockSizes: n / 2 + 1, for instance, would lie past the end of a block of 1,
            // so a change to the sizes needs these indexes looked at again.
            if (b == 20)
                in[(size_t) n / 3] = std::numeric_limits<float>::infinity();

            block.processBlock (in.data(), out.data(), n);
            for (int i = 0; i < n; ++i)
            {
                history.push_back (in[(size_t) i]);
                const auto expected = perSample.process (in[(size_t) i]);
                ASSERT_EQ (out[(size_t) i], expected) << "block " << b << " frame " << i;
                ASSERT_EQ (out[(size_t) i], bruteForceMax (history, window)) << "block " << b << " frame " << i;
            }
        }
    }
}

// Runs many windows long (windows up to 64) take spans of doubling length rather than segments:
// each maximum, and every one after the run, is the per-sample step's, bit for bit, in place or
// not, alone or as a pair, with odd values in the input and windows changed mid-stream.
TEST (SlidingMaxFilter, LongRunsGiveThePerSampleStepsValues)
{
    // These values include the cases where a comparison by == and one by bits differ, such as -0
    // against 0, as well as infinities, the largest finite value and subnormals.
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
        -3.0e38f, -0.0f, 0.0f, 1.0e-40f, -1.0e-41f, std::numeric_limits<float>::denorm_min() };
    std::mt19937 rng (23);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);
    std::uniform_int_distribution<int> anySize (0, 600);
    // Compares bits, because == would take -0 for 0 and would call two identical NaNs different.
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    for (const auto wide : { true, false })
        for (const int window : { 1, 2, 3, 4, 7, 8, 9, 13, 16, 17, 30, 33, 63, 64, 65, 129, 4800 })
        {
            const WideVectors::Scope width (wide, { WideVectors::Pass::slidingMaxPair });
            SCOPED_TRACE (wide ? "wide" : "narrow");
            SCOPED_TRACE (window);
            // reference[0] and pairA take x, while reference[1], single and pairB take y. All five
            // get the same window changes, so one run of each reference serves both the single and
            // the pair form.
            SlidingMaxFilter reference[2], single, pairA, pairB;
            for (auto* f : { &reference[0], &reference[1], &single, &pairA, &pairB })
            {
                f->prepare (5000);
                f->setLength (window);
            }
            // Some lengths grow with the window so that runs span several windows at any setting:
            // with a window of 8 they include 56, 55 and 41. For 4800 the longest is 24001, well
            // past the prepared 5000, which limits the window and not the run. The first run is
            // empty, and its vectors' data() may be null.
            const int sizes[] = { 0, 1, 600, 257, 511, 3 * window + 32, 3 * window + 31, 2000, 3, 599, 1031, 5 * window + 1 };
            std::vector<float> x, y, out, pairX, pairY;
            for (int b = 0; b < 40; ++b)
            {
                // After the twelve fixed sizes the length is random. Setting the lowest bit makes
                // it odd, from 1 to 601, so a run is not empty and does not end on a whole group
                // of four or eight counted from its start.
                const auto n = b < (int) std::size (sizes) ? sizes[b] : anySize (rng) | 1;
                x.resize ((size_t) n);
                y.resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    x[(size_t) i] = rng() % 13 == 0 ? specials[rng() % std::size (specials)] : dist (rng);
                    y[(size_t) i] = rng() % 11 == 0 ? specials[rng() % std::size (specials)] : dist (rng);
                }
                if (b == 20 || b == 30)
                {
                    // Both changes start from the loop's window, not from each other: 9 becomes 10
                    // at block 20 and 4 at block 30. The lower bound keeps a window of 1 from
                    // becoming 0, and 4800 + 1 still fits the prepared 5000.
                    const auto changed = b == 20 ? window + 1 : std::max (1, window / 2);
                    for (auto* f : { &reference[0], &reference[1], &single, &pairA, &pairB })
                        f->setLength (changed);
                }
                out.assign ((size_t) n, -1.0f);
                single.processBlock (y.data(), out.data(), n);
                // The pair form below reads and writes the same buffers, so it gets copies. The
                // originals must survive for the per-sample references, which run afterwards.
                pairX = x;
                pairY = y;
                SlidingMaxFilter::processBlockPair (pairA, pairB, pairX.data(), pairY.data(), pairX.data(), pairY.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const auto wantX = reference[0].process (x[(size_t) i]), wantY = reference[1].process (y[(size_t) i]);
                    ASSERT_TRUE (same (out[(size_t) i], wantY)) << "block " << b << " frame " << i << ": " << out[(size_t) i] << " against " << wantY;
                    ASSERT_TRUE (same (pairX[(size_t) i], wantX)) << "pair, block " << b << " frame " << i << ": " << pairX[(size_t) i] << " against " << wantX;
                    ASSERT_TRUE (same (pairY[(size_t) i], wantY)) << "pair, block " << b << " frame " << i << ": " << pairY[(size_t) i] << " against " << wantY;
                }
                // Equal outputs do not prove equal state, so the maximum held after the run is
                // compared too, including after the empty run.
                ASSERT_TRUE (same (single.heldMaximum(), reference[1].heldMaximum())) << "block " << b;
                ASSERT_TRUE (same (pairA.heldMaximum(), reference[0].heldMaximum())) << "block " << b;
            }
        }
}

// The pair form must return what each filter's own block form returns: in step (one window, one
// position) and, after one of them took a sample alone or another window, out of step; with the
// wider vectors and without, at windows shorter and longer than a group of eight and between.
TEST (SlidingMaxFilter, PairFormMatchesEachFiltersBlockForm)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);
    for (const auto wide : { true, false })
    for (const int window : { 1, 3, 4, 8, 13, 16, 30, 129 })
    {
        SCOPED_TRACE (window);
        const WideVectors::Scope width (wide, { WideVectors::Pass::slidingMaxPair });
        SCOPED_TRACE (wide ? "wide" : "narrow");
        // alone[0] is the twin of pairA and alone[1] of pairB, so whatever is done to one of the
        // pair between blocks must be done to its twin.
        SlidingMaxFilter pairA, pairB, alone[2];
        for (auto* f : { &pairA, &pairB, &alone[0], &alone[1] })
        {
            f->prepare (200);
            f->setLength (window);
        }

        std::vector<float> in[2], out[2], expected[2];
        const int blockSizes[] = { 1, 7, 128, 3, 64, 33, 300 };
        for (int b = 0; b < 28; ++b)
        {
            const auto n = blockSizes[b % 7];
            for (int c = 0; c < 2; ++c)
            {
                in[c].resize ((size_t) n);
                out[c].assign ((size_t) n, -1.0f);
                // The two fills differ on purpose: a frame left unwritten by both forms would
                // compare -1 with -2 and fail, where equal fills would hide it.
                expected[c].assign ((size_t) n, -2.0f);
                for (auto& x : in[c])
                    x = dist (rng);
            }
            // The index n / 2 is 0 for a block of 1, so it is valid for every size in the table.
            // The NaN and the infinity go to different channels, so a value that crossed from one
            // filter to the other would show.
            if (b % 5 == 2)
                in[1][(size_t) n / 2] = std::numeric_limits<float>::quiet_NaN();
            if (b % 6 == 4)
                in[0][(size_t) n - 1] = -std::numeric_limits<float>::infinity();
            // Out of step: one filter takes a sample alone, or both change window apart.
            if (b == 10)
            {
                // From here pairB is one sample ahead of pairA while their windows are still the
                // same. The offset is not undone, so the following blocks run out of step as well.
                alone[1].process (0.5f);
                pairB.process (0.5f);
            }
            if (b == 20)
            {
                // Now the windows differ too: at 129, pairA has 131 and pairB keeps 129. Both fit
                // the prepared 200, so neither is capped.
                alone[0].setLength (window + 2);
                pairA.setLength (window + 2);
            }

            SlidingMaxFilter::processBlockPair (pairA, pairB, in[0].data(), in[1].data(), out[0].data(), out[1].data(), n);
            for (int c = 0; c < 2; ++c)
            {
                alone[c].processBlock (in[c].data(), expected[c].data(), n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (out[c][(size_t) i], expected[c][(size_t) i]) << "block " << b << " channel " << c << " frame " << i;
            }
        }
    }
}

namespace
{
// Pairs a form's entry point with the name shown in failure messages, so that one test body can
// run all the forms in the table.
struct EightFilterForm
{
    const char* name;
    // The first argument points to the first of eight filters that lie next to each other in
    // memory. The next two are arrays of eight input and eight output pointers, and the last is
    // the number of frames per filter.
    void (*run) (SlidingMaxFilter*, const float* const*, float* const*, int) noexcept;
};
// Each form falls back to the one before it where the processor lacks its instructions.
const EightFilterForm eightFilterForms[] = { { "narrow", SlidingMaxFilter::processBlockEight },
    { "wide", SlidingMaxFilter::processBlockEightWide }, { "masked", SlidingMaxFilter::processBlockEightMasked } };
} // namespace

// The eight-filter form likewise (narrow, wide and masked), each filter's values what its own block form gives: in step,
// and out of step after one filter took a sample alone or one changed its window, then back in
// step after all were set to one window again.
TEST (SlidingMaxFilter, EightFilterFormMatchesEachFiltersBlockForm)
{
    // n is the number of filters here, which the eight-filter forms fix at 8; the frames of a
    // block are in count.
    constexpr int n = 8;
    std::mt19937 rng (13);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);
    for (const auto form : eightFilterForms)
    for (const int window : { 1, 2, 3, 4, 5, 7, 8, 9, 16, 30, 129, 200 })
    {
        SCOPED_TRACE (testing::Message() << "window " << window << " " << form.name);
        // A vector keeps its elements side by side, so group.data() can be passed as the array of
        // eight filters that the forms expect.
        std::vector<SlidingMaxFilter> group (n), alone (n);
        for (int k = 0; k < n; ++k)
            for (auto* f : { &group[(size_t) k], &alone[(size_t) k] })
            {
                f->prepare (200);
                f->setLength (window);
            }

        std::vector<float> in[n], out[n], expected[n];
        const int blockSizes[] = { 1, 7, 128, 3, 64, 33, 300, 2, 5 };
        for (int b = 0; b < 45; ++b)
        {
            const auto count = blockSizes[b % 9];
            const float* x[n];
            float* y[n];
            for (int k = 0; k < n; ++k)
            {
                in[k].resize ((size_t) count);
                out[k].assign ((size_t) count, -1.0f);
                expected[k].assign ((size_t) count, -2.0f);
                for (auto& v : in[k])
                    v = dist (rng);
                // The pointers are taken afresh for each block, because resize() and assign() may
                // have moved the storage when the block grew.
                x[k] = in[k].data();
                y[k] = out[k].data();
            }
            if (b % 5 == 2)
                in[3][(size_t) count / 2] = std::numeric_limits<float>::quiet_NaN();
            if (b % 6 == 4)
                in[7][(size_t) count - 1] = -std::numeric_limits<float>::infinity();
            // A subnormal becomes the output where it is the window's largest value, as with a
            // window of 1. A form that flushed it to 0 would differ there.
            if (b % 7 == 1)
                in[0][0] = 1.0e-40f;
            // Filter 5 is now one sample ahead of the other seven, so the group no longer shares
            // one position even though its windows are equal.
            if (b == 12)
            {
                alone[5].process (0.5f);
                group[5].process (0.5f);
            }
            // Filter 2 alone gets a longer window. At 200 the request is for 202, which the
            // prepared length caps at 200, in the group and in its twin alike.
            if (b == 24)
            {
                alone[2].setLength (window + 2);
                group[2].setLength (window + 2);
            }
            if (b == 33)
                for (int k = 0; k < n; ++k)
                {
                    alone[(size_t) k].setLength (window);
                    group[(size_t) k].setLength (window);
                }

            form.run (group.data(), x, y, count);
            for (int k = 0; k < n; ++k)
            {
                alone[(size_t) k].processBlock (in[k].data(), expected[k].data(), count);
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (out[k][(size_t) i], expected[k][(size_t) i]) << "block " << b << " filter " << k << " frame " << i;
                // The held maximum shows whether the group form also left each filter in the right
                // state, before the next block depends on it.
                ASSERT_EQ (group[(size_t) k].heldMaximum(), alone[(size_t) k].heldMaximum()) << "block " << b << " filter " << k;
            }
        }
    }
}

// Every window from 1 to past the capacity (capped there), runs around the eight- and
// four-value groups, odd offsets into the callers' runs: the eight-filter forms against each
// filter's one-value steps.
TEST (SlidingMaxFilter, EightFilterFormsMatchOneValueStepsForEveryWindow)
{
    constexpr int n = 8, capacity = 256;
    std::mt19937 rng (29);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);
    // The sizes are gone through twice. The offset below repeats after 3 blocks and the table
    // after 16, so a size meets a different offset the second time: the run of 7 starts at offset
    // 1 and then at 2.
    const int blockSizes[] = { 7, 8, 9, 15, 16, 17, 1, 2, 3, 4, 5, 300, 31, 33, 64, 257 };
    for (const auto form : eightFilterForms)
        for (int window = 1; window <= 300; ++window)
        {
            std::vector<SlidingMaxFilter> group (n), single (n);
            for (int k = 0; k < n; ++k)
                for (auto* f : { &group[(size_t) k], &single[(size_t) k] })
                {
                    f->prepare (capacity);
                    f->setLength (window);
                }
            std::vector<float> in[n], out[n];
            for (int b = 0; b < (int) std::size (blockSizes) * 2; ++b)
            {
                const auto count = blockSizes[(size_t) b % std::size (blockSizes)];
                const auto offset = 1 + b % 3; // runs that start off any alignment
                const float* x[n];
                float* y[n];
                for (int k = 0; k < n; ++k)
                {
                    // The places before the run hold 5, above any finite value drawn. A form that
                    // read ahead of its input pointer would give 5 and fail.
                    in[k].assign ((size_t) (count + offset), 5.0f);
                    // Leaves at least one spare place before the run and one after it. They keep
                    // their -1 unless a form writes outside its range, which the two checks after
                    // the comparison look for.
                    out[k].assign ((size_t) (count + offset + 1), -1.0f);
                    for (int i = 0; i < count; ++i)
                        in[k][(size_t) (offset + i)] = dist (rng);
                    // Adding b and k moves the odd values from filter to filter as the blocks go
                    // on. In any block two of the eight filters get a NaN, and at most one gets an
                    // infinity.
                    if ((b + k) % 4 == 1)
                        in[k][(size_t) (offset + count / 2)] = std::numeric_limits<float>::quiet_NaN();
                    if ((b + k) % 9 == 3)
                        in[k][(size_t) (offset + count - 1)] = std::numeric_limits<float>::infinity();
                    x[k] = in[k].data() + offset;
                    y[k] = out[k].data() + offset;
                }
                form.run (group.data(), x, y, count);
                for (int k = 0; k < n; ++k)
                {
                    for (int i = 0; i < count; ++i)
                    {
                        // The input is still intact here because the form wrote to separate
                        // buffers, so the reference can step through the same samples afterwards.
                        const auto want = single[(size_t) k].process (x[k][i]);
                        ASSERT_EQ (y[k][i], want) << form.name << " window " << window << " block " << b
                                                  << " filter " << k << " frame " << i;
                    }
                    ASSERT_EQ (out[k][(size_t) (offset - 1)], -1.0f) << "window " << window << " block " << b;
                    ASSERT_EQ (out[k][(size_t) (offset + count)], -1.0f) << "window " << window << " block " << b;
                }
            }
        }
}

TEST (SlidingMaxFilter, ClearKeepsTheWindowAndStorage)
{
    SlidingMaxFilter f;
    f.prepare (10);
    f.setLength (5);
    // Eight pushes fill the window of 5 completely with 1. After the clear a push of 0.1 must give
    // 0.1, as a single sample left behind would give 1.
    for (int i = 0; i < 8; ++i)
        f.process (1.0f);
    f.clear();
    EXPECT_EQ (f.getWindow(), 5);
    EXPECT_EQ (f.getMaxLength(), 10);
    EXPECT_EQ (f.process (0.1f), 0.1f);
}

// A filter that takes a window of magnitudes at any point of a segment, over any history, then
// gives for every later push the maximum of the newest `window` values, as a plain scan does.
TEST (SlidingMaxFilter, ATakenWindowReplacesWhateverWasPushedBefore)
{
    // The loop over `before` runs up to 2 * window + 2 pushes, so the window is taken from an
    // empty filter, a partly filled one, and one that has slid by more than a whole window.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> u (0.0f, 2.0f);
    for (int window : { 1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 33, 64 })
        for (int before = 0; before < 2 * window + 3; ++before)
        {
            SlidingMaxFilter f;
            f.prepare (64);
            f.setLength (window);
            std::vector<float> history;
            for (int i = 0; i < before; ++i)
                f.process (4.0f + u (rng)); // louder than anything taken, so any left shows
            // Exactly `window` values are handed over, oldest first: the reference below drops
            // them from the front as new samples arrive. They are drawn from 0 upwards because
            // takeWindow() is given magnitudes, not signed samples.
            std::vector<float> taken ((size_t) window);
            for (auto& x : taken)
                x = u (rng);
            f.takeWindow (taken.data());
            // The history is replaced rather than extended, since the taken window stands in for
            // all that was pushed before it.
            history = taken;
            EXPECT_EQ (f.heldMaximum(), bruteForceMax (history, window)) << "window " << window << ", " << before << " before";
            // After `window` pushes the taken values have all left. Going on to 3 * window + 2
            // checks that the filter keeps sliding correctly on new samples alone.
            for (int i = 0; i < 3 * window + 2; ++i)
            {
                // A negative sample every fifth push checks that process() still takes magnitudes
                // after a window was handed over.
                const auto x = i % 5 == 0 ? -u (rng) : u (rng);
                history.push_back (x);
                ASSERT_EQ (f.process (x), bruteForceMax (history, window)) << "window " << window << ", " << before
                                                                           << " before, push " << i;
            }
        }
}

// Guards forget(): after it a filter must give what a cleared one gives, in every form, from
// any point of a segment, with the window changed afterwards or not, NaN and infinity included.
TEST (SlidingMaxFilter, ForgottenFiltersGiveWhatClearedOnesGive)
{
    std::mt19937 rng (29);
    std::uniform_real_distribution<float> value (-2.0f, 2.0f);
    // About one sample in 200 is NaN and one in 200 is infinite. The infinities make leftovers
    // plain: one surviving forget() would dominate the outputs that follow.
    const auto next = [&]
    {
        const auto r = rng() % 200;
        return r == 0 ? std::numeric_limits<float>::quiet_NaN() : (r == 1 ? std::numeric_limits<float>::infinity() : value (rng));
    };
    for (const int window : { 1, 3, 17, 64, 300 })
        for (const int before : { 0, 1, 5, 63, 64, 65, 901 })
            for (const int later : { 0, 2, 40, 300 })
                for (const int form : { 0, 1, 2 })
                {
                    SCOPED_TRACE (testing::Message() << window << " " << before << " " << later << " form " << form);
                    // forgotten[k] and cleared[k] are twins with the same past, and differ in the
                    // one call that drops it. Eight of each are needed for the eight-filter form;
                    // the other forms use them singly or in twos.
                    SlidingMaxFilter forgotten[8], cleared[8];
                    for (int k = 0; k < 8; ++k)
                    {
                        forgotten[k].prepare (300);
                        forgotten[k].setLength (window);
                        cleared[k].prepare (300);
                        cleared[k].setLength (window);
                        for (int i = 0; i < before; ++i)
                        {
                            const auto x = next();
                            forgotten[k].process (x);
                            cleared[k].process (x);
                        }
                        forgotten[k].forget();
                        cleared[k].clear();
                        // A `later` of 0 means no window change, so the filter goes on with the
                        // window it had when it was forgotten. The other values call setLength()
                        // after the history was dropped, which must not bring any of it back.
                        if (later > 0)
                        {
                            forgotten[k].setLength (later);
                            cleared[k].setLength (later);
                        }
                    }
                    std::vector<float> in[8], outF[8], outC[8];
                    for (int step = 0; step < 6; ++step)
                    {
                        // Runs of 1 to 97 frames, six in a row, so that the forgotten filter is
                        // followed well past its first outputs.
                        const auto count = 1 + (int) (rng() % 97);
                        for (int k = 0; k < 8; ++k)
                        {
                            in[k].resize ((size_t) count);
                            for (auto& x : in[k])
                                x = next();
                            outF[k].assign ((size_t) count, -1.0f);
                            outC[k].assign ((size_t) count, -2.0f);
                        }
                        // Form 0 steps one sample at a time, form 1 takes neighbouring filters as
                        // pairs and form 2 all eight together. Within a case both twins go through
                        // the same form, so a difference comes from forget() and not from the
                        // form.
                        if (form == 0)
                            for (int k = 0; k < 8; ++k)
                                for (int i = 0; i < count; ++i)
                                {
                                    outF[k][(size_t) i] = forgotten[k].process (in[k][(size_t) i]);
                                    outC[k][(size_t) i] = cleared[k].process (in[k][(size_t) i]);
                                }
                        else if (form == 1)
                            for (int k = 0; k < 8; k += 2)
                            {
                                SlidingMaxFilter::processBlockPair (forgotten[k], forgotten[k + 1], in[k].data(), in[k + 1].data(),
                                    outF[k].data(), outF[k + 1].data(), count);
                                SlidingMaxFilter::processBlockPair (cleared[k], cleared[k + 1], in[k].data(), in[k + 1].data(),
                                    outC[k].data(), outC[k + 1].data(), count);
                            }
                        else
                        {
                            const float* ins[8];
                            float* outsF[8];
                            float* outsC[8];
                            for (int k = 0; k < 8; ++k)
                            {
                                ins[k] = in[k].data();
                                outsF[k] = outF[k].data();
                                outsC[k] = outC[k].data();
                            }
                            SlidingMaxFilter::processBlockEight (forgotten, ins, outsF, count);
                            SlidingMaxFilter::processBlockEight (cleared, ins, outsC, count);
                        }
                        for (int k = 0; k < 8; ++k)
                            for (int i = 0; i < count; ++i)
                                ASSERT_EQ (std::memcmp (&outF[k][(size_t) i], &outC[k][(size_t) i], sizeof (float)), 0)
                                    << "step " << step << " filter " << k << " frame " << i;
                        for (int k = 0; k < 8; ++k)
                            ASSERT_EQ (forgotten[k].heldMaximum(), cleared[k].heldMaximum());
                    }
                }
}

TEST (SlidingMaxFilterPool, NegativeIndexReturnsZeroAndCreatesNothing)
{
    SlidingMaxFilterPool pool;
    // Its address is what is passed as the owner. The test below has two owners that both hold 0
    // and still expects separate histories.
    int owner = 0;
    // A negative index gives 0, not the sample's 0.9, and the two checks that follow make sure
    // that the refused call left no entry behind.
    EXPECT_EQ (pool.process (&owner, -1, 4, 0.9f), 0.0f);
    EXPECT_EQ (pool.getNumOwners(), 0);
    EXPECT_EQ (pool.findFilter (&owner, 0), nullptr);
}

TEST (SlidingMaxFilterPool, OwnersAndIndexesKeepSeparateHistories)
{
    SlidingMaxFilterPool pool;
    int a = 0, b = 0;

    // Index 2 is used first, so the owner must get filters 0 to 2 at once; the size of 3 checked
    // below counts index 1, which was not used. The 0.1 at index 0 must not see the 0.8 pushed
    // here.
    EXPECT_EQ (pool.process (&a, 2, 3, 0.8f), 0.8f);
    EXPECT_EQ (pool.process (&a, 0, 3, 0.1f), 0.1f);
    EXPECT_EQ (pool.process (&b, 2, 3, 0.3f), 0.3f);
    EXPECT_EQ (pool.process (&a, 2, 3, 0.2f), 0.8f);
    ASSERT_EQ (pool.entryFor (&a).size(), 3u);

    // The same window keeps the history; a different one clears it.
    EXPECT_EQ (pool.process (&a, 2, 3, 0.0f), 0.8f);
    // The window goes from 3 to 2, so the 0.8 and what followed it are dropped and the new sample
    // stands alone.
    EXPECT_EQ (pool.process (&a, 2, 2, 0.05f), 0.05f);

    // A window beyond the filter's capacity prepares it again.
    EXPECT_EQ (pool.process (&a, 2, 50, 0.4f), 0.4f);
    EXPECT_EQ (pool.findFilter (&a, 2)->getMaxLength(), 50);

    pool.clearOwner (&a);
    // Had clearOwner() left the 0.4 in place, the output would be 0.4. The filter keeps its window
    // of 50, so a window change cannot be what cleared it.
    EXPECT_EQ (pool.process (&a, 2, 50, 0.01f), 0.01f);
    EXPECT_EQ (pool.process (&b, 2, 3, 0.0f), 0.3f); // another owner is untouched
}

TEST (SlidingMaxFilterPool, PreparedLengthsAreReusedWithoutReallocation)
{
    SlidingMaxFilterPool pool;
    int owner = 0;
    pool.setLengths (&owner, 8, 48000);
    pool.setLengths (&owner, 0, 5); // nothing for a count of 0

    // Index 7 is the last of the eight filters. The pointer is kept to show below that later calls
    // neither replace nor move the filter.
    auto* filter = pool.findFilter (&owner, 7);
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (filter->getMaxLength(), 48000);

    // Shorter windows later only change the window: same filter object, same capacity.
    pool.setLengths (&owner, 8, 33);
    EXPECT_EQ (pool.findFilter (&owner, 7), filter);
    EXPECT_EQ (filter->getMaxLength(), 48000);
    EXPECT_EQ (filter->getWindow(), 33);
    // The window passed matches the one just set, and 33 is far below the capacity of 48000, so
    // this call has no cause to prepare the filter again. The next line checks that it has not
    // moved.
    EXPECT_EQ (pool.process (&owner, 7, 33, 0.7f), 0.7f);
    EXPECT_EQ (pool.findFilter (&owner, 7), filter);

    // The pointer kept in `filter` must not be used after this, as the pool gives up its filters.
    pool.discardAll();
    EXPECT_EQ (pool.getNumOwners(), 0);
}

TEST (SlidingMaxFilterPool, FindFiltersGivesTheFirstOfAtLeastCountFilters)
{
    SlidingMaxFilterPool pool;
    int owner = 0, other = 0;
    pool.setLengths (&owner, 8, 64);

    // The filters must lie side by side, since SlidingMaxFilter::processBlockEight takes a pointer
    // to the first and reaches the rest from there. The loop checks this by comparing first + k
    // with the filter found on its own.
    auto* first = pool.findFilters (&owner, 8);
    ASSERT_NE (first, nullptr);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (first + k, pool.findFilter (&owner, k)) << k;
    EXPECT_EQ (pool.findFilters (&owner, 2), first);

    // A request is met in full or not at all: the owner has 8 filters, so 9 gives null rather than
    // a shorter run. A count of 0 and an unknown owner give null too, so callers must check the
    // result.
    EXPECT_EQ (pool.findFilters (&owner, 9), nullptr);
    EXPECT_EQ (pool.findFilters (&owner, 0), nullptr);
    EXPECT_EQ (pool.findFilters (&other, 1), nullptr);
    EXPECT_EQ (pool.getNumOwners(), 1); // a lookup never adds an owner
}

// Guards cached filter pointers: the layout version must move whenever filters can move or
// go, and differ between pools, but stay while only histories and windows change.
TEST (SlidingMaxFilterPool, LayoutVersionMovesExactlyWhenFiltersMayMove)
{
    SlidingMaxFilterPool pool;
    int a = 0, b = 0;
    pool.setLengths (&a, 2, 16);
    const auto prepared = pool.getLayoutVersion();

    // Finding, clearing and windows within the capacity keep every filter where it is.
    ASSERT_NE (pool.findFilter (&a, 1), nullptr);
    // Changes the filter directly, without going through the pool; the window of 4 is within the
    // prepared 16, so no storage needs to change.
    pool.findFilter (&a, 1)->setLength (4);
    pool.findFilter (&a, 0)->process (0.5f);
    pool.clearOwner (&a);
    pool.clearAll();
    EXPECT_EQ (pool.getLayoutVersion(), prepared);

    // A new owner, more filters, a discard or an assignment can move them.
    std::vector<uint64_t> seen { prepared };
    // A version must differ from all those recorded so far, not just from the last: if an old
    // number came back, a pointer cached under it would wrongly pass as current. The call also
    // records the version, so it is made once after each change.
    const auto moved = [&]
    {
        const auto v = pool.getLayoutVersion();
        const auto isNew = std::find (seen.begin(), seen.end(), v) == seen.end();
        seen.push_back (v);
        return isNew;
    };
    pool.setLengths (&b, 1, 8);
    EXPECT_TRUE (moved());
    pool.setLengths (&a, 4, 16);
    EXPECT_TRUE (moved());
    // process() can add filters too: owner a has 4, and index 6 needs 7. A cached pointer can
    // therefore go stale without any call to setLengths().
    pool.process (&a, 6, 16, 0.1f);
    EXPECT_TRUE (moved());
    // The copy has filters of its own at other addresses, so a pointer cached from one pool must
    // not be accepted for the other.
    const SlidingMaxFilterPool other (pool);
    EXPECT_NE (other.getLayoutVersion(), pool.getLayoutVersion());
    pool = other;
    EXPECT_TRUE (moved());
    pool.discardAll();
    EXPECT_TRUE (moved());
}

// Guards a kept lookup against pointing into filters that moved or went, or into another pool.
TEST (SlidingMaxFilterPool, CachedFiltersFollowTheLayout)
{
    // Both pools get the same owner, count and length, so a lookup that did not tell pools apart
    // would return the first pool's filters for the second.
    SlidingMaxFilterPool pool, otherPool;
    int owner = 0;
    pool.setLengths (&owner, 2, 16);
    otherPool.setLengths (&owner, 2, 16);
    SlidingMaxFilterPool::CachedFilters lookup;

    EXPECT_EQ (lookup.first (pool, &owner, 2), pool.findFilters (&owner, 2));
    EXPECT_EQ (lookup.first (otherPool, &owner, 2), otherPool.findFilters (&owner, 2));
    // The owner has 2 filters, so asking for 3 must give null, although the same lookup has
    // already found 2 for this owner.
    EXPECT_EQ (lookup.first (pool, &owner, 3), nullptr) << "more filters than the owner has";

    // The lookup must recover after a null result: the smaller count is asked for again and has to
    // be found.
    EXPECT_NE (lookup.first (pool, &owner, 2), nullptr);
    pool.discardAll();
    EXPECT_EQ (lookup.first (pool, &owner, 2), nullptr);
    // New filters may land at the address of the discarded ones, so an address alone cannot show
    // that a cached pointer is stale. The lookup has just returned null and must now find the new
    // filters, though the owner has 8 and 2 are asked for.
    pool.setLengths (&owner, 8, 16);
    EXPECT_EQ (lookup.first (pool, &owner, 2), pool.findFilters (&owner, 2));
}
