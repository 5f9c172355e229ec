/*
 * Lets a test run the holder's audio callback without sound hardware and look at the files the
 * program writes. FakeDevice answers the holder's questions about rate, block size and channels,
 * Block supplies the buffers, calls the callback and measures what came out, and DataFolderFixture
 * points the data root at a temporary folder for the length of a test. One Block can be filled and
 * run repeatedly, with its sine continuing across the blocks.
 */
#pragma once

#include "platform/CommonDataRoot.h"
#include "standalone/CustomStandalonePluginHolder.h"
#include "standalone/StandaloneStateFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

/*  Helpers of the stand-alone program's tests: a temporary data folder, a device that only
    reports a rate and block size (for driving the holder's callbacks by hand), and reading the
    state files. */
namespace StandaloneTest
{
/** A device the holder is told about but that plays nothing itself. */
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (double rateToReport, int blockToReport)
        : juce::AudioIODevice ("Fake", "Fake")
        , rate (rateToReport)
        , block (blockToReport)
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return { "1", "2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { block }; }
    int getDefaultBufferSize() override { return block; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    // Binary 11: channels 0 and 1 are active, matching the two names reported for each direction.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    double rate;
    int block;
};

/** Runs one block through the holder's device callback as a device thread would. */
struct Block
{
    // Outputs start at 1 rather than 0, so a callback that leaves them untouched shows a peak of 1
    // and can't pass for silence. This helps on the first run only, as later runs find the
    // previous output.
    Block (int inputs, int outputs, int frames)
        : in ((size_t) inputs, std::vector<float> ((size_t) frames, 0.0f))
        , out ((size_t) outputs, std::vector<float> ((size_t) frames, 1.0f))
        , numFrames (frames)
    {
        // The pointers are taken once the channels have their final size. Resizing a channel, or
        // copying the Block, would leave them aimed at the old storage.
        for (auto& c : in)
            inPtrs.push_back (c.data());
        for (auto& c : out)
            outPtrs.push_back (c.data());
    }

    /** A 441 Hz sine at the amplitude, going on from the previous block. */
    void fillSine (int channel, float amplitude, double rate)
    {
        for (auto& v : in[(size_t) channel])
        {
            v = amplitude * (float) std::sin (phase);
            // At 44100 Hz one cycle takes 100 samples. The phase belongs to the Block, not the
            // channel: filling channel 1 after channel 0 starts where channel 0 ended.
            phase += juce::MathConstants<double>::twoPi * 441.0 / rate;
        }
    }

    void run (CustomStandalonePluginHolder& holder)
    {
        holder.audioDeviceIOCallbackWithContext (inPtrs.data(), (int) inPtrs.size(), outPtrs.data(), (int) outPtrs.size(), numFrames, {});
    }

    float peak (int channel) const
    {
        float p = 0.0f;
        for (auto v : out[(size_t) channel])
            p = std::max (p, std::abs (v));
        return p;
    }

    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;
    int numFrames;
    double phase = 0.0;
};

class DataFolderFixture : public ::testing::Test
{
protected:
    // Declared before root, which takes its folder; destruction runs in reverse, so root goes
    // first.
    TempFolder temp;
    ScopedDataRootOverride root { temp.folder };

    static juce::File pluginStateFile() { return StandaloneStateFiles::getPluginStateFile(); }
    static juce::File deviceStateFile() { return StandaloneStateFiles::getAudioDeviceStateFile(); }
    static juce::File windowStateFile() { return StandaloneStateFiles::getWindowStateFile(); }

    // Null when the file is missing or doesn't parse.
    static std::unique_ptr<juce::XmlElement> readXml (const juce::File& f) { return juce::parseXML (f); }

    // A failed ASSERT leaves only this helper, so the calling test goes on.
    static void writeText (const juce::File& f, const juce::String& text) { ASSERT_TRUE (f.replaceWithText (text)); }

    /** A parameter's plain value. */
    static float valueOf (YSRALimiterAudioProcessor& p, const char* id)
    {
        // The id must name an existing parameter, since getParameter gives null for an unknown
        // one.
        return p.getParameters().getParameter (id)->convertFrom0to1 (p.getParameters().getParameter (id)->getValue());
    }

    static void setValue (YSRALimiterAudioProcessor& p, const char* id, float plain)
    {
        auto* parameter = p.getParameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
};
} // namespace StandaloneTest
