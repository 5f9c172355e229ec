#pragma once

#include "engine/EngineSettings.h"
#include "engine/MultibandCrossover.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
    #include <xmmintrin.h>
#endif

/** Per-band times and one-pole coefficients of the active limiter-1 type. */
struct StageTimings
{
    std::array<float, 4> bandScale {};
    std::array<float, 4> attackMs {};
    std::array<float, 4> releaseMs {};
    std::array<float, 4> attackCoef {};
    std::array<float, 4> releaseCoef {};
};

/** What the gain computer hands the limiter-1 multiband pass for one sample. */
struct GainComputerFrame
{
    std::array<float, 8> bandSamples {}; // band 0 L, band 0 R, band 1 L, … band 3 R
    std::array<float, 4> bandThresholds {}; // linear
    std::array<float, 4> toneWeights {};
    std::array<float, 4> bandLevels {};
    float bandLevelSum = 0.0f;
};

/** The drive readout the curve editor polls without a lock. */
struct DriveReductionReadout
{
    std::atomic<float> reduction { 0.0f };
    std::atomic<float> driveDb { 0.0f };
    std::atomic<int32_t> curveType { 0 };
    std::atomic<bool> usesFormula { false };
    std::atomic<bool> valid { false };
};

/** State the gain computer carries between samples. */
struct GainComputerState
{
    // bandMode in the high 32 bits and its counter in the low 32, written as one word.
    std::atomic<uint64_t> bandModeWord { 0 };

    std::array<float, 4> toneWeights { 1.0f, 1.0f, 1.0f, 1.0f };
    bool toneWeightsValid = false;
    float cachedToneBalance = 0.0f;

    std::array<float, 4> bandDrive { 1.0f, 1.0f, 1.0f, 1.0f };
    std::array<float, 4> bandRatio { 1.0f, 1.0f, 1.0f, 1.0f };

    std::array<float, 4> bandWeights { 0.25f, 0.25f, 0.25f, 0.25f };
    bool bandWeightsValid = false;
    float cachedWeightToneBalance = 0.0f;
    float cachedFrequencyResponse = 0.0f;
    float cachedPower = 0.0f;
    int32_t reconstructionMethod = 0;
    bool reconstructionMethodChanged = false;
};

/** The front end of limiter 1 while the multiband detector is on.

    Per sample it splits the input pair into four bands through the active type's crossover,
    works out one threshold per band from threshold, drive, the type's drive/reduction points
    (or closed-form formula) and the tone balance, and publishes the thresholds and a drive
    readout. After the typed pass the band-combination step folds each side's four band gains
    into one. Audio thread; allocates nothing (the band buffers' storage exists before it runs).
*/
class GainComputer
{
public:
    /** The crossovers (index = limiter type), their one-frame input and the four one-frame
        band buffers belong to the engine and must outlive the gain computer. */
    GainComputer (std::array<MultibandCrossover, 4>& crossovers, juce::AudioBuffer<float>& crossoverInput, BandBuffers& bandBuffers) noexcept;

    /** Fills the frame for one input pair: advances the band mode, updates the drive
        reduction, splits the bands, measures them and computes the band thresholds. */
    void prepareGainComputer (GainComputerFrame& frame, const float inputPair[2], float thresholdGain, float driveGain,
        float toneBalance, int type, bool useFormula, float driveReductionScale, const EngineSettings& settings) noexcept;

    /** The two halves of `prepareGainComputer` for a caller whose settings are fixed over a
        block: the drive reduction once per block, then each frame. Same results. Every block
        (and every engine preparation) calls `prepareBlock` before its frames. */
    void prepareBlock (float thresholdGain, float driveGain, float toneBalance, int type, bool useFormula,
        float driveReductionScale, const EngineSettings& settings) noexcept;
    void prepareFrame (GainComputerFrame& frame, const float inputPair[2], int type) noexcept;

    /** prepareFrame over `count` frames whose pairs are gain × in[c][i], for a caller that
        wants them a run at a time: samples[i] and thresholds[i] are frame i's band samples and
        published thresholds, modes[i] the band mode after its step. The frame, the published
        thresholds and the one-frame buffers end as the last call would leave them. */
    void prepareFrames (GainComputerFrame& frame, const float* inL, const float* inR, float gain, int count, int type,
        float (*samples)[8], float (*thresholds)[4], int* modes) noexcept;

