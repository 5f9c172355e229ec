#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

/** Largest magnitude over the last `window` samples, in amortised constant time.

    The stream is cut into segments of `window` samples. The window always spans the tail of
    the previous segment and the head of the current one, so its maximum is the previous
    segment's suffix maximum (formed once when the segment completes) against the running
    maximum of the current one: two comparisons per sample and no data-dependent branches,
    which matters on noise where a monotonic queue mispredicts constantly. Magnitudes are at
    least 0, so the zeroed history gives the maximum of what was pushed since a clear.
    `prepare` allocates; `setLength` and `process` never do. Audio thread.
*/
class SlidingMaxFilter
{
public:
    SlidingMaxFilter() = default;
    // Copies are made only while pools grow, never on the audio thread.
    SlidingMaxFilter (const SlidingMaxFilter& other);
    SlidingMaxFilter& operator= (const SlidingMaxFilter& other);

    /** Allocates room for windows up to max(1, length) samples; the window becomes that
        length. Clears the history. */
    void prepare (int length);

    /** Changes the window without allocating: 1 for length ≤ 0, capped at the prepared
        maximum. Clears the history. Prepares the filter first when it never was. */
    void setLength (int length);

    /** Pushes |x| (NaN counts as 0, infinity stays) and returns the maximum of the last
        `window` pushed values. */
    float process (float x) noexcept;

    /** `process` over `count` values: out[i] is what process (in[i]) would return. One
        segment run at a time, so the inner loop carries nothing but the running maximum. */
    void processBlock (const float* in, float* out, int count) noexcept;

    /** `processBlock` on two filters at once: the same values as a call on each. When both
        have the same window and position (two channels pushed together, as a pass's are) they
        share one loop, so its segment runs and their branches are paid once. */
    static void processBlockPair (SlidingMaxFilter& a, SlidingMaxFilter& b, const float* inA, const float* inB, float* outA,
        float* outB, int count) noexcept;

    /** Whether processBlockPair may use the processor's wider vectors (by default where it has
        them); the values are the same either way. For tests that cover both forms; not while
        audio runs. Returns whether they are used. */
    static bool useWideVectors (bool wanted) noexcept;

    /** `processBlock` on eight filters at once (filters[0..7], in[k] and out[k] the runs of
        filter k): the same values as a call on each. When all have the same window and position
        (eight channels pushed together) their segment runs are shared and their steps
        interleaved, so the maxima carried from one group of four to the next (and down each
        segment's suffix) run as eight chains side by side instead of one after another. */
    static void processBlockEight (SlidingMaxFilter* filters, const float* const* in, float* const* out, int count) noexcept;

    /** `processBlockEight` with eight values of a filter in one register where the processor
        runs AVX2 (its steps otherwise): the same values, in fewer steps. */
    static void processBlockEightWide (SlidingMaxFilter* filters, const float* const* in, float* const* out, int count) noexcept;

    /** Takes `window` magnitudes (+0 or more, no NaN) as the newest values, oldest first: every
        maximum from here on is the one pushing them would give, whatever was pushed before. */
    void takeWindow (const float* magnitudes) noexcept;

    /** `processBlockEightWide` with AVX-512's masked loads and stores where the processor has
        them: the last few values of a segment run, and the lowest few of a segment's suffix,
        take one masked group of eight in place of groups of four and single steps. The same
        values; the form processBlockEightWide runs where the processor lacks them. */
    static void processBlockEightMasked (SlidingMaxFilter* filters, const float* const* in, float* const* out, int count) noexcept;

    /** Zeroes the history and the sample count; keeps the window and the storage. */
    void clear() noexcept;

    /** What clear() does to every value the filter can read before it writes it again: the
        first window + 1 suffix maxima and the count. A segment's values are written before its
        end reads them, and a window change restarts the whole suffix, so the rest is left. */
    void forget() noexcept;

    /** Multiplies the history by a factor above 0, as if every value had been pushed so much
        larger: the maxima keep their places, since rounding keeps the order. */
    void scale (float factor) noexcept;

    /** The maximum of the last `window` pushed values: what the last `process` returned. */
    float heldMaximum() const noexcept { return maxLength > 0 ? std::max (runningMax, suffixMax[(size_t) position]) : 0.0f; }

