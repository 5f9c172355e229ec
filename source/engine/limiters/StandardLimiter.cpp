#include "engine/limiters/StandardLimiter.h"
#include "core/ProcessorFeatures.h"
#include "engine/limiters/StandardLimiterBlock.h"
#include "engine/limiters/BandFrames.h"

#include "engine/limiters/DetectorRingOps.h"
#include "engine/limiters/InterleavedGains.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
    #include <immintrin.h>
#endif

namespace
{
constexpr float largestFinite = std::numeric_limits<float>::max();

// Four channels side by side in one register. Each lane runs the scalar operation, so the
// results are bit for bit those of a channel-by-channel pass (there is no fast-math and no
// reordering); conditions are lane masks and selects instead of branches.
using Lanes = float __attribute__ ((vector_size (16)));
using LaneMask = std::int32_t __attribute__ ((vector_size (16)));

Lanes load (const std::array<float, 8>& a, size_t k) noexcept
{
    Lanes v;
    std::memcpy (&v, a.data() + k, sizeof (Lanes));
    return v;
}

void store (std::array<float, 8>& a, size_t k, Lanes v) noexcept { std::memcpy (a.data() + k, &v, sizeof (Lanes)); }

// v − v is 0 for a finite v and NaN for an infinity or NaN (kept as written without fast-math).
LaneMask isFinite (Lanes v) noexcept { return (v - v) == 0.0f; }
LaneMask finiteNonNegative (Lanes v) noexcept { return (v >= 0.0f) & (v <= largestFinite); }
bool finiteNonNegative (float v) noexcept { return v >= 0.0f && v <= largestFinite; }
Lanes select (LaneMask m, Lanes a, Lanes b) noexcept { return m ? a : b; }

void linkPair (float& l, float& r, float s) noexcept
{
    const auto nl = std::max (l, s * r);
    const auto nr = std::max (r, s * l);
    l = nl;
    r = nr;
}

/** Stereo link of each band pair (l, r) with amount s > 0. */
template <int N>
void linkPairs (std::array<float, 8>& v, float s) noexcept
{
    for (int l = 0; l < N; l += 2)
        linkPair (v[(size_t) l], v[(size_t) l + 1], s);
}

/** The crest trackers of channels k to k + 3. The multiband pass guards the sample
    and its square; both guard the trackers, since a tracker left not finite would stay so. */
template <bool guardInput>
void trackCrest (StandardLimiter::State& st, const std::array<float, 8>& source, float alpha, size_t k) noexcept
{
    const auto beta = 1.0f - alpha;
    auto v = load (source, k);
    if constexpr (guardInput)
        v = select (isFinite (v), v, Lanes {});
    auto q = v * v;
    if constexpr (guardInput)
        q = select (finiteNonNegative (q), q, Lanes {});

    const auto decayed = alpha * load (st.peakSquared, k) + beta * q;
    const auto peak = select (q < decayed, decayed, q); // std::max (q, decayed)
    const auto mean = alpha * load (st.meanSquared, k) + beta * q;
    store (st.peakSquared, k, select (finiteNonNegative (peak), peak, Lanes {}));
    store (st.meanSquared, k, select (finiteNonNegative (mean), mean, Lanes {}));
}

/** Envelope, smoother and gain of channels k to k + 3. A smoother output that is not finite
    or below zero clears the channel's state values and gives gain 1 for that frame; the
    coefficients stay, so the next frame limits again. */
forcedinline void envelopeGain (StandardLimiter::State& st, LimiterStageResult& result, size_t k) noexcept
{
    auto& f = st.smoothers;
    const auto level = load (st.levels, k);
    const auto previous = load (st.envelope, k);
    const auto c = select (level > previous, load (st.attackCoef, k), load (st.releaseCoef, k));
    const auto e = level + (previous - level) * c;
    const auto in = select (finiteNonNegative (e), e, Lanes {});
    store (st.envelope, k, select (isFinite (e), e, Lanes {})); // a non-finite envelope would never recover

    const auto x1 = load (f.x1, k), x2 = load (f.x2, k), y1 = load (f.y1, k), y2 = load (f.y2, k);
    const auto y = load (f.b0, k) * in + load (f.b1, k) * x1 + load (f.b2, k) * x2 - load (f.a1, k) * y1 - load (f.a2, k) * y2;
    const auto keep = finiteNonNegative (y);
    store (f.x2, k, select (keep, x1, Lanes {}));
    store (f.x1, k, select (keep, in, Lanes {}));
    store (f.y2, k, select (keep, y1, Lanes {}));
    store (f.y1, k, select (keep, y, Lanes {}));
    store (result.gains, k, select (keep & (y > 1.0f), 1.0f / y, Lanes {} + 1.0f));
}

// The envelope coefficients of the set times, for up to four bands; `has` is false for a
// time of 0 or less, which leaves the channel's coefficient as it was.
struct BandCoefficients
{
    float attack[4] {}, release[4] {};
    bool hasAttack[4] {}, hasRelease[4] {};

    BandCoefficients (StandardLimiter::State& st, const float* attackMs, const float* releaseMs, int bands, double fs) noexcept
    {
        for (int b = 0; b < bands; ++b)
        {
            hasAttack[b] = st.bandAttackCache[(size_t) b].get (attackMs[b], fs, 1.0f, attack[b]);
            hasRelease[b] = st.bandReleaseCache[(size_t) b].get (releaseMs[b], fs, 1.0f, release[b]);
        }
    }

    /** Channel k takes band (k / 2) when `perBand`, else band 0. */
    template <int N>
    void apply (StandardLimiter::State& st, bool perBand) const noexcept
    {
        for (int k = 0; k < N; ++k)
        {
            const auto band = perBand ? k / 2 : 0;
            if (hasAttack[band])
                st.attackCoef[(size_t) k] = attack[band];
            if (hasRelease[band])
                st.releaseCoef[(size_t) k] = release[band];
        }
    }
};

// The automatic times from the crest factor. Same values as autoEnvelopeUpdate; the
// exponentials come from per-channel caches keyed on their argument.
void applyCrest (StandardLimiter::State& st, int k, double fs, float attackMs, float releaseMs,
    const StandardLimiter::Settings& s) noexcept
{
    const auto ms = st.meanSquared[(size_t) k];
    float crest = 1.0f;
    if (ms > 0.0f)
    {
        crest = std::sqrt (st.peakSquared[(size_t) k] / ms);
        if (! (crest > 0.0f))
            return;
    }
    if (! (fs > 0.0))
        return;

    const auto a = 2.0f * attackMs / crest;
    const auto r = 2.0f * releaseMs / crest - a;
    if (s.autoAttack)
        st.autoAttackCache[(size_t) k].get (std::max (0.05f, a), fs, 1.0f, st.attackCoef[(size_t) k]);
    if (s.autoRelease)
        st.autoReleaseCache[(size_t) k].get (std::max (0.05f, r), fs, 1.0f, st.releaseCoef[(size_t) k]);
}

// Out of line so that the per-frame path stays small: runs only when the lookahead window
// changed or a channel has no prepared sliding maximum.
[[gnu::noinline]] float writeAndRefill (LimiterEngine::DetectorRing& ring, SlidingMaxFilter* filter, int k, float a,
    int lookahead) noexcept
{
    return DetectorRingOps::writeAndWindowMax (ring, filter, k, a, lookahead);
}

// One call's view of a detector ring: its shape, the clamped lookahead and the channels'
// sliding maxima, read once per call instead of once per channel.
struct RingPass
{
    RingPass (LimiterEngine::DetectorRing& r, SlidingMaxFilterPool& pool, SlidingMaxFilterPool::CachedFilters& lookup,
        int channelsWanted, int lookaheadSamples) noexcept
        : ring (r), data (r.buffer.getArrayOfWritePointers()), length (r.buffer.getNumSamples()), channels (length < 1 ? 0 : std::min (channelsWanted, r.buffer.getNumChannels())), lookahead (lookaheadSamples), readLookahead (DetectorRingOps::clampLookahead (lookaheadSamples, length)), window (std::max (1, std::min (length, lookaheadSamples))), filters (lookup.first (pool, r.owner(), channelsWanted)), pool (pool)
    {
        // The channels of a pass are written together, so their write positions agree; the
        // read and write positions are then worked out once for all of them.
        const auto first = r.writePos[0];
        uniform = channels > 0 && first >= 0 && first < length;
        for (size_t k = 1; k < (size_t) channels; ++k)
            uniform = uniform && r.writePos[k] == first;
        if (uniform)
        {
            writeIndex = first;
            nextWrite = first + 1 == length ? 0 : first + 1;
            readIndex = first - readLookahead;
            if (readIndex < 0)
                readIndex += length;
            nextRead = readIndex + 1 == length ? 0 : readIndex + 1;
        }

        // Every channel present with its sliding maximum set for this window: the usual case,
        // which `detect` runs without per-channel checks.
        ready = uniform && channels == channelsWanted && filters != nullptr;
        for (int k = 0; ready && k < channels; ++k)
            ready = filters[k].getWindow() == window && filters[k].getMaxLength() >= window;
    }