    /** Per-band times and coefficients e^(-1000/(fs·ms)) (0 for ms ≤ 0). With
        "attackReleaseScaleNew" off every band gets the given times. */
    static void computeStageTimings (StageTimings& timings, float attackMs, float releaseMs, float toneBalance,
        float frequencyResponse, const EngineSettings& settings, double sampleRate) noexcept;

    /** Recomputes the combination weights when an input moved by more than 1e-6; always
        stores the method. */
    void updateBandWeights (float toneBalance, float frequencyResponse, float power, int method) noexcept;

    /** One side's four band gains folded into one by the reconstruction method, held to [0, 1]. */
    float combineBandGains (const float gains[4], int method, float power) const noexcept;

    /** combineBandGains for both sides at once from eight band gains (band 0 left, band 0
        right, band 1 left, …), each first made 1 when not finite and held to [0, 1]:
        out[0] left, out[1] right, each held to [0, 1]. The same arithmetic, two sides side by side. */
    void combineClampedBandGainPairs (const float gains[8], int method, float power, float out[2]) const noexcept;

    /** combineClampedBandGainPairs for four frames at once: gains[i] are frame i's eight band
        gains, outL[i] and outR[i] its two. The same arithmetic with the frames side by side. */
    void combineClampedBandGainQuad (const float (*gains)[8], int method, float power, float* outL, float* outR) const noexcept;

    /** combineClampedBandGainQuad over `count` frames (a multiple of four): with AVX2 where the
        processor has it, both sides of four frames in one register; the same floats. */
    void combineClampedBandGainRun (const float (*gains)[8], int count, int method, float power, float* outL,
        float* outR) const noexcept;

    /** Whether the band gain runs may use the processor's wider vectors (by default where it
        has them). For tests that cover both forms; not while audio runs. Returns whether they are used. */
    static bool useWideVectors (bool wanted) noexcept;

    /** Modes 1 and 2: min(1, the band gains), each first made 1 when not finite and held to [0, 1]. */
    static float minimumBandGain (const float gains[4]) noexcept;

    /** Tone weights of the four bands for a tone balance, each held to [0.1, 3]. */
    static std::array<float, 4> toneBandWeights (float toneBalance) noexcept;

    /** The reduction of a limiter type's six settings points at a drive (Catmull-Rom inside
        the segments, end values outside, 0 when the drives leave no matching segment). */
    static float curvePointReduction (const EngineSettings& settings, int type, float driveDb) noexcept;

    static float catmullRom (float p0, float p1, float p2, float p3, float t) noexcept;

    void advanceBandMode() noexcept
    {
        // Every multiband frame after the first three is in mode 3, which stays.
        if ((state.bandModeWord.load() >> 32) <= 2)
            advanceEarlyBandMode();
    }
    int getBandMode() const noexcept { return (int) (state.bandModeWord.load() >> 32); }
    int getBandModeCounter() const noexcept { return (int) (uint32_t) state.bandModeWord.load(); }

    /** The smallest threshold each band can publish until the next `prepareBlock`: the
        threshold of a band whose share is 0. */
    std::array<float, 4> lowestBandThresholds() const noexcept
    {
        std::array<float, 4> t {};
        for (size_t b = 0; b < 4; ++b)
            t[b] = framePath.thresholdBase[b] * 0.8f;
        return t;
    }

