#pragma once

#include "engine/BlockLevelingUnit.h"
#include "engine/DriveReductionCurve.h"
#include "engine/EngineSettings.h"
#include "engine/GainComputer.h"
#include "engine/MultibandCrossover.h"
#include "engine/SlidingMaxFilterPool.h"
#include "engine/StereoLevelingUnit.h"
#include "engine/WindowedPeakHold.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/** The limiter chain's state as one unit: rings and work buffers, crossovers, gain computer,
    curves, peak holds, leveling units and the values published to other threads.

    Owned by value by the processor and by each shadow processor. `prepare` allocates every
    buffer at its largest working size, so that later reshaping (to the working length, or a
    change of peak-hold window within its reserve) never allocates on the audio thread.
    Everything except the atomics belongs to the audio thread once prepared.
*/
class LimiterEngine
{
public:
    /** Every detector ring's capacity: one second at 48 kHz, 250 ms at 192 kHz. */
    static constexpr int ringCapacityFrames = 48000;

    /** Largest peak-hold window the stages can ask for (the buffer-length parameter's top). */
    static constexpr int peakHoldReserveSamples = 512;

    /** The lookahead parameters' top: no detector window is longer. */
    static constexpr float maxLookaheadMs = 15.0f;

    /** Capacity of each detector channel's sliding maximum: the longest lookahead window in
        samples plus one. Sized to what the passes can ask for rather than to the ring, which
        keeps 44 filters per engine at about 1.5 MB instead of 25 MB at 192 kHz. */
    static int detectorWindowCapacity (double sampleRate) noexcept;

    LimiterEngine();

    /** D = block + int(fs·0.02 + 0.5), held to [1, 48000]. */
    static int workingLength (double sampleRate, int blockSize) noexcept;

    /** Input-copy and ENHANCED ring length at preparation: block + int(fs·0.02). */
    static int preparedRingLength (double sampleRate, int blockSize) noexcept;

    /** Input-copy ring channels: max(4, 2·C). */
    static int inputCopyChannels (int numChannels) noexcept;

    /** Shapes and clears every buffer for a rate, host block size and channel count and
        publishes the lookaheads from the settings. Not the audio thread (it allocates). */
    void prepare (double sampleRate, int blockSize, int numChannels, const EngineSettings& settings);

    /** Prepares the three leveling units, gives them their preparation values and resets them. */
    void prepareLevelingUnits (double sampleRate, int blockSize);

    /** What `prepare` at the stored rate and block size leaves, without allocating: every ring
        cleared over its working length, positions, states, peak holds and leveling units as
        prepared, the lookaheads and ENHANCED lengths published. Audio thread, once prepared. */
    void restartAsPrepared (const EngineSettings& settings) noexcept;

    //==============================================================================
    // Group resets; audio thread or while it is stopped; allocate nothing.
    void resetYsraPass1Limiter1() noexcept;
    void resetYsraPass1Limiter1Multiband() noexcept;
    void resetYsraPass1Limiter2() noexcept;
    void resetSimple() noexcept;
    void resetStandardLimiter1() noexcept;
    void resetStandardLimiter1Multiband() noexcept;
    void resetStandardLimiter2() noexcept;
    void resetEnhancedLimiter1() noexcept;
    void resetEnhancedLimiter2() noexcept;
    void resetEnhancedLimiter1Multiband() noexcept;

    /** Resets all 24 windowed peak holds. Audio thread. */
    void resetAllPeakHolds() noexcept;
    /** The same by WindowedPeakHold::forget: what the reset gives for every value read. */
    void forgetAllPeakHolds() noexcept;

    /** While on, the group resets leave the sliding maxima and peak holds to the caller, who
        clears them all once afterwards (slidingMaxPool.forgetAll and forgetAllPeakHolds). */
    void deferSharedClears (bool on) noexcept { sharedClearsDeferred = on; }

    /** Any thread: asks the audio thread to reset every peak hold before its next block. */
    void requestPeakHoldReset() noexcept { peakHoldResetPending.exchange (true); }

    /** Audio thread: carries out a pending peak-hold reset; true when there was one. */
    bool applyPendingPeakHoldReset() noexcept;

    /** Any thread: raises both change flags of the four crossovers. */
    void raiseCrossoverChangeFlags() noexcept;

    /** Message thread: resets the four curves to their default points. */
    void initCurveDefaults();

    /** Message thread: refits one type's curve from the six points of the settings. */
    void refitDriveReductionCurve (int type, const EngineSettings& settings);

    //==============================================================================
    /** A ring of sample magnitudes with a write and a read position per channel. */
    struct DetectorRing
    {
        juce::AudioBuffer<float> buffer;
        std::array<int, 8> writePos {};
        std::array<int, 8> readPos {};

        const void* owner() const noexcept { return &buffer; }
        void zeroPositions() noexcept
        {
            writePos.fill (0);
            readPos.fill (0);
        }
    };

    /** The delayed copy of the input for one type group. */
    struct InputCopyRing
    {
        juce::AudioBuffer<float> buffer;
        int writeIndex = 0;
    };

