#pragma once

#include "support/StereoSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

/** Material chosen to beat a limiter's ceiling, shared by the in-process checks and the check
    through the built plug-in (no processor code needed to make it). */
namespace CeilingMaterial
{
enum class Material
{
    crossoverTones, // 160, 800 and 4000 Hz, each where two bands share it
    alternating,    // +1, -1, ... : all energy at Nyquist
    quarterRate,    // fs/4 at 45 degrees: every sample at 0.707 of a peak that falls between them
    dcSteps,        // full-scale DC that flips sign and steps on the other side
    count
};

inline const char* materialName (Material m)
{
    static const char* names[] = { "crossover tones", "alternating full scale", "fs/4 at 45 degrees", "DC steps" };
    return names[(int) m];
}

inline AudioRun::Signal makeMaterial (Material m, int frames, double rate)
{
    AudioRun::Signal s { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    constexpr double pi = 3.14159265358979323846;
    const auto twoPi = 2.0 * pi;
    for (int i = 0; i < frames; ++i)
    {
        const auto t = i / rate;
        float l = 0.0f, r = 0.0f;
        switch (m)
        {
            case Material::crossoverTones:
            {
                // One crossover at a time, a twentieth of a second each, near full scale.
                const auto step = (i / (int) (rate * 0.05)) % 3;
                const auto hz = step == 0 ? 160.0 : (step == 1 ? 800.0 : 4000.0);
                l = 0.95f * (float) std::sin (twoPi * hz * t);
                r = 0.95f * (float) std::cos (twoPi * hz * t);
                break;
            }
            case Material::alternating:
                l = (i % 2 == 0) ? 1.0f : -1.0f;
                r = (i / 200) % 2 == 0 ? -l : l;
                break;
            case Material::quarterRate:
                l = (float) std::sin (twoPi * 0.25 * i + 0.25 * pi);
                r = (float) std::sin (twoPi * 0.25 * i - 0.25 * pi);
                break;
            case Material::dcSteps:
                l = (i / std::max (1, frames / 9)) % 2 == 0 ? 1.0f : -1.0f;
                r = (i / std::max (1, frames / 4)) % 2 == 0 ? 0.05f : 1.0f;
                break;
            case Material::count:
                break;
        }
        s.left[(size_t) i] = l;
        s.right[(size_t) i] = r;
    }
    return s;
}
/** Plays `n` frames of `in` from `start` (n may be 0) through `processor` in `block` and keeps
    the loudest output sample and its frame. */
inline void playAndTrackPeak (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
    const AudioRun::Signal& in, int start, int n, float& worst, int& worstAt)
{
    block.setSize (2, n, false, false, true);
    if (n > 0)
    {
        block.copyFrom (0, 0, in.left.data() + start, n);
        block.copyFrom (1, 0, in.right.data() + start, n);
    }
    processor.processBlock (block, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            if (std::abs (block.getSample (c, i)) > worst)
            {
                worst = std::abs (block.getSample (c, i));
                worstAt = start + i;
            }
}
} // namespace CeilingMaterial