    /** The published band thresholds (1.0 until the first multiband sample). */
    const std::array<float, 4>& getBandThresholds() const noexcept { return bandThresholds; }
    const DriveReductionReadout& getReadout() const noexcept { return readout; }
    const GainComputerState& getState() const noexcept { return state; }

private:
    float combineUnheldBandGains (const float gains[4], int method, float power) const noexcept;
    void setBandMode (int mode, int counter) noexcept;
    void advanceEarlyBandMode() noexcept;
    /** The per-block part of the frame path: the type's crossover, the band buffers' storage
        and the threshold factors that only the drive reduction changes. */
    void prepareFramePath (int type) noexcept;
    void updateDriveReduction (float thresholdGain, float driveGain, float toneBalance, int type, bool useFormula,
        float driveReductionScale, const EngineSettings& settings) noexcept;
    void splitAndMeasure (GainComputerFrame& frame, const float inputPair[2], int type) noexcept;
    /** The four band levels, their sum and the band thresholds of one split frame. */
    void measureSplit (const float bands[8], float levels[4], float& levelSum, float thresholds[4]) const noexcept;
    /** measureSplit's thresholds of `count` split frames, four frames at a time. */
    void measureSplits (const float (*bands)[8], int count, float (*thresholds)[4]) const noexcept;
    /** The same through the buffers of any shape. */
    void splitAndMeasureBuffers (GainComputerFrame& frame, const float inputPair[2], int type) noexcept;
    void splitBands (const float inputPair[2], int type) noexcept;
    void measureBandLevels (GainComputerFrame& frame) const noexcept;
    void computeBandThresholds (GainComputerFrame& frame) noexcept;

    std::array<MultibandCrossover, 4>& crossovers;
    juce::AudioBuffer<float>& crossoverInput;
    BandBuffers& bandBuffers;

    GainComputerState state;
    std::array<float, 4> bandThresholds { 1.0f, 1.0f, 1.0f, 1.0f };
    DriveReductionReadout readout;

    /** Set by `prepareFramePath` while the engine's one-frame stereo buffers are in place. */
    struct FramePath
    {
        bool ready = false;
        int type = -1;
        MultibandCrossover* crossover = nullptr;
        float* input[2] {};
        float* bands[4][2] {};
        std::array<float, 4> thresholdBase {}; // bandRatio·0.98·toneWeight
    };
    FramePath framePath;
};

// Inline: the per-frame part runs once per sample whenever the multiband detector is on.
inline void GainComputer::prepareFrame (GainComputerFrame& frame, const float inputPair[2], int type) noexcept
{
    // The band mode only reads its own word, so stepping it after the drive reduction
    // (which the block did before) changes nothing.
    advanceBandMode();
    splitAndMeasure (frame, inputPair, type);
}

inline void GainComputer::splitAndMeasure (GainComputerFrame& frame, const float inputPair[2], int type) noexcept
{
    auto& p = framePath;
    if (! p.ready || p.type != type)
    {
        splitAndMeasureBuffers (frame, inputPair, type);
        return;
    }

    p.input[0][0] = inputPair[0];
    p.input[1][0] = inputPair[1];
    float out[4][2];
    p.crossover->processFrame (inputPair, out);
    for (size_t b = 0; b < 4; ++b)
    {
        p.bands[b][0][0] = out[b][0];
        p.bands[b][1][0] = out[b][1];
        frame.bandSamples[2 * b] = out[b][0];
        frame.bandSamples[2 * b + 1] = out[b][1];
    }

    measureSplit (frame.bandSamples.data(), frame.bandLevels.data(), frame.bandLevelSum, frame.bandThresholds.data());
    bandThresholds = frame.bandThresholds;
    frame.toneWeights = state.toneWeights;
}

inline void GainComputer::measureSplit (const float bands[8], float levelsOut[4], float& levelSum, float thresholdsOut[4]) const noexcept
{
    // The four band levels side by side: max(1e-6, sqrt((L² + R²)·0.5)), the larger of the
    // two taken as std::max does (a NaN gives the floor).
    using Lanes = float __attribute__ ((vector_size (16)));
    const Lanes l { bands[0], bands[2], bands[4], bands[6] };
    const Lanes r { bands[1], bands[3], bands[5], bands[7] };
    const Lanes meanSquare = (l * l + r * r) * 0.5f;
#if defined(__SSE__)
    const Lanes root = (Lanes) _mm_sqrt_ps ((__m128) meanSquare);
#else
    const Lanes root { std::sqrt (meanSquare[0]), std::sqrt (meanSquare[1]), std::sqrt (meanSquare[2]), std::sqrt (meanSquare[3]) };
#endif
    const Lanes floor { 1e-6f, 1e-6f, 1e-6f, 1e-6f };
    const Lanes levels = floor < root ? root : floor;
    const auto sum = ((levels[0] + levels[1]) + levels[2]) + levels[3];
    std::memcpy (levelsOut, &levels, sizeof (levels));
    levelSum = sum;

    Lanes share { 0.25f, 0.25f, 0.25f, 0.25f };
    if (sum > 1e-6f)
        share = levels / sum;
    Lanes base;
    std::memcpy (&base, framePath.thresholdBase.data(), sizeof (base));
    const Lanes thresholds = base * (0.8f + 0.4f * share);
    std::memcpy (thresholdsOut, &thresholds, sizeof (thresholds));
}

