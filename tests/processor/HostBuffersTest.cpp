// What hosts hand the processor beyond plain stereo blocks at the announced size: channel
// pointers at any float offset into their own storage (the wider loads must not assume any
// alignment), more channels than the layout has, a lone channel, a preparation at another
// rate and block size with no release before it, and state loads on the host's thread while
// the audio thread runs.
#include "support/AudioRunHelpers.h"
#include "support/WideVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>

namespace host_buffers
{
using namespace AudioRun;

std::unique_ptr<YSRALimiterAudioProcessor> prepared (int type, bool multiband, double rate, int block)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "typeLimiter1Slot1", (float) type);
    setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
    setPlain (*p, "drive", 12.0f);
    p->prepareToPlay (rate, block);
    return p;
}

/** 0.3 s of loud noise, silence, and a full-scale burst 50 ms before the end. */
Signal loudSilenceBurst (int frames, double rate)
{
    auto s = noise (frames, 1.0f, 5);
    for (int i = (int) (rate * 0.3); i < frames; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = 0.0f;
    for (int i = frames - (int) (rate * 0.05); i < frames - (int) (rate * 0.04); ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = (i % 2 == 0 ? 0.9f : -0.9f);
    return s;
}

/** Runs `in` through buffers that refer to host storage: channel 0 starts `offsetLeft` floats
    in, channel 1 `offsetRight`, and `channels` - 2 more channels hold a signal of their own. */
Signal runReferring (YSRALimiterAudioProcessor& p, const Signal& in, int blockSize, int offsetLeft, int offsetRight, int channels)
{
    Signal out { std::vector<float> (in.left.size()), std::vector<float> (in.right.size()) };
    juce::MidiBuffer midi;
    const auto stride = (size_t) blockSize + 16;
    std::vector<float> storage ((size_t) channels * stride, 0.0f);
    for (int start = 0; start < in.size(); start += blockSize)
    {
        const auto n = std::min (blockSize, in.size() - start);
        float* channelData[8] {};
        for (int c = 0; c < channels; ++c)
        {
            channelData[c] = storage.data() + (size_t) c * stride + (size_t) (c == 0 ? offsetLeft : (c == 1 ? offsetRight : 5));
            for (int i = 0; i < n; ++i)
                channelData[c][i] = c == 0 ? in.left[(size_t) (start + i)]
                                           : (c == 1 ? in.right[(size_t) (start + i)] : 0.7f * (float) (i % 3 - 1));
        }
        juce::AudioBuffer<float> view (channelData, channels, n);
        p.processBlock (view, midi);
        std::copy_n (channelData[0], n, out.left.begin() + start);
        std::copy_n (channelData[std::min (1, channels - 1)], n, out.right.begin() + start);
    }
    return out;
}

int firstDifference (const Signal& a, const Signal& b)
{
    for (size_t i = 0; i < a.left.size(); ++i)
        if (std::memcmp (&a.left[i], &b.left[i], sizeof (float)) != 0 || std::memcmp (&a.right[i], &b.right[i], sizeof (float)) != 0)
            return (int) i;
    return -1;
}
} // namespace host_buffers

TEST (HostBuffers, ChannelsAtAnyOffsetAndExtraChannelsGiveTheOutputOfPlainStereoBuffers)
{
    using namespace host_buffers;
    const auto in = loudSilenceBurst (48000, 48000.0);
    for (const bool multiband : { false, true })
        for (const int type : { 0, 1, 2, 3 })
            for (const bool wide : { true, false })
            {
                const WideVectors::Scope width (wide);
                SCOPED_TRACE (testing::Message() << "type " << type << " multiband " << multiband << " wide " << wide);
                const auto plain = run (*prepared (type, multiband, 48000.0, 512), in, 512);
                // {left offset, right offset, channels}
                for (const auto& shape : { std::array<int, 3> { 1, 3, 2 }, std::array<int, 3> { 3, 1, 2 }, std::array<int, 3> { 2, 7, 4 },
                         std::array<int, 3> { 1, 1, 3 } })
                {
                    const auto out = runReferring (*prepared (type, multiband, 48000.0, 512), in, 512, shape[0], shape[1], shape[2]);
                    EXPECT_EQ (firstDifference (out, plain), -1) << "offsets " << shape[0] << ", " << shape[1] << ", channels " << shape[2];
                }
                // Blocks larger than announced are cut into views at odd offsets of the host's block.
                const auto cutPlain = run (*prepared (type, multiband, 48000.0, 509), in, 2000);
                const auto cutOdd = runReferring (*prepared (type, multiband, 48000.0, 509), in, 2000, 1, 3, 2);
                EXPECT_EQ (firstDifference (cutOdd, cutPlain), -1) << "blocks of 2,000 frames on 509 announced";
            }
}

TEST (HostBuffers, ALoneChannelComesOutFiniteAndLimited)
{
    using namespace host_buffers;
    const auto in = loudSilenceBurst (24000, 48000.0);
    for (const bool multiband : { false, true })
        for (const int type : { 0, 1, 2, 3 })
        {
            const auto out = runReferring (*prepared (type, multiband, 48000.0, 512), in, 512, 1, 1, 1);
            for (const auto v : out.left)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 1.0f) << "type " << type << " multiband " << multiband << ": " << v;
        }
}