    /** For channels 0 to N − 1: the delayed magnitudes, then the ring writes and the window
        maxima, or in hold mode the peak holds' values. */
    template <size_t N, typename PeakHolds>
    void detect (const float* x, bool hold, PeakHolds& peakHolds, std::array<float, 8>& delayed,
        std::array<float, 8>& detected) noexcept
    {
        if (! ready)
        {
            for (size_t k = 0; k < N; ++k)
            {
                const auto a = std::abs (x[k]);
                delayed[k] = readDelayed ((int) k);
                const auto windowMax = writeAndWindowMax ((int) k, a);
                detected[k] = hold ? peakHolds[k].push (a) : windowMax;
            }
            return;
        }

        for (size_t k = 0; k < N; ++k)
        {
            const auto a = std::abs (x[k]);
            delayed[k] = data[k][readIndex];
            data[k][writeIndex] = a;
            detected[k] = filters[k].process (a);
        }
        if (hold) // after the window maxima, which still run
            for (size_t k = 0; k < N; ++k)
                detected[k] = peakHolds[k].push (std::abs (x[k]));
        for (size_t k = 0; k < N; ++k)
        {
            ring.readPos[k] = nextRead;
            ring.writePos[k] = nextWrite;
        }
    }

    SlidingMaxFilter* filter (int k) const noexcept
    {
        return filters != nullptr ? filters + k : pool.findFilter (ring.owner(), k);
    }

    /** The magnitude L samples behind the write position (read before the write); records
        the read position. 0 for a channel the ring does not have. */
    float readDelayed (int k) noexcept
    {
        if (k >= channels)
            return 0.0f;
        if (uniform)
        {
            ring.readPos[(size_t) k] = nextRead;
            return data[k][readIndex];
        }
        auto p = std::max (0, ring.writePos[(size_t) k]);
        if (p >= length)
            p %= length;
        auto i = p - readLookahead;
        if (i < 0)
            i += length;
        ring.readPos[(size_t) k] = i + 1 == length ? 0 : i + 1;
        return data[k][i];
    }

    /** Writes a and returns the lookahead maximum; a for a channel the ring does not have. */
    float writeAndWindowMax (int k, float a) noexcept
    {
        if (k >= channels)
            return a;
        auto* f = filter (k);
        if (f == nullptr || f->getWindow() != window || f->getMaxLength() < window)
            return writeAndRefill (ring, f, k, a, lookahead);

        auto& wp = ring.writePos[(size_t) k];
        if (uniform)
        {
            data[k][writeIndex] = a;
            wp = nextWrite;
        }
        else
        {
            if (wp < 0 || wp >= length)
                wp = 0;
            data[k][wp] = a;
            wp = wp + 1 == length ? 0 : wp + 1;
        }
        return f->process (a);
    }

    LimiterEngine::DetectorRing& ring;
    float* const* data;
    const int length, channels, lookahead, readLookahead, window;
    SlidingMaxFilter* const filters;
    SlidingMaxFilterPool& pool;
    bool uniform = false, ready = false;
    int writeIndex = 0, nextWrite = 0, readIndex = 0, nextRead = 0;
};

} // namespace

/** A full-band run's frame-to-frame chain as plainFullBandFramesBody forms it: its levels and
    crest sources in (left, right) pairs, the smoothed outputs, and the values the chain carries
    from frame to frame. It runs on its own, or beside the band pass's chain. */
struct StandardLimiterBlock::FullBandChain
{
    static constexpr int most = fullBandRunFrames;
    struct Registers
    {
        __m128 attack, release, b0, b1, b2, a1, a2, envelope, x1, x2, y1, y2, crest, alpha, beta, below;
    };
    alignas (16) float levels[2 * most + 4], sources[2 * most + 4], smoothed[2 * most + 4];
    Registers registers;
    int count = 0;
    bool ran = false;
};

namespace
{
using FullBandChain = StandardLimiterBlock::FullBandChain;

[[gnu::always_inline]] inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p)));
}

/** Frame i of a full-band chain. The coefficient is chosen while the distance is formed (a
    comparison and a choice take no longer than the subtraction), so the chain from one
    envelope to the next is a subtraction, a product and a sum; the product is the one the
    choice of products would have kept. */
[[gnu::always_inline]] inline void fullBandChainStep (FullBandChain::Registers& c, const float* levels, const float* sources,
    float* smoothed, int i) noexcept
{
    const auto v = loadPair (sources + 2 * i);
    const auto q = _mm_mul_ps (v, v);
    const auto decayed = _mm_add_ps (_mm_mul_ps (c.alpha, c.crest), _mm_mul_ps (c.beta, _mm_movelh_ps (q, q)));
    // The peak: std::max (q, decayed) as (decayed > q ? decayed : q); the mean: decayed
    // (−∞ where it is NaN, so it stays out of range).
    c.crest = _mm_max_ps (decayed, _mm_movelh_ps (q, c.below));

    const auto level = loadPair (levels + 2 * i);
    const auto toward = _mm_sub_ps (c.envelope, level);
    const auto rising = _mm_cmpgt_ps (level, c.envelope);
    const auto k = _mm_or_ps (_mm_and_ps (rising, c.attack), _mm_andnot_ps (rising, c.release));
    c.envelope = _mm_add_ps (level, _mm_mul_ps (toward, k));

    const auto y = _mm_sub_ps (_mm_sub_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (c.b0, c.envelope), _mm_mul_ps (c.b1, c.x1)),
                                               _mm_mul_ps (c.b2, c.x2)),
                                   _mm_mul_ps (c.a1, c.y1)),
        _mm_mul_ps (c.a2, c.y2));
    c.x2 = c.x1;
    c.x1 = c.envelope;
    c.y2 = c.y1;
    c.y1 = y;
    _mm_storel_pi (reinterpret_cast<__m64*> (smoothed + 2 * i), y);
}

/** The whole chain on its own, its carried values in registers. */
[[gnu::always_inline]] inline void fullBandChainRun (FullBandChain& chain) noexcept
{
    auto r = chain.registers;
    // The count as a local: the stores of the outputs could reach it through `chain` otherwise.
    const auto count = chain.count;
    for (int i = 0; i < count; ++i)
        fullBandChainStep (r, chain.levels, chain.sources, chain.smoothed, i);
    chain.registers = r;
    chain.ran = true;
}

/** The set-up of the full-band envelope, crest and smoother steps of `count` frames with fixed coefficients
    (no automatic times), their state in registers, both channels in one vector. The per-frame
    pass guards every carried value against leaving the finite, non-negative range; here the
    frames run unguarded and only record whether any guard would have acted. Where none would,
    every value is the guarded pass's and the state is kept; otherwise nothing is kept and
    false is returned, so the caller runs the frames through the guarded steps. So is it when
    the state's idle channels 2 and 3 (which the per-frame pass carries beside the two) are not
    at rest: at rest they stay so, and are left out. The envelope's coefficient is chosen beside
    the subtraction, off the frame-to-frame chain; the crest tracker's peak and mean of both
    channels share one register. */
