/*
 * Splits stereo frames into four bands, derives one threshold per band, and folds four band gains
 * per side back into a single gain. Once per block prepareBlock turns drive into a reduction,
 * stores it in state.bandRatio, and multiplies that with the tone weights into
 * framePath.thresholdBase. The frame functions then run the crossover, measure the band levels and
 * scale each base by 0.8 to 1.2 according to that band's share of the level sum. Combining relies
 * on state.bandWeights, which updateBandWeights must have filled for the current settings. The
 * vector forms repeat the scalar operations in the same order, because a different order would
 * round differently.
 */
#include "engine/GainComputer.h"

#include "core/ProcessorFeatures.h"
#include "engine/DriveReductionFormulas.h"
#include "engine/GainMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

#if defined(KORVANE_CROSSOVER_AVX2)
namespace
{
/** measureSplit's thresholds of four split frames after the crossover stored them, in AVX2
    registers: lanes are frames, bands 0 and 2 (1 and 3) share a register, and each lane takes
    measureSplit's operations in its order. In four phases, so a filter loop can spread it
    over its frames; the call operator runs them in one. */
struct MeasureFourWide
{
    // Borrowed rows, one per frame, laid out band 0 L, band 0 R, band 1 L and so on; the struct
    // owns neither array.
    const float (*bands)[8];
    float (*thresholds)[4];
    __m256 base02, base13;
    // Between the phases.
    __m256 l02, r02, l13, r13, levels02, levels13;
    // One lane per frame: the sum of that frame's four band levels, set by phase2 and read by
    // phase3.
    __m128 sum;

    // Reads rows i to i + 3, so all four frames must have been split already. The no-fma target
    // keeps each product rounded before its addition; a fused step would round once and drift from
    // the scalar result.
    __attribute__ ((target ("avx2,no-fma"), always_inline)) void phase0 (int i) noexcept
    {
        const auto r0 = _mm256_loadu_ps (bands[i]), r1 = _mm256_loadu_ps (bands[i + 1]);
        const auto r2 = _mm256_loadu_ps (bands[i + 2]), r3 = _mm256_loadu_ps (bands[i + 3]);
        // Unpacking works inside each 128-bit half: the low half of t0 is band 0 as {L f0, L f1, R
        // f0, R f1} and its high half is band 2 likewise. The shuffles below join the frame pairs,
        // 0x44 taking the left sides and 0xee the right.
        const auto t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
        const auto t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
        // Left and right of bands 0 | 2, then of bands 1 | 3.
        l02 = _mm256_shuffle_ps (t0, t2, 0x44);
        r02 = _mm256_shuffle_ps (t0, t2, 0xee);
        l13 = _mm256_shuffle_ps (t1, t3, 0x44);
        r13 = _mm256_shuffle_ps (t1, t3, 0xee);
    }

    // max (root, floor) gives the floor for a NaN root, as the narrow form's choice does.
    __attribute__ ((target ("avx2,no-fma"), always_inline)) void phase1() noexcept
    {
        levels02 = _mm256_max_ps (_mm256_sqrt_ps ((l02 * l02 + r02 * r02) * _mm256_set1_ps (0.5f)), _mm256_set1_ps (1e-6f));
    }

    // Needs levels02 from phase1, since the sum covers all four bands. The additions run band 0,
    // 1, 2, 3 from left to right; float addition is not associative, so regrouping them could
    // change the last bit.
    __attribute__ ((target ("avx2,no-fma"), always_inline)) void phase2() noexcept
    {
        levels13 = _mm256_max_ps (_mm256_sqrt_ps ((l13 * l13 + r13 * r13) * _mm256_set1_ps (0.5f)), _mm256_set1_ps (1e-6f));
        sum = ((_mm256_castps256_ps128 (levels02) + _mm256_castps256_ps128 (levels13)) + _mm256_extractf128_ps (levels02, 1))
              + _mm256_extractf128_ps (levels13, 1);
    }

    // Must follow the other phases for the same i, as the members hold just one group of four
    // frames at a time. It writes threshold rows i to i + 3.
    __attribute__ ((target ("avx2,no-fma"), always_inline)) void phase3 (int i) noexcept
    {
        const auto spread = _mm_cmpgt_ps (sum, _mm_set1_ps (1e-6f));
        // Both halves hold the same four frames for different bands, so the sums and the mask are
        // copied into each half before dividing.
        const auto sums = _mm256_insertf128_ps (_mm256_castps128_ps256 (sum), sum, 1);
        const auto spreads = _mm256_insertf128_ps (_mm256_castps128_ps256 (spread), spread, 1);
        const auto even = _mm256_set1_ps (0.25f);
        const auto share02 = _mm256_blendv_ps (even, levels02 / sums, spreads);
        const auto share13 = _mm256_blendv_ps (even, levels13 / sums, spreads);
        const auto low = _mm256_set1_ps (0.8f), span = _mm256_set1_ps (0.4f);
        // The share moves the factor from 0.8 to 1.2. Silence puts four levels at the 1e-6 floor,
        // so each share is 0.25 and the factor 0.8 + 0.4 * 0.25 = 0.9; a band with half the level
        // gets exactly its base.
        const auto t02 = base02 * (low + span * share02), t13 = base13 * (low + span * share13);

        // Frames' rows: 0 and 1, then 2 and 3, each pair one store.
        const auto rows01 = _mm256_permute4x64_pd (_mm256_castps_pd (_mm256_unpacklo_ps (t02, t13)), 0xd8);
        // After unpacking, the low half is {b0 f2, b1 f2, b0 f3, b1 f3} and the high half has
        // bands 2 and 3 in the same pattern. Order 0xd8 swaps the two middle 64-bit pairs, which
        // brings the four bands of a frame together.
        const auto rows23 = _mm256_permute4x64_pd (_mm256_castps_pd (_mm256_unpackhi_ps (t02, t13)), 0xd8);
        _mm256_storeu_ps (thresholds[i], _mm256_castpd_ps (rows01));
        _mm256_storeu_ps (thresholds[i + 2], _mm256_castpd_ps (rows23));
    }

