#pragma once

#include "core/CheapAtomics.h"
#include "core/MessageThreadPoll.h"
#include "engine/EngineResetRequest.h"
#include "engine/LimiterChain.h"
#include "engine/LimiterEngine.h"
#include "engine/ParameterUpdateManager.h"

#include "analysis/VisualizationHub.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/TestToneAnalysis.h"
#include "engine/YsraLimiterShadowProcessor.h"
#include "engine/adaptive/EvidenceList.h"
#include "platform/NowPlayingInfo.h"
#include "processor/AdaptiveEvaluationState.h"
#include "processor/EngineFeeds.h"
#include "processor/MeterPanelRegistry.h"
#include "processor/ProcessorFeeds.h"
#include "processor/ProductState.h"
#include "processor/ShadowLifecycleTargets.h"
#include "settings/MigrationRegistry.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LanguageParameterFollower;

namespace YSRAWindowing
{
class YSRAMeterWindow;
class LoudnessMeterWindow;
class MeteringWindow;
class WaveformWindow;
class SpectrogramWindow;
class FFTWindow;
class PolarLevelWindow;
class PolarSampleWindow;
class VectorscopeWindow;
} // namespace YSRAWindowing

/** Appends the interface-language parameter "current_language" to a layout being built. */
void addCurrentLanguageParameter (std::vector<std::unique_ptr<juce::RangedAudioParameter>>& params);

