#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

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
    YSRALimiterAudioProcessor();
    ~YSRALimiterAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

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

    //==============================================================================
    // Parameter listeners
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    //==============================================================================
    // Latency

    /** Stores a new latency and gets it to the host: at once on the message thread, else
        through the asynchronous update. Any thread. */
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

    //==============================================================================
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameters() const noexcept { return parameters; }

    /** Shared flag that deferred work copies; it reads false once destruction has begun. */
    std::shared_ptr<bool> getAliveToken() const { return aliveToken; }

    static constexpr const char* stateRootTag = "YSRALimiterState";
    static constexpr const char* parametersTreeType = "Parameters";

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void setInitialStateProperties();

    /** Picks the parameter tree out of a saved block; an invalid tree when there is none. */
    static juce::ValueTree parseStateBlock (const void* data, int sizeInBytes);
    /** Makes a loaded tree safe to install: values become finite and within their ranges. */
    void sanitiseLoadedTree (juce::ValueTree& tree) const;
    void applyStateMigrations();
    void handleAsyncUpdate() override;

    void resizeLatencyDelay (double sampleRate, int blockSize, int numChannels);
    void clearLatencyDelay() noexcept;
    void runLatencyDelay (juce::AudioBuffer<float>& buffer, int delaySamples) noexcept;

    //==============================================================================
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);

    juce::AudioProcessorValueTreeState parameters;

    // Latency, all lock-free.
    std::atomic<int> latencySamples { 0 };
    std::atomic<int> extraLatencySamples[3] { { 0 }, { 0 }, { 0 } };
    std::atomic<int> targetLatencySamples { 0 };
    std::atomic<int> reportedLatencySamples { 0 };
    std::atomic<int> displayedLatencySamples { 0 };
    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<bool> latencyChangePending { false };
    std::atomic<bool> reconfiguring { false };

    // Delay that keeps audio aligned with the reported latency.
    juce::AudioBuffer<float> latencyDelayLine;
    int latencyDelayLength = 0;
    int latencyDelayWritePosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YSRALimiterAudioProcessor)
};