[[gnu::always_inline]] inline bool fullBandChainPrepare (FullBandChain& c, StandardLimiter::State& st, const float* detectedL,
    const float* detectedR, const float* crestL, const float* crestR, int count, float threshold, float link, float crestCoef) noexcept
{
    if (count < 1 || count > FullBandChain::most)
        return false;

    auto& f = st.smoothers;
    float idle[16];
    const std::array<float, 8>* idleFields[] = { &st.levels, &st.envelope, &f.x1, &f.x2, &f.y1, &f.y2, &st.peakSquared,
        &st.meanSquared };
    for (size_t j = 0; j < std::size (idleFields); ++j)
    {
        idle[2 * j] = (*idleFields[j])[2];
        idle[2 * j + 1] = (*idleFields[j])[3];
    }
    uint32_t idleBits = 0;
    for (const auto v : idle)
    {
        uint32_t b;
        std::memcpy (&b, &v, sizeof (b));
        idleBits |= b;
    }
    if (idleBits != 0)
        return false;

    // Levels and crest sources of the frames, as the per-frame pass forms them, frame by frame
    // in (left, right) pairs.
    auto* levels = c.levels;
    auto* sources = c.sources;
    for (int i = 0; i < count; ++i)
    {
        const auto l = detectedL[i] / threshold, r = detectedR[i] / threshold;
        levels[2 * i] = link > 0.0f ? std::max (l, link * r) : l;
        levels[2 * i + 1] = link > 0.0f ? std::max (r, link * l) : r;
        const auto cl = crestL[i], cr = crestR[i];
        sources[2 * i] = link > 0.0f ? std::max (cl, link * cr) : cl;
        sources[2 * i + 1] = link > 0.0f ? std::max (cr, link * cl) : cr;
    }

    auto& r = c.registers;
    r.attack = loadPair (st.attackCoef.data());
    r.release = loadPair (st.releaseCoef.data());
    r.b0 = loadPair (f.b0.data());
    r.b1 = loadPair (f.b1.data());
    r.b2 = loadPair (f.b2.data());
    r.a1 = loadPair (f.a1.data());
    r.a2 = loadPair (f.a2.data());
    r.envelope = loadPair (st.envelope.data());
    r.x1 = loadPair (f.x1.data());
    r.x2 = loadPair (f.x2.data());
    r.y1 = loadPair (f.y1.data());
    r.y2 = loadPair (f.y2.data());
    // Peak and mean of the squares: (peak left, peak right, mean left, mean right).
    r.crest = _mm_setr_ps (st.peakSquared[0], st.peakSquared[1], st.meanSquared[0], st.meanSquared[1]);
    r.alpha = _mm_set1_ps (crestCoef);
    r.beta = _mm_set1_ps (1.0f - crestCoef);
    r.below = _mm_set1_ps (-std::numeric_limits<float>::infinity());
    const auto zero = _mm_setzero_ps(), unit = _mm_set1_ps (1.0f), largest = _mm_set1_ps (largestFinite);
    const auto usable = [&] (__m128 v, __m128 top) { return _mm_and_ps (_mm_cmpge_ps (v, zero), _mm_cmple_ps (v, top)); };

    // The frames run unguarded and the guards' conditions are settled outside the loop. With
    // the levels finite and at least 0, the shares within [0, 1] and the envelope so at the
    // start, the envelope stays at least 0 and, once not finite, stays so. With the crest
    // tracker's peak and mean so at the start and its coefficient in (0, 1], the mean takes
    // every square, so a square or a sum that is not finite leaves it (or the peak) not finite
    // to the end. The smoother's outputs are all looked at after the loop.
    auto start = _mm_and_ps (_mm_and_ps (usable (r.attack, unit), usable (r.release, unit)),
        _mm_and_ps (usable (r.envelope, largest), usable (r.crest, largest)));
    if (_mm_movemask_ps (start) != 15 || ! (crestCoef > 0.0f && crestCoef <= 1.0f))
        return false;
    auto levelsUsable = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    {
        int j = 0;
        for (; j + 4 <= 2 * count; j += 4)
            levelsUsable = _mm_and_ps (levelsUsable, usable (_mm_load_ps (levels + j), largest));
        if (j < 2 * count)
            levelsUsable = _mm_and_ps (levelsUsable, usable (loadPair (levels + j), largest));
    }
    if (_mm_movemask_ps (levelsUsable) != 15)
        return false;
    c.count = count;
    c.ran = false;
    return true;
}

/** After the chain: where no guard of the guarded pass would have acted, the gains and the
    state; otherwise false, nothing kept. */
[[gnu::always_inline]] inline bool fullBandChainFinish (const FullBandChain& c, StandardLimiter::State& st, float* gainsL,
    float* gainsR) noexcept
{
    const auto& r = c.registers;
    const auto count = c.count;
    const auto* smoothed = c.smoothed;
    const auto zero = _mm_setzero_ps(), largest = _mm_set1_ps (largestFinite);
    const auto usable = [&] (__m128 v, __m128 top) { return _mm_and_ps (_mm_cmpge_ps (v, zero), _mm_cmple_ps (v, top)); };
    auto kept = _mm_and_ps (usable (r.envelope, largest), usable (r.crest, largest));
    {
        int j = 0;
        for (; j + 4 <= 2 * count; j += 4)
            kept = _mm_and_ps (kept, usable (_mm_load_ps (smoothed + j), largest));
        if (j < 2 * count)
            kept = _mm_and_ps (kept, usable (loadPair (smoothed + j), largest));
    }
    if (_mm_movemask_ps (kept) != 15)
        return false;

    gainsFromInterleavedLevels (smoothed, gainsL, gainsR, count);

    auto& f = st.smoothers;
    float lanes[4];
    const auto keepPair = [&lanes] (__m128 v, std::array<float, 8>& field)
    {
        _mm_storeu_ps (lanes, v);
        field[0] = lanes[0];
        field[1] = lanes[1];
    };
    keepPair (r.envelope, st.envelope);
    keepPair (r.x1, f.x1);
    keepPair (r.x2, f.x2);
    keepPair (r.y1, f.y1);
    keepPair (r.y2, f.y2);
    _mm_storeu_ps (lanes, r.crest);
    st.peakSquared[0] = lanes[0];
    st.peakSquared[1] = lanes[1];
    st.meanSquared[0] = lanes[2];
    st.meanSquared[1] = lanes[3];
    st.levels[0] = c.levels[2 * count - 2];
    st.levels[1] = c.levels[2 * count - 1];
    return true;
}

[[gnu::always_inline]] inline bool plainFullBandFramesBody (StandardLimiter::State& st, const float* detectedL,
    const float* detectedR, const float* crestL, const float* crestR, int count, float threshold, float link, float crestCoef,
    float* gainsL, float* gainsR) noexcept
{
    FullBandChain c;
    if (! fullBandChainPrepare (c, st, detectedL, detectedR, crestL, crestR, count, threshold, link, crestCoef))
        return false;
    fullBandChainRun (c);
    return fullBandChainFinish (c, st, gainsL, gainsR);
}

bool fullBandChainPrepareNarrow (FullBandChain& c, StandardLimiter::State& st, const float* detectedL, const float* detectedR,
    const float* crestL, const float* crestR, int count, float threshold, float link, float crestCoef) noexcept
{
    return fullBandChainPrepare (c, st, detectedL, detectedR, crestL, crestR, count, threshold, link, crestCoef);
}

bool fullBandChainFinishNarrow (const FullBandChain& c, StandardLimiter::State& st, float* gainsL, float* gainsR) noexcept
{
    return fullBandChainFinish (c, st, gainsL, gainsR);
}

bool plainFullBandFrames (StandardLimiter::State& st, const float* detectedL, const float* detectedR, const float* crestL,
    const float* crestR, int count, float threshold, float link, float crestCoef, float* gainsL, float* gainsR) noexcept
{
    return plainFullBandFramesBody (st, detectedL, detectedR, crestL, crestR, count, threshold, link, crestCoef, gainsL, gainsR);
}

Lanes loadRow (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof (Lanes));
    return v;
}

/** linkPair on the (left, right) pairs of four lanes, as std::max takes the larger. */
Lanes linkLanes (Lanes v, float s) noexcept
{
#if defined(__clang__)
    const Lanes swapped = __builtin_shufflevector (v, v, 1, 0, 3, 2);
#else
    const Lanes swapped = __builtin_shuffle (v, LaneMask { 1, 0, 3, 2 });
#endif
    const auto scaled = s * swapped;
    return v < scaled ? scaled : v;
}

/** The per-frame band steps (levels, link, crest trackers, envelopes, smoothers and gains) of
    `count` frames with fixed coefficients, every carried value of the eight channels in
    registers from the first frame to the last. Each lane takes the operations of the
    per-frame pass in its order, guards included, so the gains and the state are its own.
    Frame i's window maxima are detected[i], its crest sources crest[i]. */