    __attribute__ ((target ("avx2,no-fma"), always_inline)) void operator() (int i) noexcept
    {
        phase0 (i);
        phase1();
        phase2();
        phase3 (i);
    }
};

// Binds the arrays and copies the base factors into lanes, low half for the first band of a
// register and high half for the second. Later changes to base do not reach the returned object,
// while the arrays must outlive it.
__attribute__ ((target ("avx2,no-fma"))) MeasureFourWide measureFourWide (float (*samples)[8], float (*thresholds)[4],
    const std::array<float, 4>& base) noexcept
{
    MeasureFourWide measure {};
    measure.bands = samples;
    measure.thresholds = thresholds;
    measure.base02 = _mm256_insertf128_ps (_mm256_set1_ps (base[0]), _mm_set1_ps (base[2]), 1);
    measure.base13 = _mm256_insertf128_ps (_mm256_set1_ps (base[1]), _mm_set1_ps (base[3]), 1);
    return measure;
}

/** Nothing after each four frames: the crossover's loop carries only its filters. */
struct AfterFourNothing
{
    __attribute__ ((target ("avx2,no-fma"), always_inline)) void operator() (int) const noexcept {}
};

/** The crossover's wide run, then the thresholds of its whole fours. Returns how many leading
    frames have thresholds. Measured in a pass of their own: between the filters' steps, the
    measure's long waits (a root, then a quotient) held the scheduler's places that the next
    frames' filter steps needed, and the run took a third longer. */
__attribute__ ((target ("avx2,no-fma"))) int splitAndMeasureWide (MultibandCrossover& crossover, const float* inL,
    const float* inR, float gain, int count, float (*samples)[8], float (*thresholds)[4], const std::array<float, 4>& base) noexcept
{
    // The loop below tests just the first frame of each group, so it relies on split being a
    // multiple of four. The caller measures the frames from the returned index on, and needs their
    // samples filled by then.
    const auto split = crossover.processFramesWide (inL, inR, gain, count, samples, AfterFourNothing {});
    auto measure = measureFourWide (samples, thresholds, base);
    for (int i = 0; i < split; i += 4)
        measure (i);
    return split;
}

/** The crossover's masked run with the thresholds of each four measured beside the next four's
    filter steps, then those of the fours it left. Returns how many leading frames have thresholds. */
__attribute__ ((target ("avx2,avx512f,avx512vl"), optimize ("fp-contract=off"))) int splitAndMeasureMasked (
    MultibandCrossover& crossover, const float* inL, const float* inR, float gain, int count, float (*samples)[8],
    float (*thresholds)[4], const std::array<float, 4>& base) noexcept
{
    // AVX-512F has fused multiply-adds of its own, so the no-fma target would not be enough here;
    // fp-contract=off on the function is what keeps products and sums rounded separately.
    auto measure = measureFourWide (samples, thresholds, base);
    auto measured = crossover.processFramesMasked (inL, inR, gain, count, samples, measure);
    // Continues from the first frame without thresholds and stops when fewer than four remain.
    // Those last frames, three at most, fall to measureSplits.
    for (; measured + 4 <= count; measured += 4)
        measure (measured);
    return measured;
}
using GainLanes8 = float __attribute__ ((vector_size (32)));

__attribute__ ((target ("avx2,no-fma"), always_inline)) inline GainLanes8 splat8 (float x) noexcept
{
    return GainLanes8 { x, x, x, x, x, x, x, x };
}

/** combineClampedBandGainQuad's lanes eight at a time (four frames' left sides below their right
    sides), each lane the same operations in the same order. Returns false, writing nothing, where
    a square root would see a negative value (only negative weights give one): the quad form
    takes those frames through the library's root. */
__attribute__ ((target ("avx2,no-fma"), always_inline)) inline bool combineFourWide (const float (*gains)[8], const std::array<float, 4>& w, int method,
    float power, float* outL, float* outR) noexcept
{
    // Rows to [left | right] of each band, then four frames' bands side by side.
    const auto order = _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7);
    const auto p0 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (gains[0]), order);
    const auto p1 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (gains[1]), order);
    const auto p2 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (gains[2]), order);
    const auto p3 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (gains[3]), order);
    // A 4 by 4 transpose inside each half. Each p register holds one frame as bands 0 to 3 left,
    // then bands 0 to 3 right; afterwards bands[b] holds band b's left gain for frames 0 to 3,
    // then its right gain for the same frames.
    const auto t0 = _mm256_unpacklo_ps (p0, p1), t1 = _mm256_unpackhi_ps (p0, p1);
    const auto t2 = _mm256_unpacklo_ps (p2, p3), t3 = _mm256_unpackhi_ps (p2, p3);
    const __m256 bands[4] = { _mm256_shuffle_ps (t0, t2, 0x44), _mm256_shuffle_ps (t0, t2, 0xee), _mm256_shuffle_ps (t1, t3, 0x44),
        _mm256_shuffle_ps (t1, t3, 0xee) };

    // The minimum starts at 1, the largest value a held gain can have, so it cannot lower the
    // result by itself.
    GainLanes8 weighted = splat8 (0.0f), weightedSquares = splat8 (0.0f), minimum = splat8 (1.0f);
    for (size_t b = 0; b < 4; ++b)
    {
        GainLanes8 x;
        std::memcpy (&x, &bands[b], sizeof (x));
        // clampLanes: std::clamp (x, 0, 1) where finite, else 1. The clamp as a minimum and a
        // maximum whose operands are ordered so each returns what the clamp's comparisons do
        // (min (1, x) is 1 < x ? 1 : x, max (0, m) is 0 > m ? 0 : m); x − x is 0 exactly for a
        // finite x (NaN otherwise), so x == x adds nothing to that test.
        const auto held = (GainLanes8) _mm256_max_ps (_mm256_setzero_ps(), _mm256_min_ps (_mm256_set1_ps (1.0f), (__m256) x));
        // A NaN or infinite gain counts as 1, meaning no reduction, so it cannot turn the weighted
        // sum into NaN. Finite values are held: -0.2 becomes 0 and 1.5 becomes 1.
        const auto g = x - x == 0.0f ? held : splat8 (1.0f);
        const auto wg = splat8 (w[b]) * g;
        weighted = weighted + wg;
        // Methods 2 and 4 are the ones that read the squares, and 0 and 3 the ones that read the
        // minimum. A new method that needs either value has to be added to these tests too, or it
        // sees the start value.
        if (method == 2 || method == 4)
            weightedSquares = weightedSquares + wg * g;
        if (method == 0 || method == 3)
            minimum = g < minimum ? g : minimum;
    }

    GainLanes8 combined;
    switch (method)
    {
        case 0:
            // Power 1 gives the plain minimum. Otherwise the result moves toward the weighted mean
            // by 0.3 * (power - 1): with minimum 0.4, mean 0.8 and power 2 it is 0.4 + 0.4 * 1 *
            // 0.3 = 0.52.
            combined = power != 1.0f ? minimum + (weighted - minimum) * (power - 1.0f) * 0.3f : minimum;
            break;
        case 2:
            // One negative lane sends all four frames to the quad form. The test stands before the
            // stores at the end, so a false return leaves outL and outR untouched.
            if (_mm256_movemask_ps ((__m256) (weightedSquares < 0.0f)) != 0)
                return false;
            combined = (GainLanes8) _mm256_sqrt_ps ((__m256) weightedSquares);
            break;
        case 3:
            // With minimum 0.4 and weighted mean 0.8 this gives 0.12 + 0.56 = 0.68.
            combined = 0.3f * minimum + 0.7f * weighted;
            break;
        case 4:
        {
            // Raises the mean by how unevenly the bands are reduced. Equal weights with gains 1,
            // 1, 0, 0 give a mean of 0.5 and a mean square of 0.5, so the ratio is 0.5 / 0.25 = 2,
            // its root 1.414, and the result 1.414 * 0.5 * 1.05 = 0.742.
            const auto l2 = weighted * weighted;
            const auto spread = l2 > 1e-6f;
            // Computed for every lane, even where l2 is 0. The spread mask discards those
            // quotients, both in the test for negative ratios and in the choice of r.
            const auto ratio = weightedSquares / l2;
            if (_mm256_movemask_ps ((__m256) (spread & (ratio < 0.0f))) != 0)
                return false;
            const auto root = (GainLanes8) _mm256_sqrt_ps ((__m256) ratio);
            const auto held = root < 0.5f ? splat8 (0.5f) : (2.0f < root ? splat8 (2.0f) : root);
            const auto r = spread ? held : splat8 (1.0f);
            combined = r * weighted * 1.05f;
            break;
        }
        default:
            combined = weighted;
            break;
    }
    // std::clamp (combined, 0, 1), ordered as above: a NaN passes as it does there.
    const auto held = _mm256_max_ps (_mm256_setzero_ps(), _mm256_min_ps (_mm256_set1_ps (1.0f), (__m256) combined));
    // The low half holds the left side of the four frames and the high half the right, so each
    // store fills four consecutive outputs.
    _mm_storeu_ps (outL, _mm256_castps256_ps128 (held));
    _mm_storeu_ps (outR, _mm256_extractf128_ps (held, 1));
    return true;
}