/** The one audio processor of every deliverable.

    Construct it with new (it is large and owns threads); the stand-alone holder constructs it
    directly, plug-in hosts get it from createPluginFilter().
*/
class YSRALimiterAudioProcessor : public juce::AudioProcessor,
                                  public juce::AudioProcessorValueTreeState::Listener,
                                  public juce::AudioProcessorParameter::Listener,
                                  private juce::ValueTree::Listener,
                                  private juce::AsyncUpdater
{
public:
    /** How deep an engine reset goes, in the order of the "reset_level" choices. */
    enum ResetLevel : int32_t
    {
        None = 0,
        Minimal = 1,
        Medium = 2,
        Full = 3
    };

    YSRALimiterAudioProcessor();
    ~YSRALimiterAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** The host's reset (VST3 hosts call it when processing stops): the next block starts from a
        cleared engine. Any thread. */
    void reset() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** Whether setStateInformation would find a state of this product in the block (any thread). */
    static bool isLoadableStateBlock (const void* data, int sizeInBytes);

    //==============================================================================
    // Parameter listeners
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** Offers a parameter's current plain value to the settings handlers, with none of the
        listener's side effects. Nothing for an unknown id. */
    void pushInitialParameterValue (const juce::String& parameterID);

    /** Offers every parameter's current plain value to the settings handlers (after a state
        was loaded), with none of the listener's side effects. */
    void redispatchAllParameters();

    /** A parameter's value in its own range. A float parameter answers its exact value, which
        can lie off its step grid (the defaults of some time parameters do). */
    static float currentPlainValue (const juce::RangedAudioParameter& parameter);

    /** The ids the processor listens to: every settings field plus the view and window ids
        that have no field. */
    static const juce::StringArray& getListenedParameterIds();

    //==============================================================================
    // Engine settings and requests

    ParameterUpdateManager& getParameterUpdateManager() noexcept { return parameterUpdateManager; }
    LimiterEngine& getEngine() noexcept { return engine; }
    EngineResetRequest& getResetRequest() noexcept { return resetRequest; }

    /** Audio thread: takes the stage-configuration request (true when it was set). */
    bool takeStageConfigRequest() noexcept { return CheapAtomics::takeFlag (engine.stageConfigPending); }
    bool isInputLevelingResetRequested() const noexcept { return inputLevelingResetRequested.load(); }
    bool takeInputLevelingResetRequest() noexcept { return inputLevelingResetRequested.exchange (false); }
    bool isAdaptiveRestartRequested() const noexcept { return adaptiveRestartRequested.load(); }
    /** Audio thread: takes the adaptive-restart request (true when it was set). */
    bool takeAdaptiveRestartRequest() noexcept { return adaptiveRestartRequested.exchange (false); }
    bool isAdaptiveEvaluationRequested() const noexcept { return adaptiveEvaluationRequested.load(); }

    //==============================================================================
    // Latency

    /** Stores a new latency and gets it to the host: at once on the message thread, else
        through the message thread's poll (nothing is posted). Any thread. */
    void publishLatency (int latency);

    /** Reports a pending latency to the host. Does nothing off the message thread or before
        the first preparation. */
    void applyPendingLatency();

    /** The latency rule applied to the current parameter values at a sample rate. */
    int computeLatencyForRate (double sampleRate) const;

    int getReportedLatencySamples() const noexcept { return reportedLatencySamples.load(); }
    int getTargetLatencySamples() const noexcept { return targetLatencySamples.load(); }
    int getDisplayedLatencySamples() const noexcept { return displayedLatencySamples.load(); }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load(); }
    bool isLatencyChangePending() const noexcept { return latencyChangePending.load(); }
    /** The latency's parts in samples: the limiter's lookahead, and the convolution, EQ and
        crossfeed parts (kept at 0). Any thread. */
    int getLimiterLatencySamples() const noexcept { return latencySamples.load(); }
    int getConvolutionLatencySamples() const noexcept { return extraLatencySamples[0].load(); }
    int getEqLatencySamples() const noexcept { return extraLatencySamples[1].load(); }
    int getCrossfeedLatencySamples() const noexcept { return extraLatencySamples[2].load(); }

    //==============================================================================
    // Product-state snapshots, slots A to D, copy buffer and history. Message thread.

    /** A deep copy of the parameter tree with every current value flushed into it. */
    ProductState captureProductState (const juce::String& label);
    void applyProductStateSnapshot (const ProductState& snapshot);
    void recordProductStateAction (const juce::String& label);
    bool undoProductState();
    bool redoProductState();
    bool storeProductStateSlot (int slot, const juce::String& label);
    bool recallProductStateSlot (int slot);
    bool pasteProductStateCopy (int slot);
    bool hasProductStateSlot (int slot) const;
    bool copyProductState (const juce::String& label);
    bool copyProductStateToClipboard (const juce::String& label);
    void fillActiveProductStateSlot (const juce::String& label);
    void mirrorIntoActiveSlot (const ProductState& snapshot);

    void addProductStateListener (ProductState::ActionStateListener* listener);
    void removeProductStateListener (ProductState::ActionStateListener* listener);
    void notifyProductStateListeners();

    int getActiveProductStateSlot() const noexcept { return activeProductStateSlot; }
    const ProductState& getProductStateSlot (int slot) const;
    const ProductState& getProductStateCopy() const noexcept { return productStateCopy; }
    ProductStateHistory& getProductStateHistory() noexcept { return productStateHistory; }

    //==============================================================================
    // Services to the editor and the preset browser. Message thread.

    /** Every full-state and input-leveling parameter back to its default, as one history entry. */
    void restoreFactoryDefaults();
    void setStatusText (const juce::String& text);
    juce::String getStatusText() const;
    /** Sets a parameter to a plain value as one gesture; unknown ids are ignored. */
    void setParameterPlain (const juce::String& parameterId, float plainValue);
    void resetParameterToDefault (const juce::String& parameterId);

    /** Told (asynchronously) when the status text changes. */
    juce::ChangeBroadcaster statusBroadcaster;
    /** Told when factory defaults clear the current preset, and when migrations change preset files. */
    juce::ChangeBroadcaster presetBroadcaster;
    /** Told (synchronously) when a graph-layout preset replaced a stored graph layout: graph
        panels rebuild their tiles from the stored layout of their mode. */
    juce::ChangeBroadcaster graphLayoutBroadcaster;

    /** "Artist - Title" of what the desktop plays, or whichever of the two is known. */
    juce::String getNowPlayingText() const;
    static juce::String nowPlayingTextOf (const NowPlayingInfo::Metadata& metadata);
    /** The now-playing reader's hand-over; message thread. */
    void onNowPlayingChanged (const NowPlayingInfo::Metadata& metadata);

    /** The one-off data migrations of this product. Message thread. */
    Migration::Registry& getMigrations() noexcept { return migrations; }
    /** Told (asynchronously) when the migration state changes. */
    juce::ChangeBroadcaster migrationChangeBroadcaster;
    /** Called on the message thread when the migration state changes; empty by default. */
    std::function<void()> onMigrationStateChanged;
    /** Brings up the sign-in flow when a migration asks for it; empty until the account UI sets it. */
    std::function<void()> onSignInRequested;

    /** Whether a property change of this tree is a user edit that the history records. */
    bool isTrackedStateProperty (const juce::ValueTree& tree, const juce::Identifier& property) const;
    static juce::String historyLabelForProperty (const juce::ValueTree& tree, const juce::Identifier& property);

    //==============================================================================
    // Block processing and the engine pass (audio thread unless said).

    /** The engine's pass over one block in place, with a settings snapshot; configures the
        stages from it first when `configureStages` is set (the request taken before the
        snapshot was copied). */
    void runEngine (juce::AudioBuffer<float>& buffer, const EngineSettings& settings, bool configureStages) noexcept;

    /** Carries out a reset level (0 to 3) now. Audio thread, or while it is stopped. */
    void applyResetLevel (bool keepSafetyState, int level) noexcept;

    /** Clears the engine: rings, stage states, leveling units, DSP-load figures; with full
        also the metering side and the adaptive drive offset. */
    void resetEngine (bool keepSafetyState, bool full) noexcept;

    /** Clears the dry copy and the crossfade; `bypassed` becomes the previous block's state. */
    void resetBypassCrossfade (bool bypassed) noexcept;

    /** Any thread: after the parameter tree was replaced, the next block restarts the
        carried detector state and begins a settling transition. */
    void requestEngineSettle() noexcept { engineSettleRequested.store (true); }

    /** Any thread: a settling transition of the limiters (window peak detection for 1.5 s). */
    void startSettling() noexcept
    {
        limiterChain.forcing.startSettling();
        shadowSettleRequested.store (true);
    }

    int getPeakDetectionForceReason() const noexcept { return limiterChain.forcing.reason(); }
    juce::String getPeakDetectionForceText() const { return limiterChain.forcing.statusText(); }
    LimiterChain& getLimiterChain() noexcept { return limiterChain; }

    /** Figures published after each processed block; any thread reads them. */
    struct BlockFigures
    {
        std::atomic<uint64_t> processedBlockCount { 0 };
        std::atomic<uint64_t> lastBlockTimeMs { 0 };
        std::atomic<float> outputPeak { 0.0f }, inputPeak { 0.0f };
        std::atomic<int64_t> silentBlockRun { 0 }, silentBlockTotal { 0 };
        std::atomic<bool> silenceEventCaptured { false };
        std::atomic<float> silenceEventInputPeak { 0.0f }, silenceEventOutputPeak { 0.0f };
        std::atomic<uint64_t> silenceEventBlock { 0 };

        // Block timing while "nav4_button" is on.
        std::atomic<double> lastBlockMs { 0.0 }, smoothedBlockMs { 0.0 }, maxBlockMs { 0.0 }, blockLoadPercent { 0.0 };
        std::atomic<bool> overrunFlag { false };
        std::atomic<int32_t> overrunCount { 0 };
    };
    const BlockFigures& getBlockFigures() const noexcept { return blockFigures; }

    /** DSP load of the engine pass while "nav4_button" is on. */
    struct DspLoadFigures
    {
        std::atomic<double> loadPercent { 0.0 }, maxLoadPercent { 0.0 }, meanLoadPercent { 0.0 }, blockMilliseconds { 0.0 },
            lastLoadPercent { 0.0 };
        std::atomic<bool> overloaded { false };
        // Written by the audio thread only; readers take whole values, so no lock is needed.
        std::array<std::atomic<double>, 100> history {};
        std::atomic<int32_t> historyIndex { 0 };
    };
    const DspLoadFigures& getDspLoadFigures() const noexcept { return dspLoad; }

    /** Any thread: asks the audio thread to clear the peak load, the load history and its
        index, the overload flag, the glitch latch and the silent-block total at its next timed
        block (the audio thread is their only writer). The current and mean loads and the block
        time are left: the mean restarts from the cleared history with the next timed block. */
    void requestDspStatisticsReset() noexcept { dspStatisticsResetRequested.store (true); }
    bool isDspStatisticsResetPending() const noexcept { return dspStatisticsResetRequested.load(); }

    /** The metering side attaches here (null until it exists). Set before processing starts. */
    EngineDisplayFeed* displayFeed = nullptr;
    EngineLoudnessFeed* loudnessFeed = nullptr;
    BlockHealthAnalyser* blockHealthAnalyser = nullptr;

    //==============================================================================
    // Meters and displays. The editor reads these from its own timers.

    /** The hub's published meter figures; null only while there is no hub. Any thread. */
    DisplayState* getDisplayState() noexcept;
    VisualizationHub* getVisualizationHub() noexcept { return visualizationHub.get(); }
    /** The display rings; readers use their own reader slots. */
    DisplayRings& getDisplayRings() noexcept { return displayRings; }
    const MeterReadouts& getMeterReadouts() const noexcept { return meterReadouts; }
    const LoudnessReadings& getLoudnessReadings() const noexcept { return loudnessReadings; }
    /** Side 0 is the input, 1 the output. */
    AnalysisWorker& getAnalysisWorker (int side) noexcept { return analysisWorkers[(size_t) juce::jlimit (0, 1, side)]; }
    LoudnessMeter& getLoudnessMeter (int side) noexcept { return loudnessMeters[(size_t) juce::jlimit (0, 1, side)]; }
    AudioHealthMonitor& getAudioHealth() noexcept { return audioHealth; }

    /** Counts one open display (the editor, a detached graph window) for its lifetime: the
        display rings are written, and the metering threads run, only while at least one
        exists. The first gives the rings their storage. Message thread. */
    class DisplayConsumer
    {
    public:
        explicit DisplayConsumer (YSRALimiterAudioProcessor& p)
            : feeds (p.feeds)
        {
            feeds.addDisplayConsumer();
        }

        ~DisplayConsumer() { feeds.removeDisplayConsumer(); }

    private:
        ProcessorFeeds& feeds;

        JUCE_DECLARE_NON_COPYABLE (DisplayConsumer)
    };

    bool hasDisplayConsumer() const noexcept { return feeds.hasDisplayConsumer(); }

    /** The editor's meter container and the newest meter row, which register themselves
        here; a hard engine reset (releaseResources) posts one reset of those still alive.
        Message thread. */
    MeterPanelRegistry& getMeterPanelRegistry() noexcept { return meterPanelRegistry; }
    MeterResetTarget* registeredMeterContainer() const { return meterPanelRegistry.get (MeterPanelRegistry::container); }
    MeterResetTarget* registeredMeterRow() const { return meterPanelRegistry.get (MeterPanelRegistry::row); }
    /** Message thread: resets the registered panels now; a panel that has gone is skipped. */
    void resetRegisteredMeterPanels() { meterPanelRegistry.resetAll(); }

    /** Restarts both analysis workers and both loudness meters and puts the readouts back at
        their reset values. Message thread (the meters are reset by their next block). */
    void resetMeterReadings();

    /** Hands the metering side to the engine pass. Done by the constructor; the processor
        must not be processing. */
    void attachFeeds() noexcept;
    /** Takes the metering side away from the engine pass again (before destruction). */
    void detachFeeds() noexcept;

    /** Set while an off-line test run renders on its own engine (a second is refused); live audio plays on. */
    std::atomic<bool> testToneBusy { false };
    std::atomic<bool> testToneResultReady { false };
    std::mutex testToneResultMutex;
    TestToneResult testToneResult;
    std::thread testToneThread;

    /** The adaptive drive offset in dB that the engine adds to the drive while input
        leveling is on and bypass is off. */
    std::atomic<float> adaptiveDriveOffsetDb { 0.0f };

    //==============================================================================
    // Adaptive drive evaluation. The evaluation writes its progress here from the audio
    // thread and the editor reads it without a lock. Until the evaluation runs, nothing sets
    // them: it never reads as busy.

    /** The evaluation's stage: 0 single-lane or idle, 1 lane A, 2 lane B, 3 lane C, 5 complete. */
    std::atomic<int> adaptivePhase { 0 };
    /** A run is collecting evidence. */
    std::atomic<bool> adaptiveRunActive { false };
    /** The second lane is collecting evidence. */
    std::atomic<bool> laneBCollecting { false };

    /** The offset shown while evaluating, the unscaled committed value, and the run number
        of the last finalised evidence (0 when none). */
    std::atomic<float> adaptiveDriveOffsetCopy { 0.0f };
    std::atomic<float> adaptiveEvidenceMeanDb { 0.0f };
    std::atomic<uint64_t> adaptiveFinalisedStamp { 0 };
    /** An evaluation began with the first shadow and was not cancelled; it stays set after
        completion, so no new evaluation is requested automatically. */
    std::atomic<bool> adaptiveShadowReady { false };
    /** 0 idle, 1 collecting, 2 finalised, 3 evaluated by the worker. */
    std::atomic<int32_t> evaluationState { 0 };
    /** Blocks whose first two shadows measured in one pass; written by the audio thread alone. */
    std::atomic<uint64_t> sharedMeterBlocks { 0 };
    /** Of those, blocks whose third shadow's chain ran in step with theirs; likewise. */
    std::atomic<uint64_t> thirdInStepBlocks { 0 };
    /** Blocks whose shadows began inside the processor's own chain; likewise. */
    std::atomic<uint64_t> ownChainShadowBlocks { 0 };
    std::atomic<bool> evaluationResultReady { false };
    std::atomic<float> evaluationResultDb { 0.0f };
    std::atomic<uint64_t> evaluationResultRun { 0 };
    std::atomic<int64_t> evaluatedEvidenceCount { 0 };
    /** The evaluation thread empties its evidence at its next pass. */
    std::atomic<bool> evidenceResetRequested { false };

    AdaptiveLaneFigures lanes;
    ShadowParityReport adaptiveStatus;

    /** The three shadow processors (0 to 2); they live as long as the processor. */
    YsraLimiterShadowProcessor* getShadowProcessor (int index) const noexcept
    {
        return index >= 0 && index < 3 ? shadowProcessors[(size_t) index].get() : nullptr;
    }

    /** Builds the seven shadow hooks over the given shadows (the second and third may be
        null); a null first shadow clears them. Message thread, while not processing. */
    void setShadowLifecycleTargets (YsraLimiterShadowProcessor* first, YsraLimiterShadowProcessor* second,
        YsraLimiterShadowProcessor* third);
    void clearShadowLifecycleTargets();

    /** Any thread: the next block starts a new adaptive run when input leveling is on. */
    void requestAdaptiveRestart() noexcept;
    /** Any thread: the next block runs resetInputLeveling. */
    void requestInputLevelingReset() noexcept { inputLevelingResetRequested.store (true); }
    /** Any thread: the next block cancels the evaluation (resetAdaptiveGainState). */
    void requestAdaptiveGainReset() noexcept { adaptiveGainResetRequested.store (true); }
    /** Any thread: the evaluation thread evaluates the evidence again at its next pass. */
    void requestAdaptiveEvaluation() noexcept { adaptiveEvaluationRequested.store (true); }
    void clearEvaluationResult() noexcept;

    // Audio thread, or while it is stopped (preparation, release).
    void startAdaptiveRun (bool useShadowLanes) noexcept;
    void resetAdaptiveGainState() noexcept;
    void applyEvaluationResult (const EngineSettings& settings) noexcept;
    void resetInputLeveling() noexcept;
    void clearShadowSettingsFifos() noexcept;
    void resetAdaptiveStatus (bool enabled) noexcept;
    void recordEvidenceLaneA (float offsetDb, float momentaryDb, uint64_t runNumber) noexcept;
    void startEvidenceLaneC() noexcept;
    /** Combines the three lanes' evidence once all three are in; false before. */
    bool finaliseAdaptiveEvidence (const EngineSettings& settings) noexcept;

    /** "BASELINE", "RAMP", "HOLD" (by the first shadow's stage while an evaluation that began
        with it runs, else by the processor's own analyser), or "???". */
    const char* getAdaptiveGainStateName() const noexcept;
    /** The same state as 0 (baseline), 1 (ramp), 2 (hold) or -1. */
    int getAdaptiveGainStage() const noexcept;

    /** The evidence curve of the last committed run; false when it could not be read whole. */
    bool readEvidenceCurve (EvidenceCurves& destination) const noexcept { return evidenceCurve.read (destination); }

    /** The processor's own analysers: reset and given the rate, never fed. */
    const AdaptiveDriveAnalyzer& getOwnAnalyser (int index) const noexcept { return ownAnalysers[(size_t) (index & 1)]; }

    /** The evaluation thread's evidence (read it only while that thread is stopped). */
    const EvidenceList& getAdaptiveEvidence() const noexcept { return adaptiveEvidence; }
    bool isAdaptiveEvaluationThreadRunning() const noexcept { return adaptiveEvaluationThread.joinable(); }
    void startAdaptiveEvaluationThread();
    void stopAdaptiveEvaluationThread();

    /** True while an evaluation is under way: the stage is neither idle nor finished, or a run
        or the second lane is collecting. Any thread. */
    bool isAdaptiveEvaluationBusy() const noexcept;

    /** Folds the adaptive drive offset (negative counts as 0) into "drive", clamped to 0 to
        20 dB, as one history entry "Commit adaptive drive"; the offset goes back to 0, input
        leveling is turned off and its reset is requested for the next block. Message thread:
        elsewhere, or without "drive" or "inputLevelingEnabled", it changes nothing and
        answers false. */
    bool commitAdaptiveDrive();

    //==============================================================================
    // The engine reset the next block carries out.
    EngineResetRequest::Taken peekResetRequest() const noexcept { return resetRequest.peek(); }

    //==============================================================================
    // Off-line test tone: a two-second sine with one spike, rendered on a thread of its own
    // through a limiter chain of its own (prepared from the live settings); host processing
    // goes on unchanged meanwhile and the live engine keeps nothing of it.

    /** Starts a run unless one is busy, with the prepared rate and block size and the live
        settings of this moment. False when none was started (busy, or no thread). Message thread. */
    bool startOfflineTestToneAnalysis (float frequencyHz);
    /** Takes the newest result once; false when no new one is ready. Message thread. */
    bool fetchTestToneResult (TestToneResult& out);
    bool isTestToneBusy() const noexcept { return testToneBusy.load(); }

    //==============================================================================
    // Detached graph windows. Each open call returns the window, never null.
    YSRAWindowing::LoudnessMeterWindow* openLoudnessMeterWindow();
    void closeLoudnessMeterWindow();
    YSRAWindowing::MeteringWindow* openMeteringWindow();
    void closeMeteringWindow();
    YSRAWindowing::WaveformWindow* openWaveformWindow();
    void closeWaveformWindow();
    YSRAWindowing::SpectrogramWindow* openSpectrogramWindow();
    void closeSpectrogramWindow();
    YSRAWindowing::FFTWindow* openFFTWindow();
    void closeFFTWindow();
    YSRAWindowing::PolarLevelWindow* openPolarLevelWindow();
    void closePolarLevelWindow();
    YSRAWindowing::PolarSampleWindow* openPolarSampleWindow();
    void closePolarSampleWindow();
    YSRAWindowing::VectorscopeWindow* openVectorscopeWindow();
    void closeVectorscopeWindow();

    enum GraphWindowKind
    {
        loudnessWindow,
        meteringWindow,
        waveformWindow,
        spectrogramWindow,
        fftWindow,
        polarLevelWindow,
        polarSampleWindow,
        vectorscopeWindow,
        numGraphWindows
    };
    /** The window of a kind the processor holds, or null (also while one is being closed).
        Message thread. */
    YSRAWindowing::YSRAMeterWindow* getGraphWindow (GraphWindowKind kind) const noexcept;
    /** Windows closed but not deleted yet: a close can come from inside the window's own
        notification, so deletion waits for the next message. */
    int getNumClosingGraphWindows() const noexcept { return (int) closingGraphWindows.size(); }

    //==============================================================================
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameters() const noexcept { return parameters; }

    /** Shared flag that deferred work copies; it reads false once destruction has begun. */
    std::shared_ptr<const std::atomic<bool>> getAliveToken() const { return aliveToken; }

    /** Message thread: installs a state a host loaded on another thread, if one waits. Every
        message-thread change of the state does this first, so the host's load keeps its place
        in the order of changes. */
    void applyPendingStateLoad();

    static constexpr const char* stateRootTag = "YSRALimiterState";
    static constexpr const char* parametersTreeType = "Parameters";

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void setInitialStateProperties();
    void registerMigrations();
    void runOfflineTestToneAnalysis (float frequencyHz, double sampleRate, int blockSize, const EngineSettings& settings);
    void joinTestToneThread();

    // Change tracking
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void attachStateTreeListener();
    void detachStateTreeListener();
    void reattachStateTreeListener();
    void attachGestureListener();
    void detachGestureListener();
    void queueHistoryLabel (const juce::String& label);

    bool stepProductStateHistory (bool forward);

    struct SessionProperties;
    SessionProperties captureSessionProperties() const;
    void restoreSessionProperties (const SessionProperties& saved);
    /** Brings everything that follows the parameter tree in line after the tree was replaced;
        without `settleEngine` (a tree the engine already runs on) the engine is not settled. */
    void resyncAfterStateChange (bool settleEngine = true);
    void restartHistoryAfterLoad();

    template <typename WindowType>
    WindowType* openGraphWindow (GraphWindowKind kind, const char* buttonParameterId, void (YSRALimiterAudioProcessor::*close)());
    void closeGraphWindow (GraphWindowKind kind, const char* buttonParameterId);
    void closeAllGraphWindows();

    /** Picks the parameter tree out of a saved block; an invalid tree when there is none. */
    static juce::ValueTree parseStateBlock (const void* data, int sizeInBytes);
    /** Makes a loaded tree safe to install: values become finite and within their ranges. */
    void sanitiseLoadedTree (juce::ValueTree& tree) const;
    /** Brings a loaded tree from an older version up to date, before it goes live. */
    void migrateLoadedTree (juce::ValueTree& tree) const;
    /** Message thread: the loaded tree goes live, with everything that follows the tree. With
        `keepHostWritesAfter`, a value a host set off the message thread after that mark and the
        swap put back stays as the host set it. */
    void installLoadedState (const juce::ValueTree& tree, bool settleEngine = true, const uint64_t* keepHostWritesAfter = nullptr);
    /** Message thread: swaps the live tree; see installLoadedState. */
    void replaceStateKeepingHostWrites (const juce::ValueTree& tree, const uint64_t* keepHostWritesAfter);
    /** Sets every parameter the tree holds a value for through its thread-safe setter. */
    void setParametersFromTree (const juce::ValueTree& tree);
    /** Writes every parameter's current value into a tree that is not the live one. */
    void writeParameterValuesInto (juce::ValueTree& tree) const;
    /** Message thread: the live tree becomes the state hosts read off the message thread. */
    void publishState();
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void handleAsyncUpdate() override;
    /** Message thread: carries out what other threads asked of it through atomics. */
    void pollMessageThreadRequests();

    void installCurveRefits();

    void createVisualizationHub();
    void prepareFeeds (double sampleRate, int blockSize);
    void releaseFeeds();
    void raiseResetRequest (int level, bool keepSafetyState, const EngineSettings& settings) noexcept;

    void resizeLatencyDelay (double sampleRate, int blockSize, int numChannels);
    void clearLatencyDelay() noexcept;
    /** Writes the block into the latency line; with `readOut`, also the block's delayed frames
        into latencyDelayOutput. */
    void applyLatencyDelay (const juce::AudioBuffer<float>& block, bool readOut) noexcept;
    void processChunk (juce::AudioBuffer<float>& hostChunk) noexcept;
    /** Audio thread: copies the live settings into blockSettings when they changed since the
        last copy. */
    void refreshBlockSettings() noexcept;
    int engineLatencyFor (const EngineSettings& settings) noexcept;
    void processBypassedChunk (juce::AudioBuffer<float>& hostChunk) noexcept;
    void publishEngineLatency (int latency) noexcept;
    /** Audio thread, at a timed block: carries out a pending DSP statistics reset. */
    void applyPendingDspStatisticsReset() noexcept;
    /** `outPeak` is the output's largest magnitude, formed as the output was written. */
    void finishBlockFigures (const juce::AudioBuffer<float>& output, float inPeak, float outPeak, int frames, bool timed,
        juce::int64 startTicks) noexcept;
    void noteEngineParameterChange (const juce::String& id, float value, const EngineSettings& local) noexcept;

    // Adaptive drive
    void createShadowProcessors();
    void destroyShadowProcessors();
    void adaptiveEvaluationLoop();
    /** Audio thread, start of a block: carries out what other threads asked of the shadows. */
    void takeAdaptiveRequests (const EngineSettings& settings) noexcept;
    /** The offset this block adds; during a commit's hand-over, the old offset only until the
        raised drive has arrived. */
    float adaptiveOffsetForBlock (const EngineSettings& settings) noexcept;
    struct ShadowPlan
    {
        bool first = false, second = false, third = false;
    };
    ShadowPlan planShadows (const juce::AudioBuffer<float>& work, const EngineSettings& settings) noexcept;
    void runShadows (const ShadowPlan& plan, const juce::AudioBuffer<float>& mainOutput, const EngineSettings& settings) noexcept;
    /** Whether shadow k (1 or 2) may begin its block in step with those before it. */
    bool shadowMayRunInStep (const ShadowPlan& plan, int k) noexcept;
    /** The first part of runShadows: the shadows' chains, as many in step as may be, with the
        `leading` run of the processor's own chain joining theirs. Returns how many shadows after
        the first were begun. */
    int beginShadowBlocks (const ShadowPlan& plan, LimiterChain::EnvelopeRun* leading) noexcept;
    /** Before the processor's own chain runs: lets the shadows begin inside it where they may. */
    void armShadowsInOwnChain (const ShadowPlan& plan) noexcept;
    /** The processor's own chain's envelope hook: the shadows begin there. */
    bool beginShadowBlocksInOwnChain (LimiterChain::EnvelopeRun& run) noexcept;
    // The shadows begun inside the processor's own chain this block (-1: not), for runShadows,
    // and the plan they were begun under.
    int shadowsBegunInOwnChain = -1;
    const ShadowPlan* ownChainShadowPlan = nullptr;
    void followFirstShadow (const ShadowAnalysisSummary& s, const EngineSettings& settings) noexcept;
    void followSecondShadow (const ShadowAnalysisSummary& s, const EngineSettings& settings) noexcept;
    void followThirdShadow (const ShadowAnalysisSummary& s, const EngineSettings& settings) noexcept;
    void publishParity (const juce::AudioBuffer<float>& mainOutput, const juce::AudioBuffer<float>& shadowOutput,
        float shadowInputPeak, bool enabled) noexcept;
    void clearThreeLaneState() noexcept;
    void setShadowRunModes (int first, int others) noexcept;
    void takeCurveFrom (int shadow, uint64_t runNumber) noexcept;
    void pushSettingsToShadows (const EngineSettings& settings) noexcept;
    void adaptiveEpilogue (const EngineSettings& settings) noexcept;
    DspStateRecord adaptiveTraceSnapshot() noexcept;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    Migration::Registry migrations;
    std::shared_ptr<std::atomic<bool>> aliveToken = std::make_shared<std::atomic<bool>> (true);
    const juce::int64 constructionTimeMs = juce::Time::currentTimeMillis();
    AudioHealthMonitor audioHealth;

    juce::AudioProcessorValueTreeState parameters;

    NowPlayingInfo nowPlaying;
    juce::String lastNowPlayingTitle, lastNowPlayingArtist;
    juce::SpinLock nowPlayingTextLock;

    // Brings the interface language in line when "current_language" changes.
    std::unique_ptr<LanguageParameterFollower> languageFollower;

    // The engine outlives the settings manager, whose pending curve refits reach into it.
    LimiterEngine engine;
    ParameterUpdateManager parameterUpdateManager;

    // Requests raised by parameter changes, carried out by the next processed block.
    EngineResetRequest resetRequest;
    std::atomic<bool> inputLevelingResetRequested { false };
    std::atomic<bool> adaptiveRestartRequested { false };
    std::atomic<bool> adaptiveEvaluationRequested { false };
    std::atomic<bool> clearingForceReset { false };
    // The largest block prepareToPlay announced: host blocks are cut to it.
    std::atomic<int> preparedBlockSize { 0 };
    int preparedChannels = 0;

    // Latency, all lock-free.
    std::atomic<int> latencySamples { 0 };
    std::atomic<int> extraLatencySamples[3] { { 0 }, { 0 }, { 0 } };
    std::atomic<int> targetLatencySamples { 0 };
    std::atomic<int> reportedLatencySamples { 0 };
    std::atomic<int> displayedLatencySamples { 0 };
    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<bool> latencyChangePending { false };
    // Takes the requests of the audio thread (and others) on the message thread; made last in
    // the constructor and stopped first in the destructor.
    std::unique_ptr<MessageThreadPoll> messageThreadPoll;
    std::atomic<bool> reconfiguring { false };

    // Product state
    ProductStateHistory productStateHistory;
    std::array<ProductState, 4> productStateSlots;
    ProductState productStateCopy;
    int activeProductStateSlot = -1;
    juce::ListenerList<ProductState::ActionStateListener> productStateListeners;

    // Change tracking
    juce::String pendingHistoryLabel;
    juce::String statusText;
    juce::SpinLock statusTextLock;
    juce::ValueTree observedStateTree;
    bool stateTreeListenerAttached = false;
    bool gestureListenerAttached = false;

    // The live tree belongs to the message thread. A host that loads or saves on another thread
    // meets it through these deep copies, which are replaced whole and never changed in place.
    std::mutex stateExchangeLock;
    juce::ValueTree pendingLoadedState; // loaded off the message thread, not installed yet
    juce::ValueTree publishedState; // what off-thread saves start from
    std::atomic<bool> stateLoadPending { false };
    std::atomic<bool> publishedStateStale { false };

    // The last value each parameter took off the message thread (host automation, a host's
    // load) and when. Swapping in a tree sets the parameters from it; a host write that lands
    // after the tree took the parameters' values is put back from here.
    struct HostWrite
    {
        std::atomic<uint64_t> stamp { 0 };
        std::atomic<float> value { 0.0f };
    };
    std::unique_ptr<HostWrite[]> hostWrites;
    int numHostWrites = 0;
    std::atomic<uint64_t> hostWriteCount { 0 };
    bool trackingSwapWrites = false; // message thread only
    std::vector<int> swapWrittenParameters; // message thread only

    // Defined with the windows, so that the processor's own files need no window header.
    struct GraphWindowDeleter
    {
        void operator() (YSRAWindowing::YSRAMeterWindow* window) const;
    };
    using OwnedGraphWindow = std::unique_ptr<YSRAWindowing::YSRAMeterWindow, GraphWindowDeleter>;
    std::array<OwnedGraphWindow, numGraphWindows> graphWindows;
    std::vector<OwnedGraphWindow> closingGraphWindows;
    void deleteClosingGraphWindows();

    // Delay that keeps audio aligned with the reported latency.
    juce::AudioBuffer<float> latencyDelayLine;
    int latencyDelayLength = 0;
    int latencyDelayWritePosition = 0;
    juce::AudioBuffer<float> latencyDelayOutput;

    // The typed limiter stages over the engine's buffers.
    LimiterChain limiterChain { engine };

    // Block work, all sized by prepareToPlay for the largest announced block; a larger host
    // block is processed in pieces of that size, so nothing grows on the audio thread.
    juce::AudioBuffer<float> workBlock, inputCopyBlock, bypassDryCopy;
    // Views of a block's frames over the buffers above and the host's; they hold no storage.
    juce::AudioBuffer<float> hostChunkView, workView, inputCopyView;
    bool wasBypassed = false;
    int crossfadePosition = 0, crossfadeHoldSamples = 0, crossfadeSamples = 0;
    bool suppressShadowLifecycle = false;
    std::atomic<bool> engineSettleRequested { false };
    std::atomic<bool> safetyResetRequested { false };
    std::atomic<int32_t> lastBlockSize { 0 };
    int framesSinceBlockTime = 0;

    BlockFigures blockFigures;
    DspLoadFigures dspLoad;
    std::atomic<bool> dspStatisticsResetRequested { false };
    MeterPanelRegistry meterPanelRegistry;
    // Raised by a hard reset on whatever thread releases; the message thread's poll resets the panels.
    std::atomic<bool> meterPanelResetRequested { false };

    // The audio thread's copy of the live settings, taken again only after a change (copying
    // every field each block cost more than a small block's audio), and what the blocks work
    // out from it once per change.
    EngineSettings blockSettings;
    uint32_t blockSettingsRevision = 0;
    bool blockSettingsTaken = false;
    uint64_t blockSettingsGeneration = 0; // moves with every copy
    struct LatencyMemo
    {
        bool valid = false;
        double sampleRate = 0.0;
        int samples = 0;
    } latencyMemo;

    // Display rings and readouts, written by the engine pass (about 40 MB, allocated once).
    DisplayRings displayRings { RingStorage::onFirstUse };
    MeterReadouts meterReadouts;
    // Destroyed before the rings it reads: its destructor joins every thread it started.
    std::unique_ptr<VisualizationHub> visualizationHub;
    // Destroyed output side first; each joins its thread.
    std::array<AnalysisWorker, 2> analysisWorkers;
    std::array<LoudnessMeter, 2> loudnessMeters;
    LoudnessReadings loudnessReadings;
    ProcessorFeeds feeds { ProcessorFeeds::Targets { displayRings, meterReadouts, analysisWorkers, loudnessMeters,
        loudnessReadings, audioHealth, parameterUpdateManager.liveSettings, adaptiveDriveOffsetDb } };

    // Adaptive drive: the shadows (deleted third first, after the evaluation thread joined),
    // their settings rings, hooks and block copies, all sized before processing.
    std::array<std::unique_ptr<YsraLimiterShadowProcessor>, 3> shadowProcessors;
    std::array<ShadowSettingsFifo*, 3> shadowSettingsFifos {};
    std::array<uint64_t, 3> shadowPushedGeneration {};
    ShadowLifecycleTargets shadowLifecycle;
    std::array<juce::AudioBuffer<float>, 3> shadowBlockStorage;
    std::array<juce::AudioBuffer<float>, 3> shadowBlockViews;
    std::array<AdaptiveDriveAnalyzer, 2> ownAnalysers;
    // Set once the shadows are prepared; until then the audio thread never touches them.
    std::atomic<bool> shadowsPrepared { false };
    // Preparation on the message thread against prepareToPlay; the processBlock path never takes it.
    std::mutex shadowPreparationLock;
    double shadowPreparationRate = 0.0; // guarded by shadowPreparationLock
    int shadowPreparationBlock = 0; // guarded by shadowPreparationLock
    void prepareShadowsLocked();
    void prepareShadowsWhenLevelingStarts();
    bool isInputLevelingParameterOn() const noexcept;
    YsraLimiterShadowProcessor* liveShadow (int index) const noexcept
    {
        return shadowsPrepared.load (std::memory_order_acquire) ? shadowProcessors[(size_t) index].get() : nullptr;
    }
    PublishedEvidenceCurve evidenceCurve;
    float shadowInputPeak = 0.0f;

    // Requests from other threads, carried out by the audio thread at its next block.
    std::atomic<bool> adaptiveGainResetRequested { false };
    std::atomic<bool> shadowSettleRequested { false };
    std::atomic<bool> shadowFifoClearRequested { false };

    // A commit's hand-over: the drive it raised to and the offset it folded in. The audio
    // thread keeps adding that offset until a block's settings carry the raised drive.
    std::atomic<bool> commitHandoverPending { false };
    std::atomic<float> commitHandoverDriveDb { 0.0f }, commitHandoverFromDb { 0.0f }, commitHandoverOffsetDb { 0.0f };

    // The evaluation thread and what only it touches.
    EvidenceList adaptiveEvidence;
    // Per shadow: records of runs numbered below this belong to an evaluation that was reset.
    std::array<std::atomic<uint64_t>, 3> evidenceRunFloor {};
    /** Audio thread: records of the runs so far no longer count. */
    void raiseEvidenceFloors() noexcept;
    std::thread adaptiveEvaluationThread;
    std::atomic<bool> stopAdaptiveEvaluation { false };
    std::mutex adaptiveEvaluationWakeLock; // the evaluation thread's sleep only; never the audio thread
    std::condition_variable adaptiveEvaluationWake;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YSRALimiterAudioProcessor)
};