// Inline: both run for each side of every multiband frame.
inline float GainComputer::minimumBandGain (const float gains[4]) noexcept
{
    float m = 1.0f;
    for (int i = 0; i < 4; ++i)
        m = std::min (m, std::isfinite (gains[i]) ? std::clamp (gains[i], 0.0f, 1.0f) : 1.0f);
    return m;
}

inline float GainComputer::combineBandGains (const float g[4], int method, float power) const noexcept
{
    // A limiter's gain: never a boost, never an inverted polarity.
    return std::clamp (combineUnheldBandGains (g, method, power), 0.0f, 1.0f);
}

inline float GainComputer::combineUnheldBandGains (const float g[4], int method, float power) const noexcept
{
    const auto& w = state.bandWeights;
    float weighted = 0.0f, weightedSquares = 0.0f;
    float minimum = 1.0f;
    for (size_t i = 0; i < 4; ++i)
    {
        weighted += w[i] * g[i];
        weightedSquares += w[i] * g[i] * g[i];
        minimum = std::min (minimum, g[i]);
    }

    switch (method)
    {
        case 0:
            return power != 1.0f ? minimum + (weighted - minimum) * (power - 1.0f) * 0.3f : minimum;
        case 2:
            return std::sqrt (weightedSquares);
        case 3:
            return 0.3f * minimum + 0.7f * weighted;
        case 4:
        {
            const auto l2 = weighted * weighted;
            const auto r = l2 > 1e-6f ? std::clamp (std::sqrt (weightedSquares / l2), 0.5f, 2.0f) : 1.0f;
            return r * weighted * 1.05f;
        }
        default:
            return weighted;
    }
}

/** Four gains at once, for the combining of band gains. */
namespace GainLanes
{
using Lanes = float __attribute__ ((vector_size (16)));

inline Lanes splat (float x) noexcept
{
    return Lanes { x, x, x, x };
}

/** std::clamp (x, 0, 1) where finite, else 1. */
inline Lanes clampLanes (Lanes x) noexcept
{
    const auto held = x < 0.0f ? splat (0.0f) : (1.0f < x ? splat (1.0f) : x);
    return (x == x) & (x - x == 0.0f) ? held : splat (1.0f);
}
} // namespace GainLanes

inline void GainComputer::combineClampedBandGainPairs (const float gains[8], int method, float power, float out[2]) const noexcept
{
    using GainLanes::Lanes, GainLanes::splat, GainLanes::clampLanes;
    // Lanes: {band b left, band b right, band b + 1 left, band b + 1 right}.
    Lanes low, high;
    std::memcpy (&low, gains, sizeof (low));
    std::memcpy (&high, gains + 4, sizeof (high));
    low = clampLanes (low);
    high = clampLanes (high);

    const auto& w = state.bandWeights;
    const auto weightedLow = Lanes { w[0], w[0], w[1], w[1] } * low;
    const auto weightedHigh = Lanes { w[2], w[2], w[3], w[3] } * high;
    const auto squaresLow = weightedLow * low;
    const auto squaresHigh = weightedHigh * high;

    // Band by band in order, as the one-side form adds and compares them.
    const auto upper = [] (Lanes x)
    { return Lanes { x[2], x[3], x[2], x[3] }; };
    const auto weighted = (((splat (0.0f) + weightedLow) + upper (weightedLow)) + weightedHigh) + upper (weightedHigh);
    const auto weightedSquares = (((splat (0.0f) + squaresLow) + upper (squaresLow)) + squaresHigh) + upper (squaresHigh);
    const auto minimumOf = [] (Lanes m, Lanes g)
    { return g < m ? g : m; };
    const auto minimum = minimumOf (minimumOf (minimumOf (minimumOf (splat (1.0f), low), upper (low)), high), upper (high));

    for (int side = 0; side < 2; ++side)
    {
        const auto wg = weighted[side], wsq = weightedSquares[side], m = minimum[side];
        float combined;
        switch (method)
        {
            case 0:
                combined = power != 1.0f ? m + (wg - m) * (power - 1.0f) * 0.3f : m;
                break;
            case 2:
                combined = std::sqrt (wsq);
                break;
            case 3:
                combined = 0.3f * m + 0.7f * wg;
                break;
            case 4:
            {
                const auto l2 = wg * wg;
                const auto r = l2 > 1e-6f ? std::clamp (std::sqrt (wsq / l2), 0.5f, 2.0f) : 1.0f;
                combined = r * wg * 1.05f;
                break;
            }
            default:
                combined = wg;
                break;
        }
        out[side] = std::clamp (combined, 0.0f, 1.0f);
    }
}