/** The wide form over a run of whole fours, the quad form for any four it leaves. */
__attribute__ ((target ("avx2,no-fma"))) void combineRunWide (const GainComputer& gc, const float (*gains)[8], int count,
    const std::array<float, 4>& w, int method, float power, float* outL, float* outR) noexcept
{
    // Counts whole fours only: with count 10 the outputs 8 and 9 stay unwritten. The fallback
    // reads its weights from gc itself, so w must be that same object's bandWeights for both forms
    // to agree.
    for (int i = 0; i + 4 <= count; i += 4)
        if (! combineFourWide (gains + i, w, method, power, outL + i, outR + i))
            gc.combineClampedBandGainQuad (gains + i, method, power, outL + i, outR + i);
}
} // namespace
#endif

namespace
{
#if defined(KORVANE_CROSSOVER_AVX2)
const bool gainRunsHaveAvx2 = processorRunsAvx2();
#else
const bool gainRunsHaveAvx2 = false;
#endif
// One plain flag shared by all gain computers in the process. It is not atomic, so it must not
// change while another thread combines gains.
bool gainRunsWide = gainRunsHaveAvx2;
} // namespace

bool GainComputer::useWideVectors (bool wanted) noexcept
{
    // A request for wide vectors on a processor without AVX2 leaves the flag false, and the return
    // value tells the caller so.
    gainRunsWide = wanted && gainRunsHaveAvx2;
    return gainRunsWide;
}