void plainBandFrames (StandardLimiter::State& st, const float (*detected)[8], const float (*crest)[8],
    const float (*bandThresholds)[4], int count, float link, float crestCoef, float (*gains)[8]) noexcept
{
    auto& f = st.smoothers;
    const Lanes attack[2] = { load (st.attackCoef, 0), load (st.attackCoef, 4) };
    const Lanes release[2] = { load (st.releaseCoef, 0), load (st.releaseCoef, 4) };
    const Lanes b0[2] = { load (f.b0, 0), load (f.b0, 4) }, b1[2] = { load (f.b1, 0), load (f.b1, 4) };
    const Lanes b2[2] = { load (f.b2, 0), load (f.b2, 4) }, a1[2] = { load (f.a1, 0), load (f.a1, 4) };
    const Lanes a2[2] = { load (f.a2, 0), load (f.a2, 4) };
    Lanes envelope[2] = { load (st.envelope, 0), load (st.envelope, 4) };
    Lanes x1[2] = { load (f.x1, 0), load (f.x1, 4) }, x2[2] = { load (f.x2, 0), load (f.x2, 4) };
    Lanes y1[2] = { load (f.y1, 0), load (f.y1, 4) }, y2[2] = { load (f.y2, 0), load (f.y2, 4) };
    Lanes peak[2] = { load (st.peakSquared, 0), load (st.peakSquared, 4) };
    Lanes mean[2] = { load (st.meanSquared, 0), load (st.meanSquared, 4) };
    Lanes levels[2] = { load (st.levels, 0), load (st.levels, 4) };
    const auto alpha = crestCoef, beta = 1.0f - crestCoef;
    const Lanes zero {}, one = zero + 1.0f;

    for (int i = 0; i < count; ++i)
    {
        float thresholds[4];
        for (size_t b = 0; b < 4; ++b)
        {
            const auto t = bandThresholds[i][b];
            thresholds[b] = (! std::isfinite (t) || t <= 1.0e-6f) ? 1.0e-6f : t;
        }
        const Lanes bandPairThresholds[2] = { { thresholds[0], thresholds[0], thresholds[1], thresholds[1] },
            { thresholds[2], thresholds[2], thresholds[3], thresholds[3] } };

        for (size_t h = 0; h < 2; ++h)
        {
            auto level = loadRow (detected[i] + 4 * h) / bandPairThresholds[h];
            level = select (finiteNonNegative (level), level, zero);
            auto source = loadRow (crest[i] + 4 * h);
            if (link > 0.0f)
            {
                level = linkLanes (level, link);
                level = select (finiteNonNegative (level), level, zero);
                source = linkLanes (source, link);
            }
            levels[h] = level;

            source = select (isFinite (source), source, zero);
            auto q = source * source;
            q = select (finiteNonNegative (q), q, zero);
            const auto decayed = alpha * peak[h] + beta * q;
            const auto newPeak = select (q < decayed, decayed, q);
            const auto newMean = alpha * mean[h] + beta * q;
            peak[h] = select (finiteNonNegative (newPeak), newPeak, zero);
            mean[h] = select (finiteNonNegative (newMean), newMean, zero);

            const auto c = select (level > envelope[h], attack[h], release[h]);
            const auto e = level + (envelope[h] - level) * c;
            const auto in = select (finiteNonNegative (e), e, zero);
            envelope[h] = select (isFinite (e), e, zero);

            const auto y = b0[h] * in + b1[h] * x1[h] + b2[h] * x2[h] - a1[h] * y1[h] - a2[h] * y2[h];
            const auto keep = finiteNonNegative (y);
            x2[h] = select (keep, x1[h], zero);
            x1[h] = select (keep, in, zero);
            y2[h] = select (keep, y1[h], zero);
            y1[h] = select (keep, y, zero);
            const auto g = select (keep & (y > 1.0f), 1.0f / y, one);
            std::memcpy (gains[i] + 4 * h, &g, sizeof (g));
        }
    }

    for (size_t h = 0; h < 2; ++h)
    {
        const auto k = 4 * h;
        store (st.envelope, k, envelope[h]);
        store (f.x1, k, x1[h]);
        store (f.x2, k, x2[h]);
        store (f.y1, k, y1[h]);
        store (f.y2, k, y2[h]);
        store (st.peakSquared, k, peak[h]);
        store (st.meanSquared, k, mean[h]);
        store (st.levels, k, levels[h]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
    #define KORVANE_BAND_AVX2 1

// Whether this processor runs AVX2: plainBandFrames' eight lanes in one register instead of two.
const bool haveAvx2 = processorRunsAvx2();
bool wideVectors = haveAvx2;

/** plainFullBandFrames compiled for AVX2 (three-operand forms, fewer register copies on the
    frame-to-frame chain); the same operations in the same order, no fused multiply-adds. */
__attribute__ ((target ("avx2,no-fma"))) bool plainFullBandFramesWide (StandardLimiter::State& st, const float* detectedL,
    const float* detectedR, const float* crestL, const float* crestR, int count, float threshold, float link, float crestCoef,
    float* gainsL, float* gainsR) noexcept
{
    return plainFullBandFramesBody (st, detectedL, detectedR, crestL, crestR, count, threshold, link, crestCoef, gainsL, gainsR);
}

// Where the processor has AVX-512's narrow forms the same copy has twice the registers: the
// coefficients and the state stay in them across the frames instead of being reloaded from the
// stack on every one. AVX-512 brings fused multiply-adds with it, so contraction is off by name.
const bool haveAvx512 = haveAvx2 && processorRunsAvx512Vl();
bool widestVectors = haveAvx512;

__attribute__ ((target ("avx2,avx512f,avx512vl"), optimize ("fp-contract=off"))) bool plainFullBandFramesWider (
    StandardLimiter::State& st, const float* detectedL, const float* detectedR, const float* crestL, const float* crestR,
    int count, float threshold, float link, float crestCoef, float* gainsL, float* gainsR) noexcept
{
    return plainFullBandFramesBody (st, detectedL, detectedR, crestL, crestR, count, threshold, link, crestCoef, gainsL, gainsR);
}

// A waiting full-band chain's set-up and its gains, compiled for AVX2 where the processor has it.
__attribute__ ((target ("avx2,no-fma"))) bool fullBandChainPrepareWide (FullBandChain& c, StandardLimiter::State& st,
    const float* detectedL, const float* detectedR, const float* crestL, const float* crestR, int count, float threshold,
    float link, float crestCoef) noexcept
{
    return fullBandChainPrepare (c, st, detectedL, detectedR, crestL, crestR, count, threshold, link, crestCoef);
}

__attribute__ ((target ("avx2,no-fma"))) bool fullBandChainFinishWide (const FullBandChain& c, StandardLimiter::State& st,
    float* gainsL, float* gainsR) noexcept
{
    return fullBandChainFinish (c, st, gainsL, gainsR);
}

// The lane helpers of the wide form, compiled for AVX2 as it is.
__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 selectWide (__m256 mask, __m256 a, __m256 b) noexcept
{
    return _mm256_blendv_ps (b, a, mask);
}

__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 finiteNonNegativeWide (__m256 largest, __m256 v) noexcept
{
    return _mm256_and_ps (_mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_GE_OQ), _mm256_cmp_ps (v, largest, _CMP_LE_OQ));
}

// max (v, s · partner) as linkPair takes it: (v < scaled ? scaled : v).
__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 linkWide (__m256 amount, __m256 v) noexcept
{
    const auto scaled = _mm256_mul_ps (amount, _mm256_permute_ps (v, 0xb1));
    return selectWide (_mm256_cmp_ps (v, scaled, _CMP_LT_OQ), scaled, v);
}

/** plainBandFrames with the eight channels in one register, lane by lane the same operations
    (no fused multiply-adds: each product is rounded before its sum, as in the narrow form). */
__attribute__ ((target ("avx2,no-fma"))) void plainBandFramesWide (StandardLimiter::State& st, const float (*detected)[8],
    const float (*crest)[8], const float (*bandThresholds)[4], int count, float link, float crestCoef, float (*gains)[8]) noexcept
{
    auto& f = st.smoothers;
    const auto attack = _mm256_loadu_ps (st.attackCoef.data()), release = _mm256_loadu_ps (st.releaseCoef.data());
    const auto b0 = _mm256_loadu_ps (f.b0.data()), b1 = _mm256_loadu_ps (f.b1.data()), b2 = _mm256_loadu_ps (f.b2.data());
    const auto a1 = _mm256_loadu_ps (f.a1.data()), a2 = _mm256_loadu_ps (f.a2.data());
    auto envelope = _mm256_loadu_ps (st.envelope.data());
    auto x1 = _mm256_loadu_ps (f.x1.data()), x2 = _mm256_loadu_ps (f.x2.data());
    auto y1 = _mm256_loadu_ps (f.y1.data()), y2 = _mm256_loadu_ps (f.y2.data());
    auto peak = _mm256_loadu_ps (st.peakSquared.data()), mean = _mm256_loadu_ps (st.meanSquared.data());
    auto levels = _mm256_loadu_ps (st.levels.data());
    const auto alpha = _mm256_set1_ps (crestCoef), beta = _mm256_set1_ps (1.0f - crestCoef);
    const auto zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    const auto largest = _mm256_set1_ps (largestFinite), smallest = _mm256_set1_ps (1.0e-6f);
    const auto amount = _mm256_set1_ps (link);
    const auto pairs = _mm256_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3);
    for (int i = 0; i < count; ++i)
    {
        // (! finite or t <= 1e-6) ? 1e-6 : t, each band's threshold over both its channels.
        const auto t = _mm256_permutevar8x32_ps (_mm256_castps128_ps256 (_mm_loadu_ps (bandThresholds[i])), pairs);
        const auto usable = _mm256_and_ps (_mm256_cmp_ps (t, smallest, _CMP_GT_OQ), _mm256_cmp_ps (t, largest, _CMP_LE_OQ));
        const auto thresholds = selectWide (usable, t, smallest);

        auto level = _mm256_div_ps (_mm256_loadu_ps (detected[i]), thresholds);
        level = selectWide (finiteNonNegativeWide (largest, level), level, zero);
        auto source = _mm256_loadu_ps (crest[i]);
        if (link > 0.0f)
        {
            level = linkWide (amount, level);
            level = selectWide (finiteNonNegativeWide (largest, level), level, zero);
            source = linkWide (amount, source);
        }
        levels = level;

        source = selectWide (_mm256_cmp_ps (_mm256_sub_ps (source, source), zero, _CMP_EQ_OQ), source, zero);
        auto q = _mm256_mul_ps (source, source);
        q = selectWide (finiteNonNegativeWide (largest, q), q, zero);
        const auto decayed = _mm256_add_ps (_mm256_mul_ps (alpha, peak), _mm256_mul_ps (beta, q));
        const auto newPeak = selectWide (_mm256_cmp_ps (q, decayed, _CMP_LT_OQ), decayed, q);
        const auto newMean = _mm256_add_ps (_mm256_mul_ps (alpha, mean), _mm256_mul_ps (beta, q));
        peak = selectWide (finiteNonNegativeWide (largest, newPeak), newPeak, zero);
        mean = selectWide (finiteNonNegativeWide (largest, newMean), newMean, zero);

        const auto c = selectWide (_mm256_cmp_ps (level, envelope, _CMP_GT_OQ), attack, release);
        const auto e = _mm256_add_ps (level, _mm256_mul_ps (_mm256_sub_ps (envelope, level), c));
        const auto in = selectWide (finiteNonNegativeWide (largest, e), e, zero);
        envelope = selectWide (_mm256_cmp_ps (_mm256_sub_ps (e, e), zero, _CMP_EQ_OQ), e, zero);

        const auto y = _mm256_sub_ps (_mm256_sub_ps (_mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (b0, in), _mm256_mul_ps (b1, x1)),
                                                         _mm256_mul_ps (b2, x2)),
                                          _mm256_mul_ps (a1, y1)),
            _mm256_mul_ps (a2, y2));
        const auto keep = finiteNonNegativeWide (largest, y);
        x2 = selectWide (keep, x1, zero);
        x1 = selectWide (keep, in, zero);
        y2 = selectWide (keep, y1, zero);
        y1 = selectWide (keep, y, zero);
        const auto limiting = _mm256_and_ps (keep, _mm256_cmp_ps (y, one, _CMP_GT_OQ));
        _mm256_storeu_ps (gains[i], selectWide (limiting, _mm256_div_ps (one, y), one));
    }

    _mm256_storeu_ps (st.envelope.data(), envelope);
    _mm256_storeu_ps (f.x1.data(), x1);
    _mm256_storeu_ps (f.x2.data(), x2);
    _mm256_storeu_ps (f.y1.data(), y1);
    _mm256_storeu_ps (f.y2.data(), y2);
    _mm256_storeu_ps (st.peakSquared.data(), peak);
    _mm256_storeu_ps (st.meanSquared.data(), mean);
    _mm256_storeu_ps (st.levels.data(), levels);
}