    bool isPrepared() const noexcept { return maxLength > 0; }
    int getMaxLength() const noexcept { return maxLength; }
    int getWindow() const noexcept { return window; }

private:
    void restart() noexcept;
    /** The segment is complete: its suffix maxima serve the next window samples. */
    void completeSegment() noexcept;
    /** Values from..run of a segment run: their magnitudes (NaN as 0) into seg, y the running
        maximum m against the previous segment's suffix. Returns the running maximum after. */
    static float segmentRun (const float* x, float* seg, const float* suffix, float* y, int from, int run, float m) noexcept;
    /** Whether processBlock takes a run of `count` values as processBlockLong does. */
    bool takesLongRun (int count) const noexcept;
    // The longest window processBlockLong takes: its spans grow with it, the segments' steps do not.
    static constexpr int longRunWindowLimit = 64;
    /** processBlock over a run many windows long: the first window - 1 values as processBlock
        takes them, the rest by maxima over doubling spans (no segments, no branches), then the
        run's last window magnitudes as a complete segment, all later maxima depend on. */
    void processBlockLong (const float* in, float* out, int count) noexcept;
    /** processBlockPair's in-step form and completeSegment, eight values to a register. */
    static void processBlockPairWide (SlidingMaxFilter& a, SlidingMaxFilter& b, const float* inA, const float* inB, float* outA,
        float* outB, int count) noexcept;
    void completeSegmentWide() noexcept;
    /** completeSegment on eight filters of one window. */
    static void completeSegmentEight (SlidingMaxFilter* filters) noexcept;
    // The eight filters' segments and suffix areas, the suffixes' end marks set; and the new
    // segment's start once they are complete.
    static void beginSuffixesOfEight (SlidingMaxFilter* filters, const float** segments, float** suffixes) noexcept;
    static void startSegmentsOfEight (SlidingMaxFilter* filters) noexcept;
    static void completeSegmentEightWide (SlidingMaxFilter* filters) noexcept;
    static void completeSegmentEightMasked (SlidingMaxFilter* filters) noexcept;
    // The eight filters' segment runs: one value at a time, eight values of a filter in an AVX2
    // register, or that with the run's last few values in one masked group.
    enum class EightSteps { plain, wide, masked };
    template <EightSteps form>
    static void processBlockEightAs (SlidingMaxFilter* filters, const float* const* in, float* const* out, int count) noexcept;

    std::vector<float> suffixMax; // previous segment's suffix maxima, one spare 0 at the end
    std::vector<float> segment; // magnitudes of the current segment
    int maxLength = 0;
    int window = 1;
    int position = 0; // index in the current segment
    float runningMax = 0.0f; // maximum of the current segment so far
};

// Inline: called once per channel and frame from every limiter type.
inline float SlidingMaxFilter::process (float x) noexcept
{
    const auto v = std::isnan (x) ? 0.0f : std::abs (x);
    if (maxLength <= 0)
        return v;

    auto* seg = segment.data();
    const auto j = position;
    seg[j] = v;
    runningMax = std::max (runningMax, v);
    // Window: the current segment up to j and the previous one from j + 1 on.
    const auto out = std::max (runningMax, suffixMax.data()[j + 1]);

    if (j + 1 < window)
        position = j + 1;
    else
        completeSegment();
    return out;
}

inline float SlidingMaxFilter::segmentRun (const float* x, float* seg, const float* suffix, float* y, int from, int run,
    float m) noexcept
{
    auto j = from;
#if defined(__SSE2__)
    // Four at a time: the running maximum within a group by two shifted maxima, then against
    // the one carried in. Every value is +0 or more, so the zeros shifted in change nothing,
    // and a maximum is exact whatever the grouping.
    if (run - j >= 4)
    {
        const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        auto carried = _mm_set1_ps (m);
        for (; j + 4 <= run; j += 4)
        {
            const auto raw = _mm_loadu_ps (x + j);
            const auto v = _mm_and_ps (_mm_and_ps (raw, magnitudeBits), _mm_cmpord_ps (raw, raw)); // NaN -> 0
            _mm_storeu_ps (seg + j, v);
            auto t = _mm_max_ps (v, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (v), 4)));
            t = _mm_max_ps (t, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (t), 8)));
            t = _mm_max_ps (t, carried);
            _mm_storeu_ps (y + j, _mm_max_ps (t, _mm_loadu_ps (suffix + j)));
            carried = _mm_shuffle_ps (t, t, _MM_SHUFFLE (3, 3, 3, 3));
        }
        m = _mm_cvtss_f32 (carried);
    }
#endif
    for (; j < run; ++j)
    {
        const auto v = std::isnan (x[j]) ? 0.0f : std::abs (x[j]);
        seg[j] = v;
        m = std::max (m, v);
        y[j] = std::max (m, suffix[j]);
    }
    return m;
}

inline bool SlidingMaxFilter::takesLongRun (int count) const noexcept
{
    // Shorter runs do not pay for the first window - 1 values taken apart and the segment after.
    // The count first: short blocks, where every step counts, pay one comparison.
    const auto longRun = count >= 3 * window + 32;
#if defined(__GNUC__)
    if (! __builtin_expect (longRun, 0))
#else
    if (! longRun)
#endif
        return false;
    return window >= 2 && window <= longRunWindowLimit;
}

inline void SlidingMaxFilter::processBlock (const float* in, float* out, int count) noexcept
{
    if (maxLength <= 0)
    {
        for (int i = 0; i < count; ++i)
            out[i] = std::isnan (in[i]) ? 0.0f : std::abs (in[i]);
        return;
    }
    if (takesLongRun (count))
    {
        processBlockLong (in, out, count);
        return;
    }

    for (int i = 0; i < count;)
    {
        const auto j0 = position;
        const auto run = std::min (count - i, window - j0);
        auto* seg = segment.data() + j0;
        const auto* suffix = suffixMax.data() + j0 + 1;
        const auto* x = in + i;
        auto* y = out + i;
        runningMax = segmentRun (x, seg, suffix, y, 0, run, runningMax);
        i += run;

        if (j0 + run < window)
            position = j0 + run;
        else
            completeSegment();
    }
}