inline void GainComputer::combineClampedBandGainQuad (const float (*gains)[8], int method, float power, float* outL,
    float* outR) const noexcept
{
    using GainLanes::Lanes, GainLanes::splat, GainLanes::clampLanes;
    const auto& w = state.bandWeights;

    // Channel k of the four frames, columns[k] = { gains[0][k], ..., gains[3][k] }.
    Lanes columns[8];
#if defined(__SSE__)
    for (int half = 0; half < 8; half += 4)
    {
        auto r0 = _mm_loadu_ps (gains[0] + half), r1 = _mm_loadu_ps (gains[1] + half);
        auto r2 = _mm_loadu_ps (gains[2] + half), r3 = _mm_loadu_ps (gains[3] + half);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        std::memcpy (&columns[half], &r0, sizeof (Lanes));
        std::memcpy (&columns[half + 1], &r1, sizeof (Lanes));
        std::memcpy (&columns[half + 2], &r2, sizeof (Lanes));
        std::memcpy (&columns[half + 3], &r3, sizeof (Lanes));
    }
#else
    for (int k = 0; k < 8; ++k)
        columns[k] = Lanes { gains[0][k], gains[1][k], gains[2][k], gains[3][k] };
#endif

    for (int side = 0; side < 2; ++side)
    {
        // Lanes: the four frames; bands added and compared in order, as the pair form does.
        Lanes weighted = splat (0.0f), weightedSquares = splat (0.0f), minimum = splat (1.0f);
        for (int b = 0; b < 4; ++b)
        {
            const auto k = 2 * b + side;
            const auto g = clampLanes (columns[k]);
            const auto wg = splat (w[(size_t) b]) * g;
            weighted = weighted + wg;
            weightedSquares = weightedSquares + wg * g;
            minimum = g < minimum ? g : minimum;
        }

        Lanes combined;
        switch (method)
        {
            case 0:
                combined = power != 1.0f ? minimum + (weighted - minimum) * (power - 1.0f) * 0.3f : minimum;
                break;
            case 2:
                combined = Lanes { std::sqrt (weightedSquares[0]), std::sqrt (weightedSquares[1]), std::sqrt (weightedSquares[2]),
                    std::sqrt (weightedSquares[3]) };
                break;
            case 3:
                combined = 0.3f * minimum + 0.7f * weighted;
                break;
            case 4:
                for (int i = 0; i < 4; ++i)
                {
                    const auto wg = weighted[i], wsq = weightedSquares[i];
                    const auto l2 = wg * wg;
                    const auto r = l2 > 1e-6f ? std::clamp (std::sqrt (wsq / l2), 0.5f, 2.0f) : 1.0f;
                    combined[i] = r * wg * 1.05f;
                }
                break;
            default:
                combined = weighted;
                break;
        }
        // std::clamp (combined, 0, 1): a NaN passes as it does there.
        const auto held = combined < 0.0f ? splat (0.0f) : (1.0f < combined ? splat (1.0f) : combined);
        auto* out = side == 0 ? outL : outR;
        std::memcpy (out, &held, sizeof (held));
    }
}