void GainComputer::combineClampedBandGainRun (const float (*gains)[8], int count, int method, float power, float* outL,
    float* outR) const noexcept
{
#if defined(KORVANE_CROSSOVER_AVX2)
    if (gainRunsWide)
    {
        combineRunWide (*this, gains, count, state.bandWeights, method, power, outL, outR);
        return;
    }
#endif
    for (int i = 0; i + 4 <= count; i += 4)
        combineClampedBandGainQuad (gains + i, method, power, outL + i, outR + i);
}

// Binds references and nothing else. Until prepareBlock runs, framePath is not ready, so frames go
// through splitAndMeasureBuffers with band ratios and tone weights of 1.
GainComputer::GainComputer (std::array<MultibandCrossover, 4>& c, juce::AudioBuffer<float>& input, BandBuffers& bands) noexcept
    : crossovers (c)
    , crossoverInput (input)
    , bandBuffers (bands)
{
}

void GainComputer::setBandMode (int mode, int counter) noexcept
{
    // The casts through uint32_t stop a negative value from spreading its sign bits over the other
    // half. Mode 2 with counter 1 becomes 0x0000000200000001, and the single store means that one
    // load cannot pair a new mode with an old counter.
    state.bandModeWord.store (((uint64_t) (uint32_t) mode << 32) | (uint64_t) (uint32_t) counter);
}

// Steps the start-up sequence by one frame. From mode 0 the modes after successive calls are 1, 2,
// 2, 3, because mode 2 needs its counter to reach 2. The mode and counter are loaded, then stored,
// as separate operations, so a single thread must do the stepping.
void GainComputer::advanceEarlyBandMode() noexcept
{
    const auto mode = getBandMode();
    const auto counter = getBandModeCounter();

    switch (mode)
    {
        case 0:
            // The band buffers already sit on their fixed one-frame storage (engine
            // preparation), so nothing is allocated here.
            setBandMode (1, 0);
            break;
        case 1:
            if (counter + 1 >= 1)
                setBandMode (2, 0);
            else
                setBandMode (1, counter + 1);
            break;
        case 2:
            if (counter + 1 >= 2)
                setBandMode (3, 0);
            else
                setBandMode (2, counter + 1);
            break;
        // Mode 3 is the end state and has no way back here.
        default:
            break;
    }
}

// Repeats the whole block step for each sample, so the settings may change from one frame to the
// next. Callers with fixed settings save that work with prepareBlock and prepareFrame.
void GainComputer::prepareGainComputer (GainComputerFrame& frame, const float inputPair[2], float thresholdGain, float driveGain,
    float toneBalance, int type, bool useFormula, float driveReductionScale, const EngineSettings& settings) noexcept
{
    advanceBandMode();
    prepareBlock (thresholdGain, driveGain, toneBalance, type, useFormula, driveReductionScale, settings);
    splitAndMeasure (frame, inputPair, type);
}

void GainComputer::prepareBlock (float thresholdGain, float driveGain, float toneBalance, int type, bool useFormula,
    float driveReductionScale, const EngineSettings& settings) noexcept
{
    // Has to come first: it writes bandRatio and toneWeights, which prepareFramePath multiplies
    // into thresholdBase. In the other order the thresholds would use the previous block's drive.
    updateDriveReduction (thresholdGain, driveGain, toneBalance, type, useFormula, driveReductionScale, settings);
    prepareFramePath (type);
}

void GainComputer::prepareFramePath (int type) noexcept
{
    auto& p = framePath;
    const auto isStereoFrame = [] (const juce::AudioBuffer<float>& b)
    { return b.getNumChannels() == 2 && b.getNumSamples() == 1; };
    // The direct path writes through raw pointers to sample 0 of two channels, so a single buffer
    // of another shape sends the frames through the buffer path instead.
    p.ready = isStereoFrame (crossoverInput) && std::all_of (bandBuffers.bands.begin(), bandBuffers.bands.end(), isStereoFrame);
    p.type = type;
    // A type outside 0 to 3 uses crossover 0, which keeps the index in bounds. The type itself is
    // stored unchanged, so frames passing the same value still match it.
    p.crossover = &crossovers[(size_t) (type >= 0 && type <= 3 ? type : 0)];
    // Filled before the ready test because lowestBandThresholds reads it whichever path the frames
    // take. A ratio of 0.5 with tone weight 1.2 gives 0.5 * 0.98 * 1.2 = 0.588.
    for (size_t b = 0; b < 4; ++b)
        p.thresholdBase[b] = state.bandRatio[b] * 0.98f * state.toneWeights[b];
    // Pointers from an earlier block may remain in framePath after this return. The frame
    // functions test ready before they use them.
    if (! p.ready)
        return;

    // Taken here, so the buffers count as written (as every frame writes them).
    for (int c = 0; c < 2; ++c)
    {
        // These pointers hold just as long as the buffers keep their storage, so resizing or
        // replacing a buffer requires another prepareBlock before the next frame.
        p.input[c] = crossoverInput.getWritePointer (c);
        for (size_t b = 0; b < 4; ++b)
            p.bands[b][c] = bandBuffers.bands[b].getWritePointer (c);
    }
}