    /** The ENHANCED hold-maximum and running-average rings of one pass. */
    struct EnhancedRings
    {
        juce::AudioBuffer<float> holdMax;
        juce::AudioBuffer<float> runningAverage;
    };

    double sampleRate = 0.0;
    int blockSize = 0;
    int numChannels = 2;

    // Detector rings.
    DetectorRing ysraPass1Ring1, ysraPass1BandRing1, ysraPass1Ring2;
    DetectorRing simpleBandLookahead1;
    DetectorRing standardRing1, standardBandRing1, standardRing2;
    DetectorRing enhancedRing1, enhancedBandRing1, enhancedRing2;

    // ENHANCED further rings: limiter-1 full band, limiter 2, limiter-1 multiband.
    EnhancedRings enhancedFullBand1, enhancedLimiter2, enhancedMultiband1;

    // Index = type group (0 YSRA PASS1, 1 SIMPLE, 2 STANDARD, 3 ENHANCED).
    std::array<InputCopyRing, 4> inputCopyRings;

    /** Only the running type group's ring takes each block; the others take the frames they
        missed from it when anything resets, reshapes or reads them (a type switch), as if
        every block had gone into each. Audio thread, or while it is stopped.

        Records a block of `frames` frames of `channels` channels written to ring `active`
        alone. False when the rings' shapes do not allow that: every ring is up to date then,
        and the block must go into each of them now. */
    bool deferInputCopies (size_t active, int channels, int frames) noexcept;

    /** Writes into every ring the frames it missed: what it would hold had it taken them. */
    void catchUpInputCopyRings() noexcept;

    /** Forgets the missed frames, for a caller that clears every ring and restarts each at 0. */
    void discardDeferredInputCopies() noexcept;

    // The gain computer's one-frame buffers live on fixed storage, so resizing never allocates.
    juce::AudioBuffer<float> crossoverInput;
    BandBuffers bandBuffers;
    juce::AudioBuffer<float> blockScratch;

    std::array<MultibandCrossover, 4> crossovers;
    GainComputer gainComputer { crossovers, crossoverInput, bandBuffers };
    StageTimings stageTimings;
    std::array<DriveReductionCurve, 4> driveReductionCurves;
    SlidingMaxFilterPool slidingMaxPool;

    // Peak holds of the YSRA PASS1 and STANDARD passes.
    std::array<WindowedPeakHold, 2> ysraPass1PeakHolds1, ysraPass1PeakHolds2, standardPeakHolds1, standardPeakHolds2;
    std::array<WindowedPeakHold, 8> ysraPass1BandPeakHolds1, standardBandPeakHolds1;

    // Warm-up counters (up to 16 samples after a clear).
    int ysraPass1Warmup1 = 0, ysraPass1Warmup2 = 0;
    int simpleWarmup1 = 0, simpleWarmup2 = 0;
    int standardWarmup1 = 0, standardBandWarmup1 = 0, standardWarmup2 = 0;
    int enhancedWarmup1 = 0, enhancedBandWarmup1 = 0, enhancedWarmup2 = 0;

    int peakDetectionForceReason = 0;
    std::atomic<bool> stageConfigPending { false };
    std::atomic<bool> crossoverResetPending { false };

    // Published lookaheads in samples (two copies for each limiter-1 type).
    std::atomic<int> ysraPass1Lookahead1 { 1 }, ysraPass1BandLookahead1 { 1 }, ysraPass1Lookahead2 { 1 };
    std::atomic<int> simpleLookahead1 { 1 }, simpleLookaheadSamples { 1 };
    std::atomic<int> standardLookahead1 { 1 }, standardBandLookahead1 { 1 }, standardLookahead2 { 1 };
    std::atomic<int> enhancedLookahead1 { 1 }, enhancedBandLookahead1 { 1 }, enhancedLookahead2 { 1 };

    // Applied ENHANCED lengths (max-filter length, running-average size) per pass.
    std::atomic<int> enhancedMaxLength1 { 0 }, enhancedAverageSize1 { 0 };
    std::atomic<int> enhancedMaxLength2 { 0 }, enhancedAverageSize2 { 0 };
    std::atomic<int> enhancedBandMaxLength1 { 0 }, enhancedBandAverageSize1 { 0 };

    StereoLevelingUnit inputLeveling, outputLeveling;
    BlockLevelingUnit blockLeveling;

private:
    // The ring written every block (-1: none), and what every other ring missed of it.
    int inputCopySource = -1;
    int deferredChannels = 0;
    std::array<int64_t, 4> deferredFrames {};

    void clearDetectorRing (DetectorRing& ring) noexcept;
    void clearPoolOwner (const void* owner) noexcept;
    bool sharedClearsDeferred = false;
    void applyLevelingDefaults() noexcept;
    void publishLookaheads (const EngineSettings& settings) noexcept;

    std::array<float, 2> crossoverInputStorage {};
    std::array<std::array<float, 2>, 4> bandStorage {};
    std::atomic<bool> peakHoldResetPending { false };

    JUCE_DECLARE_NON_COPYABLE (LimiterEngine)
};