// The lanes of v within [0, 1].
__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 withinUnitWide (__m256 v) noexcept
{
    return _mm256_and_ps (_mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_GE_OQ), _mm256_cmp_ps (v, _mm256_set1_ps (1.0f), _CMP_LE_OQ));
}

// v where the mask's lane is set, else 0 (the mask's lanes all ones or all zeros).
__attribute__ ((target ("avx2,no-fma"), always_inline)) inline __m256 keepWide (__m256 mask, __m256 v) noexcept
{
    return _mm256_and_ps (mask, v);
}

/** plainBandFramesWide with its frame-to-frame chains unguarded: the envelope's coefficient is
    chosen beside the subtraction (off the chain), the peak is one maximum, and the
    carried values are only watched. With the levels and squares guarded as before, the envelope
    (a level plus a share of its distance, the share within [0, 1]), the peak and the mean cannot
    go below 0, and once one of them or the smoother's output is not finite it stays so (an
    infinity times 0 is NaN): so the smoother's least output over the frames and the last state
    tell whether any guard of the guarded form would have acted. Where none would, the gains
    and the state are that form's; otherwise nothing is kept and false is returned. */
template <bool linked, bool withGuard>
__attribute__ ((target ("avx2,no-fma"), always_inline)) inline bool plainBandFramesUnguardedBody (StandardLimiter::State& st,
    const float (*detected)[8], const float (*crest)[8], const float (*bandThresholds)[4], int count, float link,
    float crestCoef, float (*gains)[8], FullBandChain* guard) noexcept
{
    auto& f = st.smoothers;
    const auto attack = _mm256_loadu_ps (st.attackCoef.data()), release = _mm256_loadu_ps (st.releaseCoef.data());
    const auto b0 = _mm256_loadu_ps (f.b0.data()), b1 = _mm256_loadu_ps (f.b1.data()), b2 = _mm256_loadu_ps (f.b2.data());
    const auto a1 = _mm256_loadu_ps (f.a1.data()), a2 = _mm256_loadu_ps (f.a2.data());
    auto envelope = _mm256_loadu_ps (st.envelope.data());
    auto x1 = _mm256_loadu_ps (f.x1.data()), x2 = _mm256_loadu_ps (f.x2.data());
    auto y1 = _mm256_loadu_ps (f.y1.data()), y2 = _mm256_loadu_ps (f.y2.data());
    auto peak = _mm256_loadu_ps (st.peakSquared.data()), mean = _mm256_loadu_ps (st.meanSquared.data());
    auto level = _mm256_loadu_ps (st.levels.data());
    const auto alpha = _mm256_set1_ps (crestCoef), beta = _mm256_set1_ps (1.0f - crestCoef);
    const auto zero = _mm256_setzero_ps();
    const auto largest = _mm256_set1_ps (largestFinite), smallest = _mm256_set1_ps (1.0e-6f);
    const auto amount = _mm256_set1_ps (link);
    const auto pairs = _mm256_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3);

    // What the watch stands on: shares within [0, 1] and a state at or above 0.
    auto usableState = _mm256_and_ps (_mm256_and_ps (withinUnitWide (attack), withinUnitWide (release)),
        _mm256_and_ps (withinUnitWide (alpha), withinUnitWide (beta)));
    for (const auto v : { envelope, peak, mean })
        usableState = _mm256_and_ps (usableState, _mm256_cmp_ps (v, zero, _CMP_GE_OQ));
    if (_mm256_movemask_ps (usableState) != 0xff)
        return false;

    // Three passes: the levels and squares of the frames (a quotient each, off the chains), the
    // chains from frame to frame, then the gains (another quotient). Within the chains' loop the
    // quotients' long waits would hold the scheduler's places the next frames' steps need.
    constexpr int most = StandardLimiterBlock::maxBandFrames;
    if (count > most)
        return false;
    alignas (32) float levels[most][8], squares[most][8];
    for (int i = 0; i < count; ++i)
    {
        const auto t = _mm256_permutevar8x32_ps (_mm256_castps128_ps256 (_mm_loadu_ps (bandThresholds[i])), pairs);
        const auto usable = _mm256_and_ps (_mm256_cmp_ps (t, smallest, _CMP_GT_OQ), _mm256_cmp_ps (t, largest, _CMP_LE_OQ));
        const auto thresholds = selectWide (usable, t, smallest);

        // The window maxima are magnitudes (at least 0, never NaN) and the thresholds above 0, so
        // a level is at least 0 (linked too) and its guard only asks for finite; so does a square.
        auto l = _mm256_div_ps (_mm256_loadu_ps (detected[i]), thresholds);
        l = keepWide (_mm256_cmp_ps (l, largest, _CMP_LE_OQ), l);
        auto source = _mm256_loadu_ps (crest[i]);
        if constexpr (linked)
        {
            l = linkWide (amount, l);
            l = keepWide (_mm256_cmp_ps (l, largest, _CMP_LE_OQ), l);
            source = linkWide (amount, source);
        }
        _mm256_store_ps (levels[i], l);

        source = keepWide (_mm256_cmp_ps (_mm256_sub_ps (source, source), zero, _CMP_EQ_OQ), source);
        auto q = _mm256_mul_ps (source, source);
        _mm256_store_ps (squares[i], keepWide (_mm256_cmp_ps (q, largest, _CMP_LE_OQ), q));
    }

    // The full-band guard's chain of the same frames, where it waits, runs beside: the two
    // chains from frame to frame overlap instead of running one after the other.
    FullBandChain::Registers g {};
    if constexpr (withGuard)
        g = guard->registers;
    for (int i = 0; i < count; ++i)
    {
        if constexpr (withGuard)
            fullBandChainStep (g, guard->levels, guard->sources, guard->smoothed, i);
        level = _mm256_load_ps (levels[i]);
        const auto q = _mm256_load_ps (squares[i]);
        // (q < decayed ? decayed : q) is the maximum that returns its second operand unless the
        // first is larger.
        peak = _mm256_max_ps (_mm256_add_ps (_mm256_mul_ps (alpha, peak), _mm256_mul_ps (beta, q)), q);
        mean = _mm256_add_ps (_mm256_mul_ps (alpha, mean), _mm256_mul_ps (beta, q));

        // The coefficient chosen while the distance is formed: the comparison and the choice
        // take no longer than the subtraction, so the envelope's chain is a subtraction, a
        // product and a sum.
        const auto toward = _mm256_sub_ps (envelope, level);
        const auto rising = _mm256_cmp_ps (level, envelope, _CMP_GT_OQ);
        envelope = _mm256_add_ps (level, _mm256_mul_ps (toward, selectWide (rising, attack, release)));

        const auto y = _mm256_sub_ps (_mm256_sub_ps (_mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (b0, envelope), _mm256_mul_ps (b1, x1)),
                                                         _mm256_mul_ps (b2, x2)),
                                          _mm256_mul_ps (a1, y1)),
            _mm256_mul_ps (a2, y2));
        x2 = x1;
        x1 = envelope;
        y2 = y1;
        y1 = y;
        _mm256_storeu_ps (gains[i], y);
    }
    if constexpr (withGuard)
    {
        guard->registers = g;
        guard->ran = true;
    }

    const auto least = gainRowsInPlace (gains, count, zero);
    // Each carried value finite (v − v is 0 for a finite v, NaN otherwise), the smoother's output
    // never below 0.
    auto watched = _mm256_cmp_ps (least, zero, _CMP_GE_OQ);
    for (const auto v : { envelope, x2, y1, y2, peak, mean })
        watched = _mm256_and_ps (watched, _mm256_cmp_ps (_mm256_sub_ps (v, v), zero, _CMP_EQ_OQ));
    if (_mm256_movemask_ps (watched) != 0xff)
        return false;

    _mm256_storeu_ps (st.envelope.data(), envelope);
    _mm256_storeu_ps (f.x1.data(), x1);
    _mm256_storeu_ps (f.x2.data(), x2);
    _mm256_storeu_ps (f.y1.data(), y1);
    _mm256_storeu_ps (f.y2.data(), y2);
    _mm256_storeu_ps (st.peakSquared.data(), peak);
    _mm256_storeu_ps (st.meanSquared.data(), mean);
    _mm256_storeu_ps (st.levels.data(), level);
    return true;
}