void GainComputer::prepareFrames (GainComputerFrame& frame, const float* inL, const float* inR, float gain, int count, int type,
    float (*samples)[8], float (*thresholds)[4], int* modes) noexcept
{
    // The end of the function reads index count - 1, which needs at least one frame.
    if (count < 1)
        return;

    auto& p = framePath;
    // Reached when the buffers have another shape or the type differs from the one the block was
    // prepared for. Each frame then takes the single-frame route, and its results are copied out
    // before the next call overwrites them.
    if (! p.ready || p.type != type)
    {
        for (int i = 0; i < count; ++i)
        {
            const float d[2] = { gain * inL[i], gain * inR[i] };
            prepareFrame (frame, d, type);
            std::copy (frame.bandSamples.begin(), frame.bandSamples.end(), samples[i]);
            std::copy (bandThresholds.begin(), bandThresholds.end(), thresholds[i]);
            modes[i] = getBandMode();
        }
        return;
    }

    // The band mode steps only over the first frames of a run; from mode 3 on it stays.
    for (int i = 0; i < count; ++i)
    {
        // Once the mode is final, the rest of the run is filled in one go. A run of six frames
        // from a fresh state gets modes 1, 2, 2, 3, 3, 3.
        if (getBandMode() >= 3)
        {
            std::fill (modes + i, modes + count, getBandMode());
            break;
        }
        advanceBandMode();
        modes[i] = getBandMode();
    }

    // Number of leading frames that already have thresholds. It stays 0 on the plain crossover
    // path, so measureSplits then covers the whole run.
    auto measured = 0;
#if defined(KORVANE_CROSSOVER_AVX2)
    if (MultibandCrossover::maskedVectors())
        measured = splitAndMeasureMasked (*p.crossover, inL, inR, gain, count, samples, thresholds, p.thresholdBase);
    else if (MultibandCrossover::widerVectors())
        measured = splitAndMeasureWide (*p.crossover, inL, inR, gain, count, samples, thresholds, p.thresholdBase);
    else
#endif
        p.crossover->processFrames (inL, inR, gain, count, samples);
    measureSplits (samples + measured, count - measured, thresholds + measured);
    // The run forms keep thresholds but no levels, and the frame must end with the last frame's
    // levels and their sum. So that frame is measured once more with the scalar-order form, which
    // repeats the same arithmetic for its thresholds.
    float levels[4], levelSum = 0.0f;
    measureSplit (samples[count - 1], levels, levelSum, thresholds[count - 1]);

    // What the last frame leaves behind.
    const auto last = count - 1;
    p.input[0][0] = gain * inL[last];
    p.input[1][0] = gain * inR[last];
    for (size_t b = 0; b < 4; ++b)
    {
        p.bands[b][0][0] = samples[last][2 * b];
        p.bands[b][1][0] = samples[last][2 * b + 1];
    }
    std::copy (samples[last], samples[last] + 8, frame.bandSamples.begin());
    std::copy (levels, levels + 4, frame.bandLevels.begin());
    frame.bandLevelSum = levelSum;
    std::copy (thresholds[last], thresholds[last] + 4, frame.bandThresholds.begin());
    // Published once per run: getBandThresholds shows the last frame, while the values of the
    // earlier frames are found just in the thresholds array.
    std::copy (thresholds[last], thresholds[last] + 4, bandThresholds.begin());
    frame.toneWeights = state.toneWeights;
}

// Uses thresholdBase from the last prepareFramePath, so the block must be prepared first. Whole
// groups of four go through the vector loop where SSE2 exists; any remainder, or the whole run
// without SSE2, goes through measureSplit.
void GainComputer::measureSplits (const float (*bands)[8], int count, float (*thresholds)[4]) const noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Lanes are frames here: each lane takes measureSplit's operations in its order.
    using Lanes = float __attribute__ ((vector_size (16)));
    const auto cast = [] (__m128 v)
    {
        Lanes x;
        std::memcpy (&x, &v, sizeof (x));
        return x;
    };
    const auto& base = framePath.thresholdBase;
    const Lanes floor { 1e-6f, 1e-6f, 1e-6f, 1e-6f };
    for (; i + 4 <= count; i += 4)
    {
        // Columns after the transpose: c[2 * b] is band b's left sample over four frames and c[2 *
        // b + 1] its right.
        __m128 c[8];
        for (int half = 0; half < 8; half += 4)
        {
            auto r0 = _mm_loadu_ps (bands[i] + half), r1 = _mm_loadu_ps (bands[i + 1] + half);
            auto r2 = _mm_loadu_ps (bands[i + 2] + half), r3 = _mm_loadu_ps (bands[i + 3] + half);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            c[half] = r0;
            c[half + 1] = r1;
            c[half + 2] = r2;
            c[half + 3] = r3;
        }
        Lanes levels[4];
        for (int b = 0; b < 4; ++b)
        {
            const auto l = cast (c[2 * b]), r = cast (c[2 * b + 1]);
            const Lanes meanSquare = (l * l + r * r) * 0.5f;
            Lanes root;
            const auto s = _mm_sqrt_ps (_mm_loadu_ps (reinterpret_cast<const float*> (&meanSquare)));
            std::memcpy (&root, &s, sizeof (root));
            // The comparison is false for a NaN root, so NaN falls to the floor. Swapping the
            // operands and results would let it through to the sum.
            levels[b] = floor < root ? root : floor;
        }
        const auto sum = ((levels[0] + levels[1]) + levels[2]) + levels[3];
        const auto spread = sum > 1e-6f;
        __m128 t[4];
        for (int b = 0; b < 4; ++b)
        {
            const Lanes share = spread ? levels[b] / sum : Lanes { 0.25f, 0.25f, 0.25f, 0.25f };
            const Lanes threshold = base[(size_t) b] * (0.8f + 0.4f * share);
            std::memcpy (&t[b], &threshold, sizeof (threshold));
        }
        // Turns the lanes back from one register per band to one per frame, so t[j] is the
        // threshold row of frame i + j.
        _MM_TRANSPOSE4_PS (t[0], t[1], t[2], t[3]);
        for (int j = 0; j < 4; ++j)
            _mm_storeu_ps (thresholds[i + j], t[j]);
    }
