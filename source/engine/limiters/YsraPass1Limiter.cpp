#include "engine/limiters/YsraPass1Limiter.h"
#include "engine/limiters/BandFrames.h"

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE__)
    #include <xmmintrin.h>
#endif

using namespace YsraPass1Detail;

void YsraPass1Limiter::State::reset() noexcept
{
    levels.fill (0.0f);
    for (auto& e : envelope)
        e.value = 0.0f;
    for (auto& f : detectorFilters)
        f.resetState();
}

void YsraPass1Limiter::State::setDetectorLowPass (double fs, float cutoffHz, float slope) noexcept
{
    const auto q = slope > 0.0f ? 0.7071f + slope / 20.0f : 0.7071f;
    for (auto& f : detectorFilters)
        f.design (fs, cutoffHz, q);
}

void YsraPass1Limiter::State::setEnvelopeTimes (double fs, float attackMs, float releaseMs) noexcept
{
    // Every block sets its times: the same ones as last time leave every coefficient as it is.
    auto& last = envelopeTimes;
    if (last.valid && last.sampleRate == fs && last.attackMs == attackMs && last.releaseMs == releaseMs)
        return;

    for (int k = 0; k < 8; ++k)
        setCoefficients (*this, k, fs, attackMs, releaseMs);
    last = { fs, attackMs, releaseMs, true };
}

void YsraPass1Limiter::State::setBandEnvelopeTimes (double fs, const StageTimings& timings, bool scaledTimes) noexcept
{
    // Every multiband block sets them: the same times again leave every coefficient as it is.
    auto& last = bandEnvelopeTimes;
    if (last.valid && last.sampleRate == fs && last.scaled == scaledTimes && last.attackMs == timings.attackMs
        && last.releaseMs == timings.releaseMs)
        return;

    for (int k = 0; k < 8; ++k)
    {
        const auto band = scaledTimes ? k / 2 : 0;
        setCoefficients (*this, k, fs, timings.attackMs[(size_t) band], timings.releaseMs[(size_t) band]);
    }
    last = { fs, timings.attackMs, timings.releaseMs, scaledTimes, true };
}