template <bool linked, bool withGuard>
__attribute__ ((target ("avx2,no-fma"))) bool plainBandFramesWideUnguarded (StandardLimiter::State& st,
    const float (*detected)[8], const float (*crest)[8], const float (*bandThresholds)[4], int count, float link,
    float crestCoef, float (*gains)[8], FullBandChain* guard) noexcept
{
    return plainBandFramesUnguardedBody<linked, withGuard> (st, detected, crest, bandThresholds, count, link, crestCoef, gains,
        guard);
}

/** plainBandFramesWideUnguarded with AVX-512's registers (see plainFullBandFramesWider). */
template <bool linked, bool withGuard>
__attribute__ ((target ("avx2,avx512f,avx512vl"), optimize ("fp-contract=off"))) bool plainBandFramesWiderUnguarded (
    StandardLimiter::State& st, const float (*detected)[8], const float (*crest)[8], const float (*bandThresholds)[4],
    int count, float link, float crestCoef, float (*gains)[8], FullBandChain* guard) noexcept
{
    return plainBandFramesUnguardedBody<linked, withGuard> (st, detected, crest, bandThresholds, count, link, crestCoef, gains,
        guard);
}
#endif
} // namespace

void StandardLimiter::Smoothers::clearState() noexcept
{
    x1.fill (0.0f);
    x2.fill (0.0f);
    y1.fill (0.0f);
    y2.fill (0.0f);
}

void StandardLimiter::State::reset() noexcept
{
    envelope.fill (0.0f);
    levels.fill (0.0f);
    peakSquared.fill (0.0f);
    meanSquared.fill (0.0f);
    smoothers.clearState();
}

float StandardLimiter::smootherCutoffHz (float amount) noexcept
{
    return amount < 0.005f ? 15000.0f : (1.0f - std::pow (amount, 0.2f)) * 5000.0f + 20.0f;
}

void StandardLimiter::configureSmoothers (State& st, WindowedPeakHold* peakHolds, double fs, float cutoffHz, int window,
    int hold, int count) noexcept
{
    const auto rate = fs > 0.0 ? (float) fs : 44100.0f;
    const auto w = 2.0f * 3.14159265358979f * cutoffHz / rate;
    const auto c = std::cos (w);
    const auto s = std::sin (w) / 1.414f;
    const auto h = 1.0f + s;

    auto& f = st.smoothers;
    for (size_t k = 0; k < (size_t) std::min (count, 8); ++k)
    {
        f.b0[k] = f.b2[k] = (1.0f - c) / (2.0f * h);
        f.b1[k] = (1.0f - c) / h;
        f.a1[k] = -2.0f * c / h;
        f.a2[k] = (1.0f - s) / h;
        if (peakHolds != nullptr)
            peakHolds[k].configure (window, hold);
    }
}

void StandardLimiter::setChannelCoefficients (State& st, int k, double fs, float attackMs, float releaseMs) noexcept
{
    st.attackCache[(size_t) k].get (attackMs, fs, 1.0f, st.attackCoef[(size_t) k]);
    st.releaseCache[(size_t) k].get (releaseMs, fs, 1.0f, st.releaseCoef[(size_t) k]);
}

void StandardLimiter::autoEnvelopeUpdate (State& st, int k, float crest, double fs, float attackMs, float releaseMs,
    bool autoAttack, bool autoRelease) noexcept
{
    if (! (autoAttack || autoRelease) || ! (crest > 0.0f) || ! (fs > 0.0))
        return;

    const auto a = 2.0f * attackMs / crest;
    const auto r = 2.0f * releaseMs / crest - a;
    if (autoAttack)
        st.attackCoef[(size_t) k] = (float) std::exp (-1.0 / ((double) std::max (0.05f, a) * 0.001 * fs));
    if (autoRelease)
        st.releaseCoef[(size_t) k] = (float) std::exp (-1.0 / ((double) std::max (0.05f, r) * 0.001 * fs));
}

void StandardLimiter::processLimiter1Type2 (LimiterStageResult& result, const GainComputerFrame& frame,
    const std::array<float, 4>& bandThresholds, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool, State& st,
    int& warmupCount, const StageTimings& timings, bool scaledTimes, std::array<WindowedPeakHold, 8>& peakHolds,
    const Settings& s, double fs) noexcept
{
    const auto hold = s.holdMode || warmupCount < 16;
    std::array<float, 8> delayed {};
    RingPass rp (ring, pool, st.detectorFilters, 8, s.lookahead);

    float thresholds[4];
    for (size_t b = 0; b < 4; ++b)
    {
        const auto t = bandThresholds[b];
        thresholds[b] = (! std::isfinite (t) || t <= 1.0e-6f) ? 1.0e-6f : t;
    }

    std::array<float, 8> detected;
    rp.detect<8> (frame.bandSamples.data(), hold, peakHolds, delayed, detected);

    const Lanes bandPairThresholds[2] = { { thresholds[0], thresholds[0], thresholds[1], thresholds[1] },
        { thresholds[2], thresholds[2], thresholds[3], thresholds[3] } };
    for (size_t k = 0; k < 8; k += 4)
    {
        const auto level = load (detected, k) / bandPairThresholds[k / 4];
        store (st.levels, k, select (finiteNonNegative (level), level, Lanes {}));
    }

    if (s.link > 0.0f)
    {
        linkPairs<8> (st.levels, s.link);
        for (auto& level : st.levels)
            level = finiteNonNegative (level) ? level : 0.0f;
    }

    BandCoefficients (st, timings.attackMs.data(), timings.releaseMs.data(), scaledTimes ? 4 : 1, fs).apply<8> (st, scaledTimes);

    std::array<float, 8> crestSource;
    for (size_t k = 0; k < 8; ++k)
        crestSource[k] = s.autoEnvMode == 0 ? frame.bandSamples[k] : delayed[k];
    if (s.link > 0.0f)
        linkPairs<8> (crestSource, s.link);
    for (size_t k = 0; k < 8; k += 4)
        trackCrest<true> (st, crestSource, s.crestCoef, k);

    if (s.autoAttack || s.autoRelease)
    {
        for (int k = 0; k < 8; ++k)
        {
            const auto band = (size_t) (scaledTimes ? k / 2 : 0);
            applyCrest (st, k, fs, timings.attackMs[band], timings.releaseMs[band], s);
        }
    }

    for (size_t k = 0; k < 8; k += 4)
        envelopeGain (st, result, k);

    if (! s.holdMode && warmupCount < 16)
        ++warmupCount;
}

