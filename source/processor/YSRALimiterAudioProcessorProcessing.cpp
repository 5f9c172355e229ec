#include "processor/YSRALimiterAudioProcessor.h"

// Until the limiter engine is wired in, audio passes through delayed by the reported latency,
// so the plug-in already sits correctly in a host's delay compensation.
void YSRALimiterAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (reconfiguring.load() || latencyDelayLength <= 0)
    {
        // Never hand back undelayed, unlimited audio.
        buffer.clear();
        return;
    }

    runLatencyDelay (buffer, reportedLatencySamples.load());
}

void YSRALimiterAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi);
}
