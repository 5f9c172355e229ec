// SIMPLE's full-band lookahead maximum is a sliding maximum that follows the SIMPLE delay line
// frame by frame. Whatever happens to the line between frames (a bypass that keeps feeding it,
// resets that empty it, a type switch that carries input into it, a new lookahead, rate or
// block size), the maximum it carries into the next frame must be the one a plain scan of the
// line gives, or the limiter reduces for a peak that is no longer there.
#include "support/AudioRunHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace AudioRun;

namespace
{
/** The largest magnitude (NaN as 0) over the `window` newest frames of the SIMPLE line. */
float scanOfSimpleLine (const LimiterChain& chain, int channel, int window)
{
    const auto& ring = chain.getEngine().inputCopyRings[1];
    const auto length = ring.buffer.getNumSamples();
    const auto* data = ring.buffer.getReadPointer (channel);
    auto peak = 0.0f;
    for (int j = 0; j < window && j < length; ++j)
    {
        const auto x = data[((ring.writeIndex - 1 - j) % length + length) % length];
        peak = std::max (peak, std::isnan (x) ? 0.0f : std::abs (x));
    }
    return peak;
}

/** Checks what the chain's maximum carries against the line; counts the checks made. */
void expectMaximumFollowsLine (const LimiterChain& chain, const std::string& where, int& checks)
{
    for (int c = 0; c < 2; ++c)
    {
        const auto held = chain.heldSimpleLookahead (c);
        if (held.window <= 0)
            continue;
        ++checks;
        EXPECT_EQ (held.maximum, scanOfSimpleLine (chain, c, held.window)) << where << ", channel " << c;
    }
}

/** Quiet noise with short full-scale bursts, so a peak left behind stands out. */
Signal burstyNoise (int frames)
{
    auto s = noise (frames, 0.05f, 21);
    for (int i = 0; i < frames; ++i)
        if (i % 397 < 9)
        {
            s.left[(size_t) i] *= 20.0f;
            s.right[(size_t) i] = i % 397 == 4 ? -1.0f : s.right[(size_t) i] * 20.0f;
        }
    return s;
}
} // namespace

// Every transition, played in odd, one-frame and empty blocks shorter than the lookahead
// window, at each reset level a type or multiband change can ask for.
TEST (SimpleLookaheadWindow, TheCarriedMaximumIsAlwaysThePlainScanOfTheLine)
{
    struct Step
    {
        const char* name;
        std::function<void (YSRALimiterAudioProcessor&)> apply;
    };
    const std::vector<Step> steps {
        { "limiting", [] (auto&) {} },
        { "limiter bypass on", [] (auto& p) { setPlain (p, "limiter_bypass", 1.0f); } },
        { "limiter bypass off", [] (auto& p) { setPlain (p, "limiter_bypass", 0.0f); } },
        { "lookahead down", [] (auto& p) { setPlain (p, "lookaheadSimpleLimiter1Slot1", 0.5f); } },
        { "lookahead up", [] (auto& p) { setPlain (p, "lookaheadSimpleLimiter1Slot1", 3.0f); } },
        { "type to STANDARD", [] (auto& p) { setPlain (p, "typeLimiter1Slot1", 2.0f); } },
        { "type back to SIMPLE", [] (auto& p) { setPlain (p, "typeLimiter1Slot1", 1.0f); } },
        { "multiband on", [] (auto& p) { setPlain (p, "tone", 1.0f); } },
        { "limiter bypass on, multiband", [] (auto& p) { setPlain (p, "limiter_bypass", 1.0f); } },
        { "limiter bypass off, multiband", [] (auto& p) { setPlain (p, "limiter_bypass", 0.0f); } },
        { "multiband off", [] (auto& p) { setPlain (p, "tone", 0.0f); } },
        { "type to ENHANCED and bypass", [] (auto& p)
            {
                setPlain (p, "typeLimiter1Slot1", 3.0f);
                setPlain (p, "limiter_bypass", 1.0f);
            } },
        { "type back to SIMPLE in the bypass", [] (auto& p) { setPlain (p, "typeLimiter1Slot1", 1.0f); } },
        { "bypass off after the switch", [] (auto& p) { setPlain (p, "limiter_bypass", 0.0f); } },
        { "reset", [] (auto& p) { p.reset(); } },
        { "prepared again at 44.1 kHz, 300 frames", [] (auto& p) { p.prepareToPlay (44100.0, 300); } },
        { "input leveling on", [] (auto& p) { setPlain (p, "inputLevelingEnabled", 1.0f); } },
        { "limiter bypass on, leveling", [] (auto& p) { setPlain (p, "limiter_bypass", 1.0f); } },
        { "limiter bypass off, leveling", [] (auto& p) { setPlain (p, "limiter_bypass", 0.0f); } },
        { "prepared again at 96 kHz, 512 frames", [] (auto& p) { p.prepareToPlay (96000.0, 512); } },
        { "limiting on", [] (auto&) {} },
    };
    constexpr int blocks[] = { 1, 0, 7, 1, 33, 2, 0, 5, 64, 1, 129, 3 };
    const auto in = burstyNoise (48000);

    for (int level = 0; level < 4; ++level)
    {
        SCOPED_TRACE ("reset level " + std::to_string (level));
        auto p = std::make_unique<YSRALimiterAudioProcessor>();
        setPlain (*p, "reset_level", (float) level);
        setPlain (*p, "typeLimiter1Slot1", 1.0f);
        setPlain (*p, "lookaheadSimpleLimiter1Slot1", 3.0f);
        p->prepareToPlay (48000.0, 512);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, 512);
        int checks = 0, position = 0, b = level;
        for (const auto& step : steps)
        {
            step.apply (*p);
            for (int played = 0; played < 611;)
            {
                const auto n = blocks[(size_t) (b++ % (int) std::size (blocks))];
                buffer.setSize (2, n, false, false, true);
                for (int i = 0; i < n; ++i)
                {
                    buffer.setSample (0, i, in.left[(size_t) ((position + i) % in.size())]);
                    buffer.setSample (1, i, in.right[(size_t) ((position + i) % in.size())]);
                }
                p->processBlock (buffer, midi);
                position += n;
                played += std::max (n, 1);

                const auto where = std::string (step.name) + ", frame " + std::to_string (position);
                expectMaximumFollowsLine (p->getLimiterChain(), where, checks);
                for (int s = 0; s < 3; ++s)
                    if (const auto* shadow = p->getShadowProcessor (s))
                        expectMaximumFollowsLine (shadow->getChain(), where + ", shadow " + std::to_string (s), checks);
                if (::testing::Test::HasFailure())
                    return;
            }
        }
        EXPECT_GT (checks, 1000) << "the maximum was carried across blocks";
    }
}