#endif
    // Scratch space: the remaining frames need their thresholds, and their levels are dropped.
    float levels[4], levelSum = 0.0f;
    for (; i < count; ++i)
        measureSplit (bands[i], levels, levelSum, thresholds[i]);
}

void GainComputer::splitAndMeasureBuffers (GainComputerFrame& frame, const float inputPair[2], int type) noexcept
{
    // Each step feeds the next: the split fills the band buffers, the levels are read from those
    // buffers, and the thresholds need both the levels and their sum.
    splitBands (inputPair, type);
    measureBandLevels (frame);
    computeBandThresholds (frame);

    for (size_t b = 0; b < 4; ++b)
    {
        const auto& buffer = bandBuffers.bands[b];
        const auto frames = buffer.getNumSamples();
        // A band buffer without this channel or without samples reads as silence, so the frame
        // holds no stale value from the previous one.
        frame.bandSamples[2 * b] = (frames > 0 && buffer.getNumChannels() > 0) ? buffer.getSample (0, 0) : 0.0f;
        frame.bandSamples[2 * b + 1] = (frames > 0 && buffer.getNumChannels() > 1) ? buffer.getSample (1, 0) : 0.0f;
    }
}

std::array<float, 4> GainComputer::toneBandWeights (float tb) noexcept
{
    // These ones remain when no branch below matches, which happens for a NaN balance.
    std::array<float, 4> w { 1.0f, 1.0f, 1.0f, 1.0f };

    if (tb >= 0.0f && tb <= 0.3f)
    {
        const auto f = tb / 0.3f;
        w = { 1.0f, 1.0f + 1.2f * f, 1.0f + f, 1.0f };
    }
    else if (tb > 0.3f && tb <= 0.6f)
    {
        // Starts where the previous piece ends: at 0.3 both give 1, 2.2, 2, 1. A balance of 0.45
        // has f = 0.5 and yields 1, 2.45, 2.15, 1.75.
        const auto f = (tb - 0.3f) / 0.3f;
        w = { 1.0f, 2.2f + 0.5f * f, 2.0f + 0.3f * f, 1.0f + 1.5f * f };
    }
    else if (tb > 0.6f)
    {
        const auto f = (tb - 0.6f) / 0.4f;
        w = { 1.0f, 2.7f + 0.8f * f, 2.3f + 0.2f * f, 2.5f + f };
    }
    else if (tb > -0.3f && tb < 0.0f)
    {
        const auto f = std::abs (tb) / 0.3f;
        w = { 1.0f + 0.26f * f, 1.0f + 0.42f * f, 1.0f - 0.1f * f, 1.0f - 0.2f * f };
    }
    else if (tb > -0.6f && tb <= -0.3f)
    {
        const auto f = std::abs (tb + 0.3f) / 0.3f;
        w = { 1.0f + 1.3f * f, 1.0f + 1.36f * f, 1.0f - 0.2f * f, 1.0f - 0.3f * f };
    }
    else if (tb <= -0.6f)
    {
        const auto f = std::abs (tb + 0.6f) / 0.4f;
        w = { 1.0f + 1.68f * f, 1.0f + 0.16f * f, 1.0f - 0.4f * f, 1.0f - 0.6f * f };
    }

    // The limits do take effect: at a balance of 1, bands 1 and 3 come out as 3.5 and are cut to
    // 3.
    for (auto& x : w)
        x = std::clamp (x, 0.1f, 3.0f);
    return w;
}

// Cubic between p1 and p2: t = 0 returns p1 and t = 1 returns p2, while p0 and p3 just shape the
// slopes. For 0, 0, 1, 1 at t = 0.5 the terms are 0.25 + 0.375 - 0.125 = 0.5.
float GainComputer::catmullRom (float p0, float p1, float p2, float p3, float t) noexcept
{
    return p1 + t * (0.5f * p2 - 0.5f * p0)
           + t * t * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3)
           + t * t * t * (1.5f * p1 - 0.5f * p0 - 1.5f * p2 + 0.5f * p3);
}

