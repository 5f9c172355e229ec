#include "CeilingSignals.h"

#include <gtest/gtest.h>

using namespace AudioRun;

namespace smoother_guard
{
/** STANDARD at -12 dB with an automatic release from 1 ms: a second of sparse clicks (after each
    the envelope falls so fast that the smoother swings below zero), then a steady 0.9 tone. */
Signal clicksThenTone (bool multiband, double rate)
{
    auto p = std::make_unique<YSRALimiterAudioProcessor>();
    setPlain (*p, "typeLimiter1Slot1", 2.0f);
    setPlain (*p, "tone", multiband ? 1.0f : 0.0f);
    setPlain (*p, "threshold", -12.0f);
    setPlain (*p, "standardAutoReleaseEnabledL1S1", 1.0f);
    setPlain (*p, "standardReleaseL1S1", 1.0f);
    setPlain (*p, "safety_enabled", 0.0f);
    setPlain (*p, "enabledSimpleLimiter2Slot1", 0.0f);
    p->prepareToPlay (rate, 512);

    const auto frames = (int) (rate * 2.0);
    Signal in { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    for (int i = 0; i < frames; ++i)
    {
        float v = 0.0f;
        if (i < (int) rate)
            v = (i % (int) (rate * 0.05) == 0) ? 1.0f : 0.0f;
        else
            v = 0.9f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate);
        in.left[(size_t) i] = in.right[(size_t) i] = v;
    }
    return run (*p, in, 512);
}

float rmsOf (const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += (double) v[i] * v[i];
    return (float) std::sqrt (sum / (double) (v.size() - from));
}

// Guards against the envelope smoother's guard disabling the stage: when the smoother swings
// below zero it used to lose its coefficients and pass gain 1 from then on, so a loud tone after
// a run of clicks came out nearly square, clipped by the output cap alone. Limited properly, the
// tone is a sine at the -12 dB ceiling (RMS 0.251 / sqrt 2 = 0.177).
TEST (StandardSmootherGuard, TheStageKeepsLimitingAfterTheSmootherSwingsBelowZero)
{
    for (const bool multiband : { false, true })
    {
        const auto rate = 48000.0;
        const auto out = clicksThenTone (multiband, rate);
        const auto tail = (size_t) (rate * 1.5);
        const auto ceiling = std::pow (10.0f, (-12.0f - 0.1f + 0.01f) / 20.0f);
        EXPECT_LE (std::max (AudioRun::peak (out.left), AudioRun::peak (out.right)), ceiling)
            << (multiband ? "multiband" : "full band");
        const auto rms = rmsOf (out.left, tail);
        EXPECT_GT (rms, 0.15f) << (multiband ? "multiband" : "full band");
        EXPECT_LT (rms, 0.19f) << (multiband ? "multiband" : "full band");
    }
}
} // namespace smoother_guard