void StandardLimiter::processFullBandType2 (LimiterStageResult& result, const float pair[2], float threshold, float attackMs,
    float releaseMs, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool, State& st, int& warmupCount,
    std::array<WindowedPeakHold, 2>& peakHolds, const Settings& s, double fs) noexcept
{
    const auto hold = s.holdMode || warmupCount < 16;
    std::array<float, 8> delayed {}, detected;
    RingPass rp (ring, pool, st.detectorFilters, 2, s.lookahead);
    rp.detect<2> (pair, hold, peakHolds, delayed, detected);
    st.levels[0] = detected[0] / threshold;
    st.levels[1] = detected[1] / threshold;

    if (s.link > 0.0f)
        linkPairs<2> (st.levels, s.link);
    BandCoefficients (st, &attackMs, &releaseMs, 1, fs).apply<2> (st, false);

    std::array<float, 8> crestSource {};
    crestSource[0] = s.autoEnvMode == 0 ? pair[0] : delayed[0];
    crestSource[1] = s.autoEnvMode == 0 ? pair[1] : delayed[1];
    if (s.link > 0.0f)
        linkPairs<2> (crestSource, s.link);
    // One register of four channels: channels 2 and 3 of a full-band state are never fed,
    // so they stay at zero (their gains, 1, are not used).
    trackCrest<false> (st, crestSource, s.crestCoef, 0);

    if (s.autoAttack || s.autoRelease)
        for (int k = 0; k < 2; ++k)
            applyCrest (st, k, fs, attackMs, releaseMs, s);

    envelopeGain (st, result, 0);

    if (! s.holdMode && warmupCount < 16)
        ++warmupCount;
}

void StandardLimiterBlock::processFullBand (float* gainsL, float* gainsR, const float* inL, const float* inR, float inputGain,
    int n, float threshold, float attackMs, float releaseMs, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool,
    StandardLimiter::State& st, int& warmupCount, std::array<WindowedPeakHold, 2>& peakHolds,
    const StandardLimiter::Settings& s, double fs, BesideFullBand beside, void* besideContext) noexcept
{
    constexpr int chunk = FullBandChain::most;
    auto frameByFrame = [&] (int from)
    {
        for (int start = 0; beside != nullptr && start < n; start += chunk)
            beside (besideContext, nullptr, start, std::min (chunk, n - start));
        for (int i = from; i < n; ++i)
        {
            const float pair[2] = { inputGain * inL[i], inputGain * inR[i] };
            LimiterStageResult r;
            StandardLimiter::processFullBandType2 (r, pair, threshold, attackMs, releaseMs, ring, pool, st, warmupCount, peakHolds, s, fs);
            gainsL[i] = r.gains[0];
            gainsR[i] = r.gains[1];
        }
    };

    // The warm-up reads the peak holds frame by frame; so does a ring whose channels are out
    // of step or whose sliding maxima are not set for this window. Hold mode runs the block:
    // the holds take its magnitudes a channel at a time.
    if ((! s.holdMode && warmupCount < 16) || n < 1)
    {
        frameByFrame (0);
        return;
    }
    RingPass rp (ring, pool, st.detectorFilters, 2, s.lookahead);
    if (! rp.ready || rp.channels != 2)
    {
        frameByFrame (0);
        return;
    }

    const BandCoefficients coefficients (st, &attackMs, &releaseMs, 1, fs);
    coefficients.apply<2> (st, false);
    const auto automatic = s.autoAttack || s.autoRelease;

    float delayed[2][chunk], detected[2][chunk], pairs[2][chunk];
    const float* in[2] = { inL, inR };
    float* gains[2] = { gainsL, gainsR };
    auto readIndex = rp.readIndex, writeIndex = rp.writeIndex;
    const auto length = rp.length;

    for (int start = 0; start < n; start += chunk)
    {
        const auto count = std::min (chunk, n - start);

        // The detector, a channel at a time: the delayed magnitude is read before the frame's
        // own is written, as the per-frame pass does.
        for (int k = 0; k < 2; ++k)
        {
            auto* data = rp.data[k];
            for (int i = 0; i < count; ++i)
                pairs[k][i] = inputGain * in[k][start + i];
            // Stretches that reach neither ring end, each frame's read still before its write.
            for (int done = 0, r = readIndex, w = writeIndex; done < count;)
            {
                const auto run = std::min (count - done, std::min (length - r, length - w));
                for (int j = 0; j < run; ++j)
                {
                    delayed[k][done + j] = data[r + j];
                    data[w + j] = std::abs (pairs[k][done + j]);
                }
                done += run;
                r = r + run == length ? 0 : r + run;
                w = w + run == length ? 0 : w + run;
            }
        }
        // The two channels' window maxima through one loop: their chains side by side.
        SlidingMaxFilter::processBlockPair (rp.filters[0], rp.filters[1], pairs[0], pairs[1], detected[0], detected[1], count);
        // In hold mode the held peaks of the magnitudes take the window maxima's place (which
        // still run).
        if (s.holdMode)
            for (int k = 0; k < 2; ++k)
            {
                float magnitudes[chunk];
                for (int i = 0; i < count; ++i)
                    magnitudes[i] = std::abs (pairs[k][i]);
                peakHolds[(size_t) k].pushBlock (magnitudes, detected[k], count);
            }
        readIndex = (readIndex + count) % length;
        writeIndex = (writeIndex + count) % length;

        const auto* crestL = s.autoEnvMode == 0 ? pairs[0] : delayed[0];
        const auto* crestR = s.autoEnvMode == 0 ? pairs[1] : delayed[1];
#if defined(KORVANE_BAND_AVX2)
        const auto plain = ! wideVectors ? plainFullBandFrames : widestVectors ? plainFullBandFramesWider : plainFullBandFramesWide;
#else
        const auto plain = plainFullBandFrames;
#endif
        if (beside != nullptr)
        {
            // The chain waits for what runs beside, which may run it with its own.
            FullBandChain chain;
#if defined(KORVANE_BAND_AVX2)
            const auto prepare = wideVectors ? fullBandChainPrepareWide : fullBandChainPrepareNarrow;
            const auto finish = wideVectors ? fullBandChainFinishWide : fullBandChainFinishNarrow;
#else
            const auto prepare = fullBandChainPrepareNarrow;
            const auto finish = fullBandChainFinishNarrow;
#endif
            const auto prepared = ! automatic
                && prepare (chain, st, detected[0], detected[1], crestL, crestR, count, threshold, s.link, s.crestCoef);
            beside (besideContext, prepared ? &chain : nullptr, start, count);
            if (prepared)
            {
                if (! chain.ran)
                    fullBandChainRun (chain);
                if (finish (chain, st, gains[0] + start, gains[1] + start))
                    continue;
            }
        }
        else if (! automatic
            && plain (st, detected[0], detected[1], crestL, crestR, count, threshold, s.link, s.crestCoef, gains[0] + start,
                gains[1] + start))
            continue;

        for (int i = 0; i < count; ++i)
        {
            st.levels[0] = detected[0][i] / threshold;
            st.levels[1] = detected[1][i] / threshold;
            if (s.link > 0.0f)
                linkPairs<2> (st.levels, s.link);
            if (automatic)
                coefficients.apply<2> (st, false);

            std::array<float, 8> crestSource {};
            crestSource[0] = s.autoEnvMode == 0 ? pairs[0][i] : delayed[0][i];
            crestSource[1] = s.autoEnvMode == 0 ? pairs[1][i] : delayed[1][i];
            if (s.link > 0.0f)
                linkPairs<2> (crestSource, s.link);
            trackCrest<false> (st, crestSource, s.crestCoef, 0);

            if (automatic)
                for (int k = 0; k < 2; ++k)
                    applyCrest (st, k, fs, attackMs, releaseMs, s);

            LimiterStageResult r;
            envelopeGain (st, r, 0);
            gains[0][start + i] = r.gains[0];
            gains[1][start + i] = r.gains[1];
        }
    }

    for (size_t k = 0; k < 2; ++k)
    {
        ring.readPos[k] = readIndex;
        ring.writePos[k] = writeIndex;
    }
}

