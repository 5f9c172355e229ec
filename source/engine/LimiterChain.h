#pragma once

#include "engine/LimiterEngine.h"
#include "engine/PeakDetectionForcing.h"
#include "engine/PreLimiterGainHistory.h"
#include "engine/limiters/EnhancedLimiter.h"
#include "engine/limiters/SimpleLimiter.h"
#include "engine/limiters/StandardLimiter.h"
#include "engine/limiters/YsraPass1Limiter.h"

/** The limiter chain over the engine's buffers: the typed stage states of both slots and the
    safety limiter, stage configuration, the per-sample pass (input gain, limiter 1, limiter 2,
    output assembly from the lookahead delay, output leveling, safety limiter, output gain)
    and the engine reset. The processor and each shadow processor own one beside their
    LimiterEngine.

    `prepare` allocates; everything else runs on the audio thread (or while it is stopped)
    and allocates nothing. Blocks may not be longer than the prepared block size.
*/
class LimiterChain
{
public:
    explicit LimiterChain (LimiterEngine& engine);

    /** Output headroom applied after limiting: -0.1 dB. */
    static float outputHeadroomGain() noexcept;

    /** Values every block reads once from its settings snapshot. */
    struct BlockValues
    {
        float inputGain = 1.0f;
        float effectiveDriveDb = 0.0f;
        float driveGain = 1.0f;
        float thresholdGain = 1.0f;
        float outputGain = 1.0f;
        // The input gain and drive of the samples the output reads from the lookahead delay:
        // the block's own unless a change is still inside the delay.
        float delayedInputGain = 1.0f;
        float delayedDriveGain = 1.0f;
        // What SIMPLE's full-band pass (alone or as the multiband guard) measures its lookahead
        // peaks with: it reads them from the raw input, so while a change is inside the delay it
        // takes the louder gains, which the multiband bands, rescaled instead, do not.
        float simpleInputGain = 1.0f;
        float simpleThresholdGain = 1.0f;
        float link = 0.0f;
        int type1 = 0;
        int type2 = 1;
        bool holdMode = false;
        int lookahead1[4] {}; // limiter 1 of each type, samples
        int lookahead2[4] {}; // limiter 2 of each type (SIMPLE's is unused)

        // What the STANDARD and ENHANCED passes of each slot take, and limiter 2's threshold
        // gain by type: formed once per block instead of once per sample.
        StandardLimiter::Settings standard1, standard2;
        EnhancedLimiter::Settings enhanced1, enhanced2;
        float threshold2[4] {};

        /** A pass's times (ms; SIMPLE's and the safety limiter's in seconds), knee and
            detector low-pass switch, read from the snapshot once per block. */
        struct PassSettings
        {
            float attack = 0.0f, release = 0.0f, knee = 0.0f;
            bool maxFilter = false;
        };
        std::array<PassSettings, 4> pass1, pass2; // limiter 1 and 2 by type
        PassSettings safety;
    };

    BlockValues blockValues (const EngineSettings& settings, float adaptiveDriveOffsetDb) const noexcept;

    /** Limiter 1's lookahead in samples, capped to 15 ms: the latency the chain produces. */
    int latencyFor (const EngineSettings& settings) const noexcept;

    //==============================================================================
    /** Prepares the engine and the chain for a rate, host block size and channel count and
        configures the stages from the settings. Not the audio thread. */
    void prepare (double sampleRate, int blockSize, int numChannels, const EngineSettings& settings);

    /** What `prepare` at the stored rate, block size and channel count leaves, without
        allocating (the deepest reset level on the audio thread): rings cleared over their
        working length, every stage state as prepared, the stages configured from the
        settings. The safety smoother carries on when keepSafetyState is set. */
    void restartAsPrepared (const EngineSettings& settings, bool keepSafetyState) noexcept;

    /** Brings the stages in line with one settings snapshot. */
    void configureEngineStages (const EngineSettings& settings) noexcept;

