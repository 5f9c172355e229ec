#pragma once

#include "analysis/AnalysisWorker.h"
#include "analysis/AudioHealthMonitor.h"
#include "analysis/DisplayRings.h"
#include "analysis/LoudnessMeter.h"
#include "analysis/LoudnessReadings.h"
#include "engine/EngineSettings.h"
#include "processor/EngineFeeds.h"
#include "processor/MeterReadouts.h"

#include <array>
#include <atomic>

class VisualizationHub;

/** The processor's side of the metering road: what the engine pass hands over each block goes
    into the display rings, the hub's polar ring, the analysis workers or the light loudness
    meters, the level readouts and the audio-health monitor.

    Owns none of them; the processor holds them as members and this object refers to them.
    The three feed calls run on the audio thread (or the off-line test thread while processing
    is suspended) and neither allocate, lock nor wait.
*/
class ProcessorFeeds final : public EngineDisplayFeed,
                             public EngineLoudnessFeed,
                             public BlockHealthAnalyser
{
public:
    /** What the feeds write into, and the live settings whose switches pick the loudness road. */
    struct Targets
    {
        DisplayRings& rings;
        MeterReadouts& readouts;
        std::array<AnalysisWorker, 2>& analysisWorkers; // input side, output side
        std::array<LoudnessMeter, 2>& loudnessMeters; // input side, output side
        LoudnessReadings& loudnessReadings;
        AudioHealthMonitor& audioHealth;
        const EngineSettings& settings;
        const std::atomic<float>& adaptiveDriveOffsetDb;
    };

    explicit ProcessorFeeds (const Targets& targets) noexcept;

    /** The hub whose polar ring gets the input pairs; null for none. It is told whether a display
        is open. Not on the audio thread; set it only while no block is processed when the old
        hub is about to be deleted. */
    void setHub (VisualizationHub* hub);
    VisualizationHub* getHub() const noexcept { return visualizationHub.load (std::memory_order_acquire); }

    /** Open displays: the editor and the detached graph windows each count once while they
        exist. With none open the display rings and the hub's polar ring are not written (nobody
        reads them, and every view skips the backlog when it opens), only the display sample
        counter moves on. That is most of the plug-in's cost on a bus whose window is closed.
        The first display gives the rings their storage, before any block can write them, and
        the hub's threads sleep while none is open. Not on the audio thread. */
    void addDisplayConsumer();
    void removeDisplayConsumer();
    bool hasDisplayConsumer() const noexcept { return displayConsumers.load (std::memory_order_acquire) > 0; }

    //==============================================================================
    /** The engine pass hands the same buffer as input and output on its bypass path: that block
        is shown as input = output at gain 1 and stays out of the stereo-pair rings. */
    void feedBlock (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
        const juce::AudioBuffer<float>& gainTrace, int numFrames, int adaptiveStateCode) noexcept override;

    /** With "loudnessMeterEnabled" on, the block goes to the input-side analysis worker;
        otherwise, with "inputLevelingEnabled" on, to the input-side loudness meter. */
    void feedInput (const juce::AudioBuffer<float>& input, int numFrames) noexcept override;

    /** The output side of the same road, then the twelve readouts (and, for the workers, the
        loudness readings). Takes the road that feedInput took in this block. */
    void feedOutput (const juce::AudioBuffer<float>& output, int numFrames) noexcept override;

    /** Both calls in one; on the light meters' road both sides are filtered in one pass. */
    void feedInputAndOutput (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
        int numFrames) noexcept override;

    void analyseBlock (const juce::AudioBuffer<float>& block, int numFrames) noexcept override;

    /** The adaptive evaluation's state for the next feedBlock's trace records (audio thread).
        Without one, the trace carries the adaptive drive offset alone. */
    void setAdaptiveSnapshot (const DspStateRecord& snapshot) noexcept
    {
        adaptiveSnapshot = snapshot;
        adaptiveSnapshotSet = true;
    }

    /** Which loudness road a block takes. */
    enum class LoudnessRoad
    {
        none,
        analysisWorkers,
        loudnessMeters
    };

    /** The road of the current switches. Any thread. */
    LoudnessRoad currentRoad() const noexcept;

private:
    Targets targets;
    std::atomic<VisualizationHub*> visualizationHub { nullptr };
    std::atomic<int> displayConsumers { 0 };

    // Audio thread only: the road feedInput took, so that both sides of a block agree even
    // when a switch flips in between.
    LoudnessRoad blockRoad = LoudnessRoad::none;
    DspStateRecord adaptiveSnapshot;
    bool adaptiveSnapshotSet = false;
    bool blockRoadTaken = false;

    JUCE_DECLARE_NON_COPYABLE (ProcessorFeeds)
};