void StandardLimiterBlock::processBands (float (*gains)[8], const float (*bandSamples)[8], const float (*bandThresholds)[4],
    int count, LimiterEngine::DetectorRing& ring, SlidingMaxFilterPool& pool, StandardLimiter::State& st, int& warmupCount,
    const StageTimings& timings, bool scaledTimes, std::array<WindowedPeakHold, 8>& peakHolds, const StandardLimiter::Settings& s,
    double fs, FullBandChain* guard) noexcept
{
    count = std::min (count, maxBandFrames);
    auto frameByFrame = [&]
    {
        bandFramesOneByOne (gains, bandSamples, bandThresholds, count, [&] (auto& r, const auto& frame, const auto& thresholds)
            {
                StandardLimiter::processLimiter1Type2 (r, frame, thresholds, ring, pool, st, warmupCount, timings, scaledTimes,
                    peakHolds, s, fs);
            });
    };

    // The warm-up reads the peak holds frame by frame. Hold mode runs the block: the holds take
    // its magnitudes a channel pair at a time, after the window maxima (which still run).
    if ((! s.holdMode && warmupCount < 16) || count < 1)
    {
        frameByFrame();
        return;
    }
    RingPass rp (ring, pool, st.detectorFilters, 8, s.lookahead);
    if (! rp.ready || rp.channels != 8)
    {
        frameByFrame();
        return;
    }

    const BandCoefficients coefficients (st, timings.attackMs.data(), timings.releaseMs.data(), scaledTimes ? 4 : 1, fs);
    coefficients.apply<8> (st, scaledTimes);
    const auto automatic = s.autoAttack || s.autoRelease;

    // The detector, a channel at a time: the delayed magnitude is read before the frame's own
    // is written, as the per-frame pass does.
    // Frame i reads L = readLookahead frames behind its write: a position this run wrote
    // (frame i − L's magnitude) from frame L on, what the ring held before that.
    // The delayed magnitudes are turned into frames straight from the ring's two stretches
    // (before the writes) and this run's columns, only where a crest tracker reads them.
    alignas (16) float delayed[maxBandFrames][8], detected[8][maxBandFrames], columns[8][maxBandFrames];
    const auto length = rp.length;
    // Where the run fits before the ring's end its magnitudes go straight into the ring (after
    // the delayed ones are read) and are read there; otherwise they are formed here and copied.
    const auto direct = rp.writeIndex + count <= length;
    if (! direct)
        DetectorRingOps::bandMagnitudeColumns<maxBandFrames> (bandSamples, count, columns);
    const auto fromRing = std::min (count, rp.readLookahead);
    const auto beforeEnd = std::min (fromRing, length - rp.readIndex);
    const auto readsDelayed = s.autoEnvMode != 0;
#if defined(KORVANE_BAND_AVX2)
    const auto turnRuns = wideVectors ? DetectorRingOps::rowsOfRunsWide : DetectorRingOps::rowsOfRuns;
#else
    const auto turnRuns = DetectorRingOps::rowsOfRuns;
#endif
    const float* runs[8];
    if (readsDelayed)
    {
        for (size_t k = 0; k < 8; ++k)
            runs[k] = rp.data[k] + rp.readIndex;
        turnRuns (runs, 0, beforeEnd, delayed);
        for (size_t k = 0; k < 8; ++k)
            runs[k] = rp.data[k];
        turnRuns (runs, 0, fromRing - beforeEnd, delayed + beforeEnd);
    }
    // The window maxima of the eight channels through one loop: their chains side by side.
    const float* columnRuns[8];
    float* detectedRuns[8];
    if (direct)
    {
        float* at[8];
        for (int k = 0; k < 8; ++k)
            columnRuns[k] = at[k] = rp.data[k] + rp.writeIndex;
#if defined(KORVANE_BAND_AVX2)
        if (wideVectors)
            DetectorRingOps::bandMagnitudeRunsWide (bandSamples, count, at);
        else
#endif
            DetectorRingOps::bandMagnitudeRuns (bandSamples, count, at);
    }
    else
        for (int k = 0; k < 8; ++k)
        {
            DetectorRingOps::writeRun (rp.data[k], length, rp.writeIndex, columns[k], count);
            columnRuns[k] = columns[k];
        }
    for (int k = 0; k < 8; ++k)
        detectedRuns[k] = detected[k];
#if defined(KORVANE_BAND_AVX2)
    (! wideVectors       ? SlidingMaxFilter::processBlockEight
            : widestVectors ? SlidingMaxFilter::processBlockEightMasked
                            : SlidingMaxFilter::processBlockEightWide) (rp.filters, columnRuns, detectedRuns, count);
#else
    SlidingMaxFilter::processBlockEight (rp.filters, columnRuns, detectedRuns, count);
#endif
    if (s.holdMode)
        for (size_t k = 0; k < 8; k += 2)
            WindowedPeakHold::pushBlockPair (peakHolds[k], columnRuns[k], detected[k], peakHolds[k + 1], columnRuns[k + 1],
                detected[k + 1], count);
    if (readsDelayed)
    {
        for (size_t k = 0; k < 8; ++k)
            runs[k] = columnRuns[k];
        turnRuns (runs, 0, count - fromRing, delayed + fromRing);
    }
    for (size_t k = 0; k < 8; ++k)
    {
        ring.readPos[k] = (rp.readIndex + count) % length;
        ring.writePos[k] = (rp.writeIndex + count) % length;
    }

    if (! automatic)
    {
        // The window maxima turned into frames (the columns are free again by now).
        auto* rows = reinterpret_cast<float (*)[8]> (&columns[0][0]);
#if defined(KORVANE_BAND_AVX2)
        if (wideVectors)
            DetectorRingOps::bandRowsWide<maxBandFrames> (detected, count, rows);
        else
#endif
            DetectorRingOps::bandRows<maxBandFrames> (detected, count, rows);
        const auto* crest = s.autoEnvMode == 0 ? bandSamples : delayed;
#if defined(KORVANE_BAND_AVX2)
        if (wideVectors)
        {
            const auto linked = s.link > 0.0f;
            const auto beside = guard != nullptr && ! guard->ran && guard->count == count;
            const auto unguarded = widestVectors
                ? (beside ? (linked ? plainBandFramesWiderUnguarded<true, true> : plainBandFramesWiderUnguarded<false, true>)
                          : (linked ? plainBandFramesWiderUnguarded<true, false> : plainBandFramesWiderUnguarded<false, false>))
                : (beside ? (linked ? plainBandFramesWideUnguarded<true, true> : plainBandFramesWideUnguarded<false, true>)
                          : (linked ? plainBandFramesWideUnguarded<true, false> : plainBandFramesWideUnguarded<false, false>));
            if (! unguarded (st, rows, crest, bandThresholds, count, s.link, s.crestCoef, gains, guard))
                plainBandFramesWide (st, rows, crest, bandThresholds, count, s.link, s.crestCoef, gains);
        }
        else
#endif
            plainBandFrames (st, rows, crest, bandThresholds, count, s.link, s.crestCoef, gains);
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        float thresholds[4];
        for (size_t b = 0; b < 4; ++b)
        {
            const auto t = bandThresholds[i][b];
            thresholds[b] = (! std::isfinite (t) || t <= 1.0e-6f) ? 1.0e-6f : t;
        }
        // Stored four at a time: the lane loads below then take them straight from the stores.
        std::array<float, 8> frameDetected, frameDelayed {};
        for (size_t k = 0; k < 8; k += 4)
        {
            store (frameDetected, k, Lanes { detected[k][i], detected[k + 1][i], detected[k + 2][i], detected[k + 3][i] });
            if (readsDelayed)
                store (frameDelayed, k, loadRow (delayed[i] + k));
        }

        const Lanes bandPairThresholds[2] = { { thresholds[0], thresholds[0], thresholds[1], thresholds[1] },
            { thresholds[2], thresholds[2], thresholds[3], thresholds[3] } };
        for (size_t k = 0; k < 8; k += 4)
        {
            const auto level = load (frameDetected, k) / bandPairThresholds[k / 4];
            store (st.levels, k, select (finiteNonNegative (level), level, Lanes {}));
        }
        if (s.link > 0.0f)
        {
            linkPairs<8> (st.levels, s.link);
            for (auto& level : st.levels)
                level = finiteNonNegative (level) ? level : 0.0f;
        }
        if (automatic)
            coefficients.apply<8> (st, scaledTimes);

        std::array<float, 8> crestSource;
        if (s.autoEnvMode == 0)
            std::memcpy (crestSource.data(), bandSamples[i], sizeof (crestSource));
        else
            crestSource = frameDelayed;
        if (s.link > 0.0f)
            linkPairs<8> (crestSource, s.link);
        for (size_t k = 0; k < 8; k += 4)
            trackCrest<true> (st, crestSource, s.crestCoef, k);

        if (automatic)
            for (int k = 0; k < 8; ++k)
            {
                const auto band = (size_t) (scaledTimes ? k / 2 : 0);
                applyCrest (st, k, fs, timings.attackMs[band], timings.releaseMs[band], s);
            }

        LimiterStageResult r;
        for (size_t k = 0; k < 8; k += 4)
            envelopeGain (st, r, k);
        std::copy (r.gains.begin(), r.gains.end(), gains[i]);
    }
}

bool StandardLimiterBlock::useWideVectors (bool wanted) noexcept
{
#if defined(KORVANE_BAND_AVX2)
    wideVectors = wanted && haveAvx2;
    return wideVectors;
#else
    (void) wanted;
    return false;
#endif
}

bool StandardLimiterBlock::useAvx512 (bool wanted) noexcept
{
#if defined(KORVANE_BAND_AVX2)
    widestVectors = wanted && haveAvx512;
    return widestVectors;
#else
    (void) wanted;
    return false;
#endif
}
