#pragma once

#include <cmath>
#include <vector>

namespace loudness_test
{
constexpr double pi = 3.14159265358979323846;

/** A stretch of a sine at a peak level. */
struct Segment
{
    double peakDbfs;
    double seconds;
};

/** Sine segments back to back with a continuous phase; the same on both channels. */
inline std::vector<double> sineSegments (const std::vector<Segment>& segments, double sampleRate,
    double frequency = 1000.0, double startPhase = 0.0)
{
    std::vector<double> out;
    double phase = startPhase;
    const double step = 2.0 * pi * frequency / sampleRate;
    for (const auto& s : segments)
    {
        const double amplitude = std::pow (10.0, s.peakDbfs / 20.0);
        const auto n = (size_t) std::llround (s.seconds * sampleRate);
        for (size_t i = 0; i < n; ++i)
        {
            out.push_back (amplitude * std::sin (phase));
            phase += step;
        }
    }
    return out;
}

/** Plain K-weighting from the filter equations: one transposed direct form II biquad after
    the other, one channel at a time. Coefficients b0, b1, b2, a0, a1, a2. */
inline std::vector<double> referenceBiquad (const std::vector<double>& x, const double* c)
{
    std::vector<double> y (x.size());
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        y[i] = c[0] * x[i] + s1;
        s1 = c[1] * x[i] + s2 - c[4] * y[i];
        s2 = c[2] * x[i] - c[5] * y[i];
    }
    return y;
}

/** Deterministic noise in [-1, 1]. */
struct Noise
{
    unsigned long long state = 0x9E3779B97F4A7C15ull;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (double) (state >> 11) / (double) (1ull << 52) - 1.0;
    }
};
} // namespace loudness_test
