#pragma once

#include "analysis/LoudnessMeter.h"
#include "engine/LimiterChain.h"
#include "engine/LimiterEngine.h"
#include "engine/ParameterUpdateManager.h"
#include "engine/adaptive/AdaptiveDriveAnalyzer.h"
#include "engine/adaptive/EvidenceCurves.h"
#include "engine/adaptive/ShadowAnalysisSummary.h"
#include "engine/adaptive/ShadowRmsWindow.h"
#include "engine/adaptive/ShadowSettingsFifo.h"
#include "engine/adaptive/ShadowSharedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** A hidden copy of the limiter chain that tries the adaptive drive on copies of the
    processor's blocks: it runs the chain with its own trial drive offset, measures levels and
    loudness before and after it, feeds two analysers and hands evidence to the processor's
    evaluation thread through its shared slots. No audio of it reaches the host.

    Construction, prepareToPlay and destruction run where the processor's do. Everything else
    runs on the audio thread inside the processor's block, one shadow after the other; the
    processor carries requests from other threads there. Nothing here locks, and after
    prepareToPlay nothing allocates.
*/
class YsraLimiterShadowProcessor : public juce::AudioProcessor
{
public:
    YsraLimiterShadowProcessor();
    ~YsraLimiterShadowProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Korvane Limiter"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override { resetEngine (false, true); }
    /** Runs the pass on the buffer in place; blocks longer than prepared, a shadow being
        prepared or never prepared leave it as it is. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.02; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override { destData.reset(); }
    void setStateInformation (const void*, int) override {}

    //==============================================================================
    // Audio thread (or while it is stopped).

    /** The engine pass over one block in place (at most the prepared block size). */
    void runEngine (juce::AudioBuffer<float>& buffer) noexcept;

    /** processBlock for a caller that has the buffer's peak magnitude over all its channels
        already (as getMagnitude gives it): the same pass, without measuring it again. A caller
        that also holds the block's samples elsewhere, untouched until this returns, may pass
        them as unchangedInput (at least the buffer's channels, up to two, and frames): the pass
        reads its input from there instead of copying the buffer first. */
    void processBlockWithPeak (juce::AudioBuffer<float>& buffer, float inputPeak,
        const juce::AudioBuffer<float>* unchangedInput = nullptr) noexcept;

    /** processBlockWithPeak in two parts: the chain and the level window here, the meters and
        the evaluation in finishBlock(), which must follow before anything else touches the
        shadow; the input (or unchangedInput) and the buffer must stay untouched until then. */
    void beginBlockWithPeak (juce::AudioBuffer<float>& buffer, float inputPeak,
        const juce::AudioBuffer<float>* unchangedInput = nullptr) noexcept;

    /** beginBlockWithPeak of this shadow on its own copy of the input, then of the `count`
        others in turn for the same block, each while `wanted (context, k)` allows it (k = 1 for
        the first of them). Each is asked once: from inside the previous shadow's chain where
        its envelopes are due, or, for the first of them only, after this shadow's part when its
        chain reaches none. Asked from inside, the next shadow's part runs there on this
        shadow's copy of the input, and the envelopes of the blocks begun so take one run.
        Begun after this shadow's part, it reads `othersInput` as beginBlockWithPeak would.
        mayPublishFigures() answers from inside as it will after the part. Returns how many of
        the others were begun.
        A `leading` run, another chain's envelopes waiting where this call was made, joins the
        one run of theirs when the frames agree (it is then marked formed). */
    int beginBlocksWithPeak (juce::AudioBuffer<float>& buffer, float inputPeak, YsraLimiterShadowProcessor* const* others,
        juce::AudioBuffer<float>* const* otherBuffers, int count, const juce::AudioBuffer<float>* othersInput,
        bool (*wanted) (void* context, int k) noexcept, void* context, LimiterChain::EnvelopeRun* leading = nullptr) noexcept;

    /** Between the parts: whether finishBlock() may change the published figures. */
    bool mayPublishFigures() const noexcept;

    /** The meters of two begun blocks of the same length in one pass (each otherwise alone). */
    static void measureBlocks (YsraLimiterShadowProcessor& a, YsraLimiterShadowProcessor& b) noexcept;

    /** The begun block's meters, unless measured, and its evaluation. */
    void finishBlock() noexcept;

    /** 1 clears the work buffers, 2 also resets the engine, 3 also restarts it as prepared
        (on its own storage); every level above 0 empties the settings ring. */
    void applyResetLevel (bool keepSafetyState, int level) noexcept;

    /** The engine reset; with full also the meters, the level window, the analysis and the
        trial drive. Empties the settings ring. */
    void resetEngine (bool keepSafetyState, bool full) noexcept;

    /** Ends any run and clears the evaluation state; the trial drive stays. */
    void resetAnalysis() noexcept;

    /** Clears the engine's running state and begins a settling transition. */
    void clearAnalysisState() noexcept;

    /** Clears analysis, measurement and engine running state without starting a run. */
    void restartAnalysisWarm() noexcept;

