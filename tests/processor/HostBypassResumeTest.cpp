// A host that bypasses the processor calls processBlockBypassed, which only delays the input:
// the engine hears none of it. When processing resumes, what the engine still holds from before
// the bypass must not be played.
#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

namespace host_bypass_resume
{
using namespace AudioRun;

std::unique_ptr<YSRALimiterAudioProcessor> preparedFor (int type, bool multiband)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "typeLimiter1Slot1", (float) type);
    setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
    p->prepareToPlay (48000.0, 512);
    return p;
}

Signal silence (int frames) { return { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) }; }
} // namespace host_bypass_resume

TEST (HostBypassResume, NothingFromBeforeAHostBypassIsPlayedWhenProcessingResumes)
{
    using namespace host_bypass_resume;
    for (const bool multiband : { false, true })
        for (const int type : { 0, 1, 2, 3 })
        {
            auto p = preparedFor (type, multiband);
            run (*p, noise (48000, 1.0f, 3), 512);
            run (*p, silence (48000), 512, true);
            const auto out = run (*p, silence (48000), 512);
            EXPECT_EQ (peak (out.left), 0.0f) << "type " << type << " multiband " << multiband;
            EXPECT_EQ (peak (out.right), 0.0f) << "type " << type << " multiband " << multiband;
        }
}

// As after the bypass parameter: 20 ms of the delayed input carry on from the bypassed output
// while the engine takes in audio again, then the processed output fades in.
TEST (HostBypassResume, TheDelayedInputCarriesOnForTwentyMillisecondsThenTheProcessedOutputFadesIn)
{
    using namespace host_bypass_resume;
    for (const int type : { 0, 2 })
    {
        auto p = preparedFor (type, false);
        setPlain (*p, "output", 6.0f); // processed = dry × 2 × headroom below the threshold
        const auto latency = p->getReportedLatencySamples();
        run (*p, noise (24000, 1.0f, 3), 512);
        const auto in = noise (12000, 0.1f, 4);
        const auto bypassedPart = Signal { { in.left.begin(), in.left.begin() + 6000 }, { in.right.begin(), in.right.begin() + 6000 } };
        const auto resumedPart = Signal { { in.left.begin() + 6000, in.left.end() }, { in.right.begin() + 6000, in.right.end() } };
        run (*p, bypassedPart, 512, true);
        const auto out = run (*p, resumedPart, 512);
        for (int i = 0; i < 960; ++i)
            ASSERT_EQ (out.left[(size_t) i], in.left[(size_t) (6000 + i - latency)]) << "type " << type << " frame " << i;
        const auto wet = LimiterChain::outputHeadroomGain() * std::pow (10.0f, 6.0f / 20.0f);
        for (int i = 960 + 2400; i < resumedPart.size(); ++i)
            ASSERT_NEAR (out.left[(size_t) i], wet * in.left[(size_t) (6000 + i - latency)], 1.0e-6f) << "type " << type << " frame " << i;
    }
}

// VST3 hosts call reset() when they stop processing. Whatever the engine and its delays held
// then must not be played when processing starts again.
TEST (HostReset, NothingFromBeforeTheHostsResetIsPlayedAfterIt)
{
    using namespace host_bypass_resume;
    for (const bool multiband : { false, true })
        for (const int type : { 0, 1, 2, 3 })
        {
            auto p = preparedFor (type, multiband);
            run (*p, noise (48000, 1.0f, 3), 512);
            p->reset();
            const auto out = run (*p, silence (4800), 512);
            EXPECT_EQ (peak (out.left), 0.0f) << "type " << type << " multiband " << multiband;
            EXPECT_EQ (peak (out.right), 0.0f) << "type " << type << " multiband " << multiband;
        }
}

TEST (HostReset, KeepsADeeperResetAlreadyAskedFor)
{
    using namespace host_bypass_resume;
    auto p = preparedFor (0, false);
    p->getResetRequest().raise (YSRALimiterAudioProcessor::Full, false);
    p->reset();
    const auto pending = p->getResetRequest().peek();
    EXPECT_TRUE (pending.pending);
    EXPECT_EQ (pending.level, (int32_t) YSRALimiterAudioProcessor::Full);
    EXPECT_FALSE (pending.keepSafetyState);

    run (*p, silence (512), 512);
    EXPECT_FALSE (p->getResetRequest().isPending());
    p->reset();
    EXPECT_EQ (p->getResetRequest().peek().level, (int32_t) YSRALimiterAudioProcessor::Medium);
}