    /** The limiting pass over a block in place. The gain trace goes to the engine's block
        scratch. `inputCopy` is the block as it arrived (the leveling reference in mode 1).

        `settingsGeneration` names the settings' contents for a caller that keeps its own
        record and changes it only between blocks: the same record under the same non-zero
        generation as the last block is taken as unchanged, and what the block works out from
        it is reused. 0 (a record that may change anywhere) reads everything again. */
    void process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& inputCopy,
        const EngineSettings& settings, float adaptiveDriveOffsetDb, uint64_t settingsGeneration = 0) noexcept;

    /** The limiter-bypass path: every channel × output gain, gain trace 1. */
    void processLimiterBypass (juce::AudioBuffer<float>& buffer, const EngineSettings& settings) noexcept;

    //==============================================================================
    /** Reset level 1: the four input-copy rings are cleared. */
    void clearInputCopyRings() noexcept;

    /** The engine part of a reset of level 2 or more (and of releaseResources with full):
        rings, stage states, smoothers, leveling units. The safety smoother carries on when
        keepSafetyState is set. */
    void resetEngine (const EngineSettings& settings, bool keepSafetyState, bool full) noexcept;

    /** After the parameter tree was replaced: rings (emptied) and their indexes, carried
        detector values, crossovers and sliding maxima restart, and a settling begins. */
    void settleAfterStateChange() noexcept;

    /** Zeroes the warm-up counters of the YSRA PASS1, SIMPLE and STANDARD groups. */
    void resetWindowPeakHolds() noexcept;

    /** The leveling reference buffer cleared (an input-leveling reset). */
    void clearLevelingReference() noexcept { levelingReference.clear(); }

    /** Starts the block: advances a settling transition. */
    void beginBlock (int frames, const EngineSettings& settings) noexcept;

    /** Any thread: limiter 1's type is changing while audio may play. The next reset keeps the
        newest input, and the first block after it plays it from the new type's delay, its
        detector run over it first, instead of the silence of emptied rings. */
    void requestTypeSwitchCarry() noexcept { typeSwitchCarryRequested.store (true); }

    //==============================================================================
    LimiterEngine& getEngine() noexcept { return engine; }
    const LimiterEngine& getEngine() const noexcept { return engine; }

    /** What SIMPLE's full-band lookahead maximum of a channel carries into the next frame:
        its window (0 when that frame takes it afresh from the ring) and the maximum over the
        window's newest frames. For tests. */
    struct HeldLookahead
    {
        int window = 0;
        float maximum = 0.0f;
    };
    HeldLookahead heldSimpleLookahead (int channel) const noexcept
    {
        const auto& filter = simpleFullBandMax[(size_t) (channel & 1)];
        const auto window = simpleFullBandWindow[(size_t) (channel & 1)];
        return { window > 0 && filter.getWindow() == window ? window : 0, filter.heldMaximum() };
    }
    const juce::AudioBuffer<float>& getGainTrace() const noexcept { return engine.blockScratch; }

    PeakDetectionForcing forcing;

    /** A shadow processor's copy of the chain: its detectors always run in hold mode (window
        peak detection, no warm-up counted), its peak holds are configured on every stage
        configuration, and its settling lasts 0.75 s. Set before preparing. */
    void setShadowCopy (bool isShadow) noexcept
    {
        shadowCopy = isShadow;
        forcing.setSettlingSeconds (isShadow ? 0.75 : 1.5);
    }
    bool isShadowCopy() const noexcept { return shadowCopy; }

    /** Whether the full-band YSRA PASS1 block pass may use the processor's wider vectors (by
        default where it has them); the output is the same either way. For tests that cover both
        forms; not while audio runs. Returns whether they are used. */
    static bool useWideVectors (bool wanted) noexcept;

    /** The envelopes of a full-band YSRA PASS1 block, due: the levels of each side in place
        (they become the envelopes) and each side's envelope and coefficients. */
    struct EnvelopeRun
    {
        float* left = nullptr;
        float* right = nullptr;
        int frames = 0;
        float value[2] {}, attack[2] {}, release[2] {};
        bool formed = false; // set once the envelopes are in place
    };

    /** Asked where the full-band YSRA PASS1 block pass's envelopes are due; true when it formed
        them itself, leaving the envelopes after the last frame in the run's values. The owner
        sets and clears it between blocks. */
    struct EnvelopeHook
    {
        bool (*call) (void* context, EnvelopeRun& run) noexcept = nullptr;
        void* context = nullptr;
    };
    void setEnvelopeHook (EnvelopeHook hook) noexcept { envelopeHook = hook; }

    /** Up to four runs of the same length in one loop, each side's envelopes as its run alone
        would form them: their frame-to-frame chains overlap. */
    static void envelopesInStep (EnvelopeRun* const* runs, int count) noexcept;

    // Typed stage states: limiter 1 (shared by its multiband and full-band passes) and limiter 2.
    YsraPass1Limiter::State ysraPass1State1, ysraPass1State2;
    SimpleLimiter::DetectorState simpleDetector1;
    SimpleLimiter::SmootherState simpleSmoother1, simpleSmoother2, safetySmoother;
    StandardLimiter::State standardState1, standardBandState1, standardState2;
    EnhancedLimiter::State enhancedState1, enhancedBandState1, enhancedState2;

    /** Set on every sample limiter 2 runs. */
    bool limiter2Active = false;