    /** As restartAnalysisWarm, then starts a lane-1 run under a new run number. */
    void restartAnalysisNewRun() noexcept;

    /** Starts a follow-up run of lane 2 (analysers straight in RAMP) or lane 3 (from
        BASELINE) under a new run number, leaving the engine and the meters as they are. */
    void beginFollowUpRun (int lane) noexcept;

    /** Clears everything the input leveling depends on. */
    void resetInputLevelingState() noexcept;

    /** Any thread: a settling transition of the shadow's chain (atomics only). */
    void startSettling() noexcept { chain.forcing.startSettling(); }

    ShadowAnalysisSummary getAnalysisSummary() const noexcept;

    ShadowSettingsFifo* getSettingsFifo() noexcept { return settingsFifo.get(); }
    ShadowSharedState& getSharedState() noexcept { return sharedState; }

    /** Whether a settings record arrived since the ring was last emptied. */
    bool hasReceivedSettings() const noexcept { return settingsReceived.load (std::memory_order_relaxed); }

    /** -1 no run, 2 a new evidence run on the first shadow (written by the processor). */
    std::atomic<int32_t> runMode { -1 };

    std::atomic<uint64_t> runCounter { 0 };

    const ShadowTrendHistory& getHistory (int analyser) const noexcept { return histories[(size_t) (analyser & 1)]; }
    const AdaptiveDriveAnalyzer& getAnalyser (int analyser) const noexcept { return analysers[(size_t) (analyser & 1)]; }
    float getTrialDriveDb() const noexcept { return trialDriveDb; }
    uint64_t getRunSamplePosition() const noexcept { return runSamplePosition; }
    const LimiterChain& getChain() const noexcept { return chain; }
    const LoudnessMeter& getLoudnessMeter (int side) const noexcept { return loudnessMeters[(size_t) (side & 1)]; }
    const ShadowRmsWindow& getLevelWindow() const noexcept { return levelWindow; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

private:
    void emptySettingsRing() noexcept;
    void resetAnalysers() noexcept;
    void clearPublished (int32_t phase, bool active) noexcept;
    void clearMeasurements() noexcept;
    void applySettingsChange() noexcept;
    void evaluate (int frames, float inputPeak, uint64_t blockStart) noexcept;
    /** runEngine; a known peak (not below 0) spares measuring the buffer's, and an unchanged
        copy of the input (see processBlockWithPeak) copying it. */
    void runEngine (juce::AudioBuffer<float>& buffer, float knownInputPeak, const juce::AudioBuffer<float>* unchangedInput) noexcept;
    void runChainPart (juce::AudioBuffer<float>& buffer, float knownInputPeak, const juce::AudioBuffer<float>* unchangedInput) noexcept;
    void measureBlock() noexcept;

    // A begun block whose meters and evaluation wait (frames 0: none).
    struct WaitingBlock
    {
        int frames = 0;
        bool measured = false;
        float inputPeak = 0.0f;
        uint64_t blockStart = 0;
        const float* in[2] {};
        const float* out[2] {};
    } waiting;
    /** Whether processBlock may run the pass on the buffer. */
    bool canProcess (const juce::AudioBuffer<float>& buffer) const noexcept;
    EvidenceParameters parametersFromSettings() const noexcept;

    LimiterEngine engine;
    LimiterChain chain { engine };
    ParameterUpdateManager updateManager;
    std::unique_ptr<ShadowSettingsFifo> settingsFifo;
    EngineSettings& settings; // the live record of updateManager
    ShadowRmsWindow levelWindow;
    std::array<LoudnessMeter, 2> loudnessMeters; // chain input, chain output
    std::array<AdaptiveDriveAnalyzer, 2> analysers; // A: window RMS, B: momentary loudness
    std::array<ShadowTrendHistory, 2> histories;
    ShadowSharedState sharedState;

    juce::AudioBuffer<float> inputCopyStorage, inputCopyView;
    double sampleRate = 0.0;
    int preparedBlockSize = 0;
    uint64_t settingsGeneration = 0;
    EvidenceParameters cachedParameters;
    uint64_t parametersGeneration = 0;
    bool parametersValid = false; // false: the analysers take the parameters at the next evaluation
    uint64_t stageConfigHash = 0, typeToneHash = 0;
    bool hashesValid = false;
    float trialDriveDb = 0.0f;
    uint64_t runSamplePosition = 0;

    std::atomic<bool> preparing { false };
    std::atomic<bool> settingsReceived { false };

    // Published figures, read by the processor after each run of the shadow.
    struct Published
    {
        std::atomic<bool> active { false }, finished { false }, handoverReady { false };
        std::atomic<float> offsetDb { 0.0f }, progress { 0.0f }, auxLevelDb { -100.0f };
        std::atomic<int32_t> auxValue { 0 }, stage { 0 }, phase { 0 };
        std::atomic<uint64_t> runNumber { 0 };
        std::array<std::atomic<float>, 6> results {};
        std::atomic<bool> dropEvent { false };
    } published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YsraLimiterShadowProcessor)
};