// A settling after a type change is 1.5 s of audio at the rate that plays it: a host that
// prepares again at another rate meanwhile, without a release, gets what a processor prepared
// afresh gives, not the frames left of the old rate's count.
TEST (HostBuffers, PreparingAgainWithoutAReleaseGivesTheOutputOfAFreshPreparation)
{
    using namespace host_buffers;
    const std::pair<double, int> shapes[] = { { 44100.0, 512 }, { 192000.0, 64 }, { 22050.0, 4096 }, { 48000.0, 1 }, { 96000.0, 333 },
        { 48000.0, 333 } };
    for (const bool multiband : { false, true })
        for (const int type : { 0, 1, 2, 3 })
        {
            auto p = prepared (type, multiband, 48000.0, 256);
            for (const auto& [rate, block] : shapes)
            {
                const auto in = loudSilenceBurst ((int) (rate * 0.5), rate);
                p->prepareToPlay (rate, block);
                const auto out = run (*p, in, block);
                const auto fresh = run (*prepared (type, multiband, rate, block), in, block);
                EXPECT_EQ (firstDifference (out, fresh), -1) << "type " << type << " multiband " << multiband << " at " << rate << " Hz, block " << block;
            }
        }
}

TEST (HostBuffers, StatesLoadedOnTheHostThreadWhileTheAudioThreadRunsKeepTheOutputClean)
{
    using namespace host_buffers;
    std::vector<juce::MemoryBlock> states;
    for (const bool multiband : { false, true })
        for (const int type : { 0, 1, 2, 3 })
        {
            auto source = prepared (type, multiband, 48000.0, 512);
            setPlain (*source, "standardLookaheadL1S1", 0.1f + (float) type * 3.0f);
            setPlain (*source, "enhancedLookaheadL1S1", 9.0f - (float) type * 2.0f);
            setPlain (*source, "threshold", -(float) (3 * type));
            states.emplace_back();
            source->getStateInformation (states.back());
        }
    for (const bool wide : { true, false })
    {
        const WideVectors::Scope width (wide);
        auto p = prepared (0, false, 48000.0, 512);
        std::atomic<bool> done { false }, finite { true };
        std::atomic<int> blocks { 0 };
        std::atomic<float> largest { 0.0f };
        std::thread audio ([&]
            {
                const auto in = noise (2048, 3.0f, 2);
                juce::AudioBuffer<float> block (2, 2048);
                juce::MidiBuffer midi;
                juce::Random sizes (8);
                auto peak = 0.0f;
                while (! done.load())
                {
                    const auto n = sizes.nextInt (4) == 0 ? sizes.nextInt (2048) : 1 + sizes.nextInt (64);
                    block.setSize (2, n, false, false, true);
                    block.copyFrom (0, 0, in.left.data(), n);
                    block.copyFrom (1, 0, in.right.data(), n);
                    p->processBlock (block, midi);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < n; ++i)
                        {
                            const auto v = block.getSample (c, i);
                            if (! std::isfinite (v))
                                finite.store (false);
                            peak = std::max (peak, std::abs (v));
                        }
                    largest.store (peak);
                    blocks.fetch_add (1);
                } });
        for (int i = 0; i < 120; ++i)
        {
            const auto& state = states[(size_t) (i * 5) % states.size()];
            p->setStateInformation (state.getData(), (int) state.getSize());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }
        // The audio thread runs on after the last load.
        const auto target = blocks.load() + 50;
        while (blocks.load() < target)
            std::this_thread::yield();
        done.store (true);
        audio.join();
        EXPECT_TRUE (finite.load()) << "wide " << wide;
        EXPECT_LT (largest.load(), 1.0f) << "wide " << wide;
    }
}

// Nothing counts or drifts through an idle stretch: minutes of silence leave the processor as
// seconds of it do, and the transient after them comes out the same.
TEST (HostBuffers, MinutesOfSilenceBeforeATransientGiveWhatSecondsOfItGive)
{
    using namespace host_buffers;
    constexpr double rate = 48000.0;
    for (const bool multiband : { false, true })
        for (const int type : { 0, 1, 2, 3 })
        {
            const auto afterSilence = [&] (double seconds)
            {
                auto p = prepared (type, multiband, rate, 512);
                run (*p, noise ((int) (rate * 2.0), 2.0f, 3), 512);
                juce::AudioBuffer<float> block (2, 512);
                juce::MidiBuffer midi;
                for (long long done = 0; done < (long long) (rate * seconds); done += 512)
                {
                    block.clear();
                    p->processBlock (block, midi);
                }
                auto in = noise ((int) (rate * 0.5), 0.2f, 4);
                for (int i = 100; i < 400; ++i)
                    in.left[(size_t) i] = in.right[(size_t) i] = (i % 2 == 0 ? 1.5f : -1.5f);
                return run (*p, in, 512);
            };
            EXPECT_EQ (firstDifference (afterSilence (10.0), afterSilence (240.0)), -1) << "type " << type << " multiband " << multiband;
        }
}