namespace
{
struct SixPoints
{
    std::array<float, 6> drive, reduction;
};

// Copies all twelve values before the search, so finding the segment and interpolating in it work
// on the same numbers even if a setting changes meanwhile.
SixPoints readPoints (const EngineSettings& s, int type) noexcept
{
// Pastes the prefix onto the setting names, so simple reads simplePoint0Drive and its neighbours.
// The names in EngineSettings must keep this pattern.
#define KORVANE_POINTS(prefix)                                                                            \
    SixPoints                                                                                             \
    {                                                                                                     \
        { { s.prefix##Point0Drive.load(), s.prefix##Point1Drive.load(), s.prefix##Point2Drive.load(),     \
            s.prefix##Point3Drive.load(), s.prefix##Point4Drive.load(), s.prefix##Point5Drive.load() } }, \
        {                                                                                                 \
            {                                                                                             \
                s.prefix##Point0Reduction.load(), s.prefix##Point1Reduction.load(),                       \
                    s.prefix##Point2Reduction.load(), s.prefix##Point3Reduction.load(),                   \
                    s.prefix##Point4Reduction.load(), s.prefix##Point5Reduction.load()                    \
            }                                                                                             \
        }                                                                                                 \
    }

    switch (type)
    {
        case 1:
            return KORVANE_POINTS (simple);
        case 2:
            return KORVANE_POINTS (standard);
        case 3:
            return KORVANE_POINTS (enhanced);
        // Type 0 and any type without a case of its own share this set.
        default:
            return KORVANE_POINTS (ysraPass1);
    }
#undef KORVANE_POINTS
}
} // namespace

float GainComputer::curvePointReduction (const EngineSettings& settings, int type, float driveDb) noexcept
{
    const auto p = readPoints (settings, type);
    const auto& d = p.drive;
    const auto& y = p.reduction;

    // Outside the points the curve is flat. Returning here also leaves the loop with drives
    // strictly between the first and last point.
    if (driveDb <= d[0])
        return y[0];
    if (driveDb >= d[5])
        return y[5];

    for (int i = 0; i < 5; ++i)
    {
        // The first matching segment wins. Both ends are inclusive, which does no harm at a shared
        // point, since either segment gives that point's own reduction there.
        if (d[(size_t) i] <= driveDb && driveDb <= d[(size_t) i + 1])
        {
            const auto span = d[(size_t) i + 1] - d[(size_t) i];
            // Two points at the same drive make a span of 0; t = 0 then avoids the division.
            // Normally a drive of 6 between points at 4 and 8 gives t = 0.5.
            const auto t = span > 0.0f ? (driveDb - d[(size_t) i]) / span : 0.0f;
            // At the ends of the curve the missing neighbour is replaced by the end point itself:
            // segment 0 uses points 0, 0, 1, 2 and segment 4 uses 3, 4, 5, 5.
            return catmullRom (y[(size_t) std::max (i - 1, 0)], y[(size_t) i], y[(size_t) i + 1], y[(size_t) std::min (i + 2, 5)], t);
        }
    }

    return 0.0f; // unsorted points can leave no segment
}

void GainComputer::updateDriveReduction (float thresholdGain, float driveGain, float toneBalance, int type, bool useFormula,
    float driveReductionScale, const EngineSettings& settings) noexcept
{
    // The cached balance changes just when the weights do, so a slow drift in steps below 1e-6
    // still adds up and triggers an update in the end.
    if (! state.toneWeightsValid || std::abs (toneBalance - state.cachedToneBalance) > 1e-6f)
    {
        state.toneWeights = toneBandWeights (toneBalance);
        state.cachedToneBalance = toneBalance;
        state.toneWeightsValid = true;
    }

    const auto driveDb = GainMath::gainToDb (driveGain, GainMath::engineFloorDb);
    const auto g = useFormula ? DriveReductionFormulas::reductionFormulaForType (type, driveDb)
                              : curvePointReduction (settings, type, driveDb);

    readout.curveType.store (type);
    readout.driveDb.store (driveDb);
    readout.reduction.store (g);
    readout.usesFormula.store (useFormula);
    // Stored last, so a reader that sees valid set finds the other fields written at least once.
    readout.valid.store (true);

    const auto scale = GainMath::driveReductionScaleFactor (driveReductionScale);
    for (size_t b = 0; b < 4; ++b)
    {
        // The lower bound keeps the divisor below positive when the reduction reaches 1 or more.
        // With g = 0.25, drive gain 4, threshold gain 0.5 and scale 1, the band drive is 3 and the
        // ratio about 0.167. The four bands get equal values here; tone weights and level shares
        // separate them later.
        state.bandDrive[b] = std::max (0.001f, (1.0f - g) * driveGain);
        state.bandRatio[b] = thresholdGain / state.bandDrive[b] * scale;
    }
}

void GainComputer::splitBands (const float inputPair[2], int type) noexcept
{
    auto& crossover = crossovers[(size_t) (type >= 0 && type <= 3 ? type : 0)];

    // The engine's one-frame stereo buffers: straight through the filters, no buffer passes.
    const auto isStereoFrame = [] (const juce::AudioBuffer<float>& b)
    { return b.getNumChannels() == 2 && b.getNumSamples() == 1; };
    // Same shape test as in prepareFramePath, made again because this function also serves frames
    // whose type differs from the prepared one, where the buffers may still be one-frame stereo.
    if (isStereoFrame (crossoverInput)
        && std::all_of (bandBuffers.bands.begin(), bandBuffers.bands.end(), isStereoFrame))
    {
        crossoverInput.setSample (0, 0, inputPair[0]);
        crossoverInput.setSample (1, 0, inputPair[1]);
        float out[4][2];
        crossover.processFrame (inputPair, out);
        for (size_t b = 0; b < 4; ++b)
        {
            bandBuffers.bands[b].setSample (0, 0, out[b][0]);
            bandBuffers.bands[b].setSample (1, 0, out[b][1]);
        }
        return;
    }

    // For other shapes the pair goes into sample 0 and the rest must be zero, or old input would
    // run through the filters again. A mono buffer takes the left value only.
    crossoverInput.clear();
    if (crossoverInput.getNumSamples() > 0)
    {
        for (int c = 0; c < std::min (2, crossoverInput.getNumChannels()); ++c)
            crossoverInput.setSample (c, 0, inputPair[c]);
    }

    for (auto& b : bandBuffers.bands)
        if (! b.hasBeenCleared())
            b.clear();

    crossover.process (crossoverInput, bandBuffers);
}

void GainComputer::measureBandLevels (GainComputerFrame& frame) const noexcept
{
    frame.bandLevelSum = 0.0f;
    for (size_t b = 0; b < 4; ++b)
    {
        const auto& buffer = bandBuffers.bands[b];
        float l = 0.0f, r = 0.0f;
        if (buffer.getNumSamples() > 0)
        {
            l = buffer.getNumChannels() > 0 ? buffer.getSample (0, 0) : 0.0f;
            r = buffer.getNumChannels() > 1 ? buffer.getSample (1, 0) : 0.0f;
        }
        // The argument order matters: std::max returns its first argument when the comparison with
        // NaN fails, so a NaN level becomes 1e-6. A pair of 0.3 and 0.4 gives sqrt(0.25 * 0.5) =
        // 0.354.
        frame.bandLevels[b] = std::max (1e-6f, std::sqrt ((l * l + r * r) * 0.5f));
        frame.bandLevelSum += frame.bandLevels[b];
    }
}

void GainComputer::computeBandThresholds (GainComputerFrame& frame) noexcept
{
    for (size_t b = 0; b < 4; ++b)
    {
        // With a level of 0.3 in a sum of 0.4 the share is 0.75 and the factor below 0.8 + 0.4 *
        // 0.75 = 1.1. The factors come straight from state, in the order thresholdBase multiplies
        // them, so both paths agree.
        const auto share = frame.bandLevelSum > 1e-6f ? frame.bandLevels[b] / frame.bandLevelSum : 0.25f;
        const auto threshold = state.bandRatio[b] * 0.98f * state.toneWeights[b] * (0.8f + 0.4f * share);
        frame.bandThresholds[b] = threshold;
        bandThresholds[b] = threshold;
    }
    frame.toneWeights = state.toneWeights;
}

void GainComputer::computeStageTimings (StageTimings& t, float attackMs, float releaseMs, float tb, float fr,
    const EngineSettings& settings, double sampleRate) noexcept
{
    // Per-band tilts from low to high: k is scaled by the frequency response alone, m by the
    // response times the tone balance. A response of 0 therefore leaves every band at scale 1.
    static constexpr float k[4] = { -0.3f, -0.1f, 0.1f, 0.3f };
    static constexpr float m[4] = { -0.15f, -0.05f, 0.05f, 0.15f };

    if (! settings.attackReleaseScaleNew.load())
    {
        t.bandScale = { 1.0f, 1.0f, 1.0f, 1.0f };
        t.attackMs = { attackMs, attackMs, attackMs, attackMs };
        t.releaseMs = { releaseMs, releaseMs, releaseMs, releaseMs };
    }
    else
    {
        const auto f = std::clamp (fr, 0.0f, 1.0f);
        const auto b = std::clamp (tb, -1.0f, 1.0f);
        const auto fa = std::clamp (settings.freq_attack_scale.load(), 0.0f, 1.0f);
        const auto fRel = std::clamp (settings.freq_release_scale.load(), 0.0f, 1.0f);

        for (size_t i = 0; i < 4; ++i)
        {
            // With response and balance both 1, band 0 gets 1 - 0.3 - 0.15 = 0.55 and band 3 gets
            // 1.45.
            const auto scale = std::clamp (1.0f + f * k[i] + b * f * m[i], 0.35f, 1.65f);
            t.bandScale[i] = scale;
            // The setting blends between the given time at 0 and the full scale at 1. For 10 ms at
            // full strength, scale 0.55 gives 18.2 ms and scale 1.45 gives 6.9 ms. The lower bound
            // on the divisor keeps it away from zero.
            t.attackMs[i] = attackMs / std::max (0.1f, (scale - 1.0f) * fa + 1.0f);
            t.releaseMs[i] = releaseMs / std::max (0.1f, (scale - 1.0f) * fRel + 1.0f);
        }
    }

    const auto fs = (float) sampleRate;
    // A sample rate of 0 or less also gives 0, which avoids dividing by zero. At 48000 Hz, 1 ms
    // gives exp(-1/48), about 0.979.
    auto coef = [fs] (float ms)
    { return (ms > 0.0f && fs > 0.0f) ? std::exp (-1000.0f / (fs * ms)) : 0.0f; };
    for (size_t i = 0; i < 4; ++i)
    {
        t.attackCoef[i] = coef (t.attackMs[i]);
        t.releaseCoef[i] = coef (t.releaseMs[i]);
    }
}

void GainComputer::updateBandWeights (float tb, float fr, float power, int method) noexcept
{
    const auto moved = [] (float a, float b)
    { return std::abs (a - b) > 1e-6f; };

    // The method is left out of this test because the weights do not depend on it.
    if (! state.bandWeightsValid || moved (tb, state.cachedWeightToneBalance) || moved (fr, state.cachedFrequencyResponse)
        || moved (power, state.cachedPower))
    {
        std::array<float, 4> w {};
        float sum = 0.0f;
        for (size_t i = 0; i < 4; ++i)
        {
            const auto x = (float) i / 3.0f;
            // Runs linearly from 1 + tb at band 0 to 1 - tb at band 3: a balance of 0.5 gives 1.5,
            // 1.167, 0.833, 0.5. Beyond -1 or 1 an end band turns negative, the case for which
            // combineFourWide has its fallback.
            const auto base = (1.0f + tb) + ((1.0f - tb) - (1.0f + tb)) * x;
            // Lowers the upper bands, leaving band 0 alone as x is 0 there. Response 0.5 with
            // power 1 gives 1, 0.833, 0.667, 0.5, and the bound of 0.01 keeps the factor positive
            // for larger products.
            const auto tilt = std::max (0.01f, 1.0f - fr * power * x);
            w[i] = base * tilt;
            sum += w[i];
        }

        // Scales the weights to a sum of 1, so equal band gains come back unchanged from the
        // weighted mean. With balance 0.5 and response 0 they are 0.375, 0.292, 0.208, 0.125. A
        // sum near zero or below gives an even split instead.
        for (auto& x : w)
            x = sum > 1e-6f ? x / sum : 0.25f;

        state.bandWeights = w;
        state.cachedWeightToneBalance = tb;
        state.cachedFrequencyResponse = fr;
        state.cachedPower = power;
        state.bandWeightsValid = true;
    }

    if (method != state.reconstructionMethod)
        state.reconstructionMethodChanged = true;
    state.reconstructionMethod = method;
}
