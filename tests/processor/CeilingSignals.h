#pragma once

#include "support/AudioRunHelpers.h"

#include <cmath>
#include <random>

/** Test material for the ceiling checks: signals of a set length at any rate, and a host-like
    run whose block sizes vary (empty blocks included). */
namespace CeilingSignals
{
enum class Kind
{
    whiteNoise,
    pinkNoise,
    sine997,
    sine40,
    drumBursts,
    sweep,
    square,
    dcSteps,
    count
};

inline const char* name (Kind k)
{
    static const char* names[] = { "white noise", "pink noise", "997 Hz sine", "40 Hz sine", "drum bursts", "sweep",
        "full-scale square", "DC steps" };
    return names[(int) k];
}

/** Peaks: noise and tones at -6 dBFS, the bursts near full scale, the square and the DC steps
    at full scale. */
inline AudioRun::Signal make (Kind kind, int frames, double rate, int seed = 7)
{
    AudioRun::Signal s { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    std::mt19937 rng ((unsigned) seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const auto twoPi = 2.0 * juce::MathConstants<double>::pi;

    // Pink noise by a sum of first-order sections over white noise, one filter per side.
    struct Pink
    {
        float b[7] {};
        float next (float w)
        {
            b[0] = 0.99886f * b[0] + w * 0.0555179f;
            b[1] = 0.99332f * b[1] + w * 0.0750759f;
            b[2] = 0.96900f * b[2] + w * 0.1538520f;
            b[3] = 0.86650f * b[3] + w * 0.3104856f;
            b[4] = 0.55000f * b[4] + w * 0.5329522f;
            b[5] = -0.7616f * b[5] - w * 0.0168980f;
            const auto y = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
            b[6] = w * 0.115926f;
            return y;
        }
    } pinkL, pinkR;

    double phase = 0.0;
    const auto burstPeriod = (int) (rate * 0.03);
    for (int i = 0; i < frames; ++i)
    {
        float l = 0.0f, r = 0.0f;
        const auto t = i / rate;
        switch (kind)
        {
            case Kind::whiteNoise:
                l = 0.5f * uniform (rng);
                r = 0.5f * uniform (rng);
                break;
            case Kind::pinkNoise:
                l = pinkL.next (uniform (rng));
                r = pinkR.next (uniform (rng));
                break;
            case Kind::sine997:
                l = 0.5f * (float) std::sin (twoPi * 997.0 * t);
                r = -l;
                break;
            case Kind::sine40:
                l = 0.5f * (float) std::sin (twoPi * 40.0 * t);
                r = 0.5f * (float) std::cos (twoPi * 40.0 * t);
                break;
            case Kind::drumBursts:
            {
                // A sharp attack and a fast decay every 30 ms: a low thump under a noisy click.
                const auto k = i % burstPeriod;
                const auto env = (float) std::exp (-(double) k / (rate * 0.004));
                const auto thump = (float) std::sin (twoPi * 70.0 * k / rate);
                l = 0.95f * env * (0.6f * thump + 0.4f * uniform (rng));
                r = 0.95f * env * (0.6f * thump + 0.4f * uniform (rng));
                break;
            }
            case Kind::sweep:
            {
                // 20 Hz to 20 kHz (or Nyquist) over the signal, logarithmic.
                const auto top = std::min (20000.0, rate * 0.45);
                const auto f = 20.0 * std::pow (top / 20.0, (double) i / frames);
                phase += twoPi * f / rate;
                l = 0.5f * (float) std::sin (phase);
                r = 0.5f * (float) std::sin (phase + 0.5);
                break;
            }
            case Kind::square:
                l = std::fmod (t * 110.0, 1.0) < 0.5 ? 1.0f : -1.0f;
                r = -l;
                break;
            case Kind::dcSteps:
                l = (i / std::max (1, frames / 5)) % 2 == 0 ? 1.0f : -1.0f;
                r = (i / std::max (1, frames / 7)) % 2 == 0 ? 0.2f : 1.0f;
                break;
            case Kind::count:
                break;
        }
        s.left[(size_t) i] = l;
        s.right[(size_t) i] = r;
    }

    if (kind == Kind::pinkNoise)
    {
        const auto p = std::max (AudioRun::peak (s.left), AudioRun::peak (s.right));
        for (size_t i = 0; i < s.left.size(); ++i)
        {
            s.left[i] *= 0.5f / p;
            s.right[i] *= 0.5f / p;
        }
    }
    return s;
}

/** Runs the signal through processBlock as a host does: fixed blocks of `blockSize` frames, or
    (blockSize 0) random sizes up to `maxBlock` with an empty block now and then. */
inline AudioRun::Signal runHostLike (YSRALimiterAudioProcessor& p, const AudioRun::Signal& in, int blockSize, int maxBlock,
    int seed = 11)
{
    if (blockSize > 0)
        return AudioRun::run (p, in, blockSize);

    AudioRun::Signal out { std::vector<float> (in.left.size()), std::vector<float> (in.right.size()) };
    std::mt19937 rng ((unsigned) seed);
    std::uniform_int_distribution<int> size (0, maxBlock);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, maxBlock);
    for (int start = 0; start < in.size();)
    {
        const auto n = std::min (rng() % 6 == 0 ? 0 : size (rng), in.size() - start);
        block.setSize (2, n, false, false, true);
        if (n > 0)
        {
            block.copyFrom (0, 0, in.left.data() + start, n);
            block.copyFrom (1, 0, in.right.data() + start, n);
        }
        p.processBlock (block, midi);
        if (n > 0)
        {
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, out.left.begin() + start);
            std::copy (block.getReadPointer (1), block.getReadPointer (1) + n, out.right.begin() + start);
        }
        start += n;
    }
    return out;
}

/** The first frame whose left sample is audible (over 1e-3), or -1: where an impulse came out. */
inline int firstAudibleFrame (const AudioRun::Signal& s)
{
    for (int i = 0; i < s.size(); ++i)
        if (std::abs (s.left[(size_t) i]) > 1.0e-3f)
            return i;
    return -1;
}

inline float peakOf (const AudioRun::Signal& s)
{
    return std::max (AudioRun::peak (s.left), AudioRun::peak (s.right));
}
} // namespace CeilingSignals