private:
    /** The pass over a block (or a stretch of one) whose gains hold throughout. */
    void processSpan (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& inputCopy, const EngineSettings& s,
        const BlockValues& v) noexcept;
    /** A block with an input gain or drive change inside the lookahead delay, cut where the
        gains of the delayed or the newest samples change. */
    void processAcrossGainChange (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& inputCopy,
        const EngineSettings& s, const BlockValues& v, int frames) noexcept;
    const BlockValues& spanValuesFor (const BlockValues& v, const PreLimiterGainHistory::Span& span, const EngineSettings& s) noexcept;
    /** Brings what the full-band detectors of limiter 1 hold to the threshold of this drive. */
    void followDetectorDrive (float driveGain) noexcept;
    /** Every level the YSRA PASS1, STANDARD and ENHANCED limiter-1 full-band detectors carry
        (rings, sliding maxima, peak holds, held peaks, crest trackers) times a factor. */
    void scaleFullBandDetectors (float factor) noexcept;
    /** Brings what the limiter-1 band detectors hold to the band thresholds of this drive:
        `bandDrive` is the drive times the band drive the curve leaves of it, which the band
        thresholds divide by. */
    void followBandDrive (float driveGain, float bandDrive) noexcept;
    /** The same as scaleFullBandDetectors for the band detectors of every type; the crossovers'
        memory is scaled by its own factor. */
    void scaleBandDetectors (float factor, float crossoverFactor) noexcept;
    /** The longest delayed read of any input-copy ring, frames. */
    int gainHistoryHorizon() const noexcept;

    void processFrameMultiband (const BlockValues& v, const EngineSettings& s, const float d[2], float g[2]) noexcept;
    /** processFrameMultiband after the split: bandFrame holds the frame's band samples, with
        the thresholds the gain computer published for it and the band mode after its step. */
    void processSplitFrameMultiband (const BlockValues& v, const EngineSettings& s, const float d[2],
        const std::array<float, 4>& thresholds, int bandMode, float g[2], const float* simpleWindowMax = nullptr) noexcept;
    /** SIMPLE's band ring writes and lookahead maxima of a run of split frames a channel at a
        time, windowMax[i] being frame i's eight; false (nothing done) where the frames must take
        them one by one. */
    bool simpleBandWindowsAhead (const float (*samples)[8], int count, int lookahead, float (*windowMax)[8]) noexcept;
    /** The SIMPLE band filters' history from their ring, where the block pass left them behind
        (it reads its maxima from the ring): before any frame takes a maximum from them. */
    void catchUpSimpleBandFilters() noexcept;
    bool simpleBandFiltersBehind = false;
    /** What the multiband frames of a block share, worked out once at its start. */
    void prepareMultibandBlock (const BlockValues& v, const EngineSettings& s) noexcept;
    void processFrameFullBand (const BlockValues& v, const float d[2], float g[2], int frame) noexcept;
    /** What limiter 2 is fed: the delayed input at `delayedPosition` × input gain × drive × g. */
    void formStageOutput (const BlockValues& v, const float g[2], int delayedPosition, float stageOut[2]) const noexcept;
    bool formSimpleFullBandPeaks (int n, int lookahead) noexcept;
    void processLimiter2 (const BlockValues& v, const float in[2], float g[2]) noexcept;
    bool processFullBandType0Block (juce::AudioBuffer<float>& buffer, int n, const BlockValues& v, bool lowPass) noexcept;
    /** processFullBandType0Block's body, and its copy with the processor's wider vectors (`wide`,
        for blocks long enough for them). */
    template <bool wide>
    bool fullBandType0Block (juce::AudioBuffer<float>& buffer, int n, const BlockValues& v, bool lowPass) noexcept;
    bool fullBandType0BlockAvx2 (juce::AudioBuffer<float>& buffer, int n, const BlockValues& v, bool lowPass) noexcept;
    /** With `magnitudesInTrace` the gain trace holds the block's driven magnitudes already;
        with `envelopesOnly` it is left holding the envelopes, for the output pass to take their
        gains. */
    template <bool lowPass>
    void ysraFullBandGains (juce::AudioBuffer<float>& buffer, int n, const BlockValues& v, bool magnitudesInTrace,
        bool envelopesOnly) noexcept;
    float simpleLookaheadPeak (int channel, int lookahead) noexcept;
    void shapeStageGroups (const EngineSettings& s, int d, int u) noexcept;
    /** A detector ring at a new shape, emptied, with its sliding maxima cleared. */
    void resetDetectorRing (LimiterEngine::DetectorRing& ring, int channels, int frames) noexcept;
    void refreshStageTimings (const EngineSettings& s, int type1) noexcept;
    /** The stage-state part of preparation, on the buffers preparation made. */
    void restartPreparedStages (const EngineSettings& s, bool keepSafetyState) noexcept;
    /** The envelope and detector state of every limiter pass to zero. */
    void resetPassStates() noexcept;

    /** Before a reset empties the rings: keeps the newest input when a type switch asked. */
    void keepInputForTypeSwitch() noexcept;
    /** After it: the kept input goes back behind the active ring's write position. */
    void restoreKeptInput (const BlockValues& v) noexcept;
    /** Runs limiter 1's detector over the restored frames, the gains unused. */
    void primeDetectors (const BlockValues& v, const EngineSettings& s, bool multiband, bool mono) noexcept;

    LimiterEngine& engine;
    bool shadowCopy = false;
    EnvelopeHook envelopeHook;
    juce::AudioBuffer<float> levelingReference;

    // Gain changes still inside the lookahead delay, and what a cut block works with: its
    // spans' values, views of its stretches and the gain trace gathered across them.
    PreLimiterGainHistory gainHistory;
    // A type switch's carry: the newest input frames kept across the reset, how many, and how
    // many of them the next span runs limiter 1's detector over.
    std::atomic<bool> typeSwitchCarryRequested { false };
    juce::AudioBuffer<float> keptInput;
    int keptFrames = 0, keptChannels = 0, primeFrames = 0;
    size_t lastActiveRing = 0;

    // The drive whose threshold the full-band detectors' stored levels are measured against
    // (0: none yet).
    float detectorDriveGain = 0.0f;
    // The same for the band detectors: the drive and its product with the band drive.
    float bandDetectorDriveGain = 0.0f, bandDetectorDrive = 0.0f;
    BlockValues spanValues;
    juce::AudioBuffer<float> spanView, spanCopyView, spanTrace;

    // Per block: the YSRA PASS1 full-band sliding maxima of limiter 1 and 2, and whether
    // their envelope coefficients are set for this block's times.
    std::array<SlidingMaxFilter*, 2> ysraFilters1 {}, ysraFilters2 {};
    std::array<SlidingMaxFilter*, 8> ysraBandFilters1 {}, simpleBandFilters1 {};
    std::array<SlidingMaxFilter, 2> simpleFullBandMax;
    std::array<int, 2> simpleFullBandWindow { { 0, 0 } };
    // The SIMPLE full-band lookahead maxima of the current block, when formed per block.
    juce::AudioBuffer<float> simpleFullBandPeaks;
    bool simplePeaksFormed = false;
    // The multiband guard's full-band gains of the current block, when formed ahead of the
    // frames (they do not depend on the bands).
    juce::AudioBuffer<float> guardGains;
    bool guardFormed = false;

    // Per block, for the multiband frames: the band combination's settings, whether its
    // weights are current, and the SIMPLE peak below which a band cannot reach its knee.
    struct MultibandBlock
    {
        float toneBalance = 0.0f, frequencyResponse = 0.0f, power = 1.0f;
        int method = 1;
        bool weightsCurrent = false;
        std::array<float, 4> simpleQuietBelow {};
    };
    MultibandBlock multibandBlock;
    GainComputerFrame bandFrame;

    /** The block values of the last block and what they were formed from. */
    const BlockValues& blockValuesFor (const EngineSettings& s, float adaptiveDriveOffsetDb, uint64_t settingsGeneration) noexcept;
    struct BlockValuesMemo
    {
        const EngineSettings* settings = nullptr;
        uint64_t generation = 0;
        double sampleRate = 0.0;
        uint32_t adaptiveOffsetBits = 0;
        bool forced = false;
        BlockValues values;
    } blockValuesMemo;

    /** Looks the sliding maxima up again when the pool's layout moved since the last block. */
    void findBlockFilters() noexcept;
    uint64_t blockFiltersLayout = 0;
    bool blockFiltersFound = false;

    // Inputs of the last stage-timing computation, so the per-sample pass recomputes them
    // only when one moves.
    std::array<float, 7> timingInputs {};
    bool timingsValid = false;

    JUCE_DECLARE_NON_COPYABLE (LimiterChain)
};
