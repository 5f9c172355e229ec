// Loads the built VST3 bundle through the framework's VST3 hosting, as a DAW would, and checks
// what the host sees: name, buses, parameters, latency, audio and state.

#include "support/ExpectedParameterLayout.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
juce::String bundlePath;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 48000.0, int block = 512)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    if (found.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (Vst3Host, DescribesTheProduct)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath);
    ASSERT_EQ (found.size(), 1) << bundlePath;

    const auto& d = *found[0];
    EXPECT_EQ (d.name, "Korvane Limiter");
    EXPECT_EQ (d.manufacturerName, "Korvane");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Vst3Host, ExposesTheParameterLayout)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Korvane Limiter");
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    const auto& params = plugin->getParameters();
    // The VST3 client adds its own bypass parameter at the end.
    ASSERT_GE (params.size(), (int) std::size (ExpectedLayout::expectedLayout));

    for (const auto& e : ExpectedLayout::expectedLayout)
    {
        auto* p = params[e.position - 1];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p->getName (200), e.name);
        EXPECT_EQ (p->isAutomatable(), std::string (e.flags) == "A" || std::string (e.flags) == "AM");

        const auto text = p->getCurrentValueAsText();
        switch (e.kind)
        {
            case ExpectedLayout::Kind::Float:
            {
                const auto decimals = e.step < 0.001f ? 4 : 2;
                EXPECT_EQ (text, juce::String (e.defaultValue, decimals));
                break;
            }
            case ExpectedLayout::Kind::Bool:
                EXPECT_EQ (text, e.defaultValue > 0.5f ? "On" : "Off");
                break;
            case ExpectedLayout::Kind::Choice:
                EXPECT_EQ (text, juce::StringArray::fromTokens (e.choices, "|", "")[(int) e.defaultValue]);
                break;
            case ExpectedLayout::Kind::Int:
                EXPECT_EQ (text, juce::String ((int) e.defaultValue));
                break;
        }
    }
}

TEST (Vst3Host, ReportsLatencyAndDelaysAudioByIt)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    // The plug-in announces the new latency with a component restart, which reaches the host
    // on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (plugin->getLatencySamples(), 33);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 0, 0.5f);
    block.setSample (1, 0, -0.25f);
    juce::MidiBuffer midi;
    plugin->processBlock (block, midi);

    // Only the impulse, 33 samples late, below the threshold: just the -0.1 dB output headroom.
    const auto headroom = std::pow (10.0f, -0.1f / 20.0f);
    EXPECT_NEAR (block.getSample (0, 33), 0.5f * headroom, 1.0e-6f);
    EXPECT_NEAR (block.getSample (1, 33), -0.25f * headroom, 1.0e-6f);
    EXPECT_EQ (block.getSample (0, 0), 0.0f);
    plugin->releaseResources();
}

TEST (Vst3Host, StateRestoresInAFreshInstance)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    auto* drive = first->getParameters()[4];
    drive->setValueNotifyingHost (0.75f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (second->getParameters()[4]->getValue(), 0.75f, 1.0e-4f);
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    ::testing::InitGoogleTest (&argc, argv);
    bundlePath = argc > 1 ? juce::String (argv[1]) : juce::String (KORVANE_VST3_BUNDLE);
    return RUN_ALL_TESTS();
}