namespace
{
using Lanes = float __attribute__ ((vector_size (16)));
using IntLanes = int32_t __attribute__ ((vector_size (16)));

Lanes splat (float x) noexcept { return Lanes { x, x, x, x }; }

Lanes loadLanes (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

void storeLanes (float* p, Lanes v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** guardLevel on four lanes: finite and not negative, else 0. */
Lanes guardLevels (Lanes x) noexcept
{
    const auto keep = (x >= 0.0f) & (x <= std::numeric_limits<float>::max());
    return keep ? x : splat (0.0f);
}

/** linkPair on the (left, right) pairs of four lanes: max(l, s·r) and max(r, s·l), the larger
    taken as std::max takes it. */
Lanes linkLanes (Lanes x, float s) noexcept
{
#if defined(__clang__)
    const Lanes swapped = __builtin_shufflevector (x, x, 1, 0, 3, 2);
#else
    const Lanes swapped = __builtin_shuffle (x, IntLanes { 1, 0, 3, 2 });
#endif
    const auto scaled = s * swapped;
    return x < scaled ? scaled : x;
}

/** envelopeGain on four channels from `first` on; the records stay as they are laid out. */
void envelopeLanes (std::array<EnvelopeRecord, 8>& records, size_t first, Lanes level, float* gains) noexcept
{
    const auto* e = records.data() + first;
    const Lanes value { e[0].value, e[1].value, e[2].value, e[3].value };
    const Lanes attack { e[0].attackCoef, e[1].attackCoef, e[2].attackCoef, e[3].attackCoef };
    const Lanes release { e[0].releaseCoef, e[1].releaseCoef, e[2].releaseCoef, e[3].releaseCoef };
    const auto c = level > value ? attack : release;
    const auto next = level + (value - level) * c;
    for (size_t i = 0; i < 4; ++i)
        records[first + i].value = next[i];

    const auto limiting = (next > 1.0f) & (next <= std::numeric_limits<float>::max());
    storeLanes (gains, limiting ? 1.0f / next : splat (1.0f));
}

/** Frame i's level of channel k, levels[k][i] = guardLevel (detected[k][i] / threshold of band
    k/2), the division by the threshold as the product with its inverse: four frames at a time. */
void bandLevels (const float (*detected)[YsraPass1Limiter::maxBandFrames], const float (*thresholds)[4], int count,
    float (*levels)[YsraPass1Limiter::maxBandFrames]) noexcept
{
    int i = 0;
#if defined(__SSE__)
    for (; i + 4 <= count; i += 4)
    {
        auto t0 = _mm_loadu_ps (thresholds[i]), t1 = _mm_loadu_ps (thresholds[i + 1]);
        auto t2 = _mm_loadu_ps (thresholds[i + 2]), t3 = _mm_loadu_ps (thresholds[i + 3]);
        _MM_TRANSPOSE4_PS (t0, t1, t2, t3);
        const __m128 inverse[4] = { _mm_div_ps (_mm_set1_ps (1.0f), t0), _mm_div_ps (_mm_set1_ps (1.0f), t1),
            _mm_div_ps (_mm_set1_ps (1.0f), t2), _mm_div_ps (_mm_set1_ps (1.0f), t3) };
        for (size_t k = 0; k < 8; ++k)
        {
            Lanes x;
            const auto product = _mm_mul_ps (_mm_load_ps (detected[k] + i), inverse[k / 2]);
            std::memcpy (&x, &product, sizeof (x));
            storeLanes (levels[k] + i, guardLevels (x));
        }
    }
#endif
    for (; i < count; ++i)
        for (size_t k = 0; k < 8; ++k)
            levels[k][i] = guardLevel (detected[k][i] * (1.0f / thresholds[i][k / 2]));
}

/** linkPair on each band's two columns, four frames at a time, as linkLanes forms it. */
void linkColumns (float (*levels)[YsraPass1Limiter::maxBandFrames], int count, float s) noexcept
{
    for (size_t b = 0; b < 4; ++b)
    {
        auto* l = levels[2 * b];
        auto* r = levels[2 * b + 1];
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const auto left = loadLanes (l + i), right = loadLanes (r + i);
            const auto toLeft = s * right, toRight = s * left;
            storeLanes (l + i, left < toLeft ? toLeft : left);
            storeLanes (r + i, right < toRight ? toRight : right);
        }
        for (; i < count; ++i)
        {
            const auto left = l[i], right = r[i];
            const auto toLeft = s * right, toRight = s * left;
            l[i] = left < toLeft ? toLeft : left;
            r[i] = right < toRight ? toRight : right;
        }
    }
}

/** envelopeLanes over frames whose levels rows[i] holds, the eight values in registers from the
    first frame to the last; rows[i] becomes frame i's gains. */
void envelopeRows (std::array<EnvelopeRecord, 8>& records, float (*rows)[8], int count) noexcept
{
    const auto* e = records.data();
    auto low = Lanes { e[0].value, e[1].value, e[2].value, e[3].value };
    auto high = Lanes { e[4].value, e[5].value, e[6].value, e[7].value };
    const Lanes attackLow { e[0].attackCoef, e[1].attackCoef, e[2].attackCoef, e[3].attackCoef };
    const Lanes attackHigh { e[4].attackCoef, e[5].attackCoef, e[6].attackCoef, e[7].attackCoef };
    const Lanes releaseLow { e[0].releaseCoef, e[1].releaseCoef, e[2].releaseCoef, e[3].releaseCoef };
    const Lanes releaseHigh { e[4].releaseCoef, e[5].releaseCoef, e[6].releaseCoef, e[7].releaseCoef };
    for (int i = 0; i < count; ++i)
    {
        const auto levelLow = loadLanes (rows[i]), levelHigh = loadLanes (rows[i] + 4);
        low = levelLow + (low - levelLow) * (levelLow > low ? attackLow : releaseLow);
        high = levelHigh + (high - levelHigh) * (levelHigh > high ? attackHigh : releaseHigh);
        const auto limitingLow = (low > 1.0f) & (low <= std::numeric_limits<float>::max());
        const auto limitingHigh = (high > 1.0f) & (high <= std::numeric_limits<float>::max());
        storeLanes (rows[i], limitingLow ? 1.0f / low : splat (1.0f));
        storeLanes (rows[i] + 4, limitingHigh ? 1.0f / high : splat (1.0f));
    }
    for (size_t k = 0; k < 4; ++k)
    {
        records[k].value = low[k];
        records[k + 4].value = high[k];
    }
}
} // namespace

void YsraPass1Limiter::processLimiter1Type0 (LimiterStageResult& result, const GainComputerFrame& frame,
    const std::array<float, 4>& bandThresholds, const StageTimings& timings, bool scaledTimes,
    std::array<WindowedPeakHold, 8>& peakHolds, const Context& cx) noexcept
{
    auto& st = cx.state;
    auto& ring = cx.ring;
    const auto hold = cx.holdMode || cx.warmupCount < 16;

    // One division per band instead of one per channel; the product stays within float
    // rounding of the quotient.
    const auto& t = bandThresholds;
    const Lanes inverseLow = 1.0f / Lanes { t[0], t[0], t[1], t[1] };
    const Lanes inverseHigh = 1.0f / Lanes { t[2], t[2], t[3], t[3] };

    alignas (16) float magnitudes[8];
    for (size_t k = 0; k < 8; ++k)
        magnitudes[k] = std::abs (frame.bandSamples[k]);

    // The ring write and sliding maximum run in plain mode and, unused, in hold mode with
    // scaled times; the eight channels in one step while they stand at one ring position.
    // Each channel's state is its own, so stepping all rings before the peak holds changes
    // nothing.
    alignas (16) float levels[8];
    const auto ringStep = ! hold || scaledTimes;
    if (! (ringStep && cx.filters != nullptr
            && DetectorRingOps::writeAndWindowMax8 (ring, cx.filters, magnitudes, cx.lookahead, cx.lookahead, levels)))
    {
        for (int k = 0; k < 8; ++k)
        {
            DetectorRingOps::delayedIndex (ring, k, cx.lookahead);
            if (ringStep)
                levels[k] = cx.filters != nullptr ? DetectorRingOps::writeAndWindowMax (ring, cx.filters[k], k, magnitudes[k], cx.lookahead)
                                                  : DetectorRingOps::writeAndWindowMax (ring, cx.pool, k, magnitudes[k], cx.lookahead);
        }
    }

    // Hold mode: the left channels of all bands feed tracker 0 and the right ones tracker 1,
    // in channel order; with scaled times each channel has its own.
    if (hold)
        for (size_t k = 0; k < 8; ++k)
            levels[k] = peakHolds[scaledTimes ? k : k % 2].push (magnitudes[k]);

    storeLanes (st.levels.data(), guardLevels (loadLanes (levels) * inverseLow));
    storeLanes (st.levels.data() + 4, guardLevels (loadLanes (levels + 4) * inverseHigh));
    if (cx.maxFilterOn)
        for (size_t k = 0; k < 8; ++k)
            st.levels[k] = lowPassLevel (st.detectorFilters[k], st.levels[k]);

    if (! cx.coefficientsPrepared)
        st.setBandEnvelopeTimes (cx.sampleRate, timings, scaledTimes);

    for (size_t half = 0; half < 2; ++half)
    {
        auto levels = loadLanes (st.levels.data() + 4 * half);
        if (cx.link > 0.0f)
            levels = linkLanes (levels, cx.link);
        envelopeLanes (st.envelope, 4 * half, levels, result.gains.data() + 4 * half);
    }

    if (! cx.holdMode && cx.warmupCount < 16)
        ++cx.warmupCount;
}

void YsraPass1Limiter::processBands (float (*gains)[8], const float (*bandSamples)[8], const float (*bandThresholds)[4], int count,
    const StageTimings& timings, bool scaledTimes, std::array<WindowedPeakHold, 8>& peakHolds, const Context& cx) noexcept
{
    count = std::min (count, maxBandFrames);
    auto frameByFrame = [&]
    {
        bandFramesOneByOne (gains, bandSamples, bandThresholds, count, [&] (auto& r, const auto& frame, const auto& thresholds)
            { processLimiter1Type0 (r, frame, thresholds, timings, scaledTimes, peakHolds, cx); });
    };

    // The block form where the per-frame pass would take its eight-channel step every frame:
    // every channel in step (the per-frame pass would refill one otherwise), and the frames
    // wrapping the ring at most once. In hold mode that step runs only with scaled times.
    const auto hold = cx.holdMode || cx.warmupCount < 16;
    if (count < 1 || ! cx.coefficientsPrepared)
    {
        frameByFrame();
        return;
    }
    if (hold && ! cx.holdMode && count > 16 - cx.warmupCount)
    {
        // The warm-up ends within the block: its held frames, then the rest in plain mode.
        const auto held = 16 - cx.warmupCount;
        processBands (gains, bandSamples, bandThresholds, held, timings, scaledTimes, peakHolds, cx);
        processBands (gains + held, bandSamples + held, bandThresholds + held, count - held, timings, scaledTimes, peakHolds, cx);
        return;
    }
    alignas (16) float detected[8][maxBandFrames];
    const auto ringStep = ! hold || scaledTimes;
    if (ringStep
        && (count > DetectorRingOps::ringLength (cx.ring)
            || ! DetectorRingOps::writeAndWindowMaxRun8<maxBandFrames> (cx.ring, cx.filters, bandSamples, count, cx.lookahead,
                cx.lookahead, detected)))
    {
        frameByFrame();
        return;
    }
    if (hold)
        heldBandPeaks (detected, bandSamples, count, scaledTimes, ringStep, peakHolds, cx);

    // The levels a channel at a time along the frames, then the envelopes with their values
    // held in registers across the frames: each value sees the same operations in the same
    // order as in the frame-by-frame pass.
    auto& st = cx.state;
    alignas (16) float levels[8][maxBandFrames];
    bandLevels (detected, bandThresholds, count, levels);
    if (cx.maxFilterOn)
        for (size_t k = 0; k < 8; ++k)
            for (int i = 0; i < count; ++i)
                levels[k][i] = lowPassLevel (st.detectorFilters[k], levels[k][i]);
    for (size_t k = 0; k < 8; ++k)
        st.levels[k] = levels[k][count - 1];
    if (cx.link > 0.0f)
        linkColumns (levels, count, cx.link);
    DetectorRingOps::bandRows<maxBandFrames> (levels, count, gains);
    envelopeRows (st.envelope, gains, count);
    if (! cx.holdMode && cx.warmupCount < 16)
        cx.warmupCount = std::min (16, cx.warmupCount + count);
}

void YsraPass1Limiter::heldBandPeaks (float (*detected)[maxBandFrames], const float (*bandSamples)[8], int count,
    bool scaledTimes, bool ringStepped, std::array<WindowedPeakHold, 8>& peakHolds, const Context& cx) noexcept
{
    // Unwritten, the ring keeps its write positions; the per-frame pass sets each channel's
    // read position from them every frame, the same every time.
    if (! ringStepped)
        for (int k = 0; k < 8; ++k)
            DetectorRingOps::delayedIndex (cx.ring, k, cx.lookahead);

    alignas (16) float columns[8][maxBandFrames];
    DetectorRingOps::bandMagnitudeColumns<maxBandFrames> (bandSamples, count, columns);
    if (scaledTimes)
    {
        // Each channel its own tracker.
        for (size_t k = 0; k < 8; k += 2)
            WindowedPeakHold::pushBlockPair (peakHolds[k], columns[k], detected[k], peakHolds[k + 1], columns[k + 1],
                detected[k + 1], count);
        return;
    }

    // Tracker 0 takes the left channels of the four bands frame after frame in channel order,
    // tracker 1 the right ones: one stream of four values a frame each.
    alignas (16) float streams[2][4 * maxBandFrames];
    for (size_t side = 0; side < 2; ++side)
        for (int i = 0; i < count; ++i)
            for (size_t b = 0; b < 4; ++b)
                streams[side][4 * i + (int) b] = columns[2 * b + side][i];
    WindowedPeakHold::pushBlockPair (peakHolds[0], streams[0], streams[0], peakHolds[1], streams[1], streams[1], 4 * count);
    for (size_t side = 0; side < 2; ++side)
        for (int i = 0; i < count; ++i)
            for (size_t b = 0; b < 4; ++b)
                detected[2 * b + side][i] = streams[side][4 * i + (int) b];
}
