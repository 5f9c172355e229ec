#pragma once

#include <array>
#include <cmath>

/** The eight gains every typed limiter pass returns: four bands × left/right for the
    multiband passes, the first two for the full-band passes. */
struct LimiterStageResult
{
    std::array<float, 8> gains { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

    void resetToUnity() noexcept { gains.fill (1.0f); }
};

/** One detector channel's envelope with the coefficients it was last given. */
struct EnvelopeRecord
{
    float value = 0.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
};

/** Caches e^(-k/(ms·0.001·fs)) so a pass that is handed its times every sample only pays for
    the exponential when a time or the rate changes. */
struct CoefficientCache
{
    float ms = -1.0f;
    double sampleRate = -1.0;
    float k = 1.0f;
    float coefficient = 0.0f;

    /** Returns false (and leaves `out` alone) for a time of 0 or less. */
    bool get (float milliseconds, double fs, float numerator, float& out) noexcept
    {
        if (! (milliseconds > 0.0f) || ! (fs > 0.0))
            return false;

        if (milliseconds != ms || fs != sampleRate || numerator != k)
        {
            ms = milliseconds;
            sampleRate = fs;
            k = numerator;
            coefficient = (float) std::exp (-(double) numerator / ((double) milliseconds * 0.001 * fs));
        }
        out = coefficient;
        return true;
    }
};

/** A second-order low-pass in transposed direct form II; designed off the allocation path so
    a reconfiguration on the audio thread never allocates. */
struct DetectorLowPass
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    /** The usual bilinear low-pass at (fs, cutoff, Q); zeroes the state when the coefficients
        change, and keeps it when a design gives the ones in place. */
    void design (double sampleRate, float cutoffHz, float q) noexcept
    {
        const auto before = std::array<float, 5> { b0, b1, b2, a1, a2 };
        const auto fs = sampleRate > 0.0 ? sampleRate : 44100.0;
        const auto f = std::fmin (std::fmax ((double) cutoffHz, 1.0), fs * 0.499);
        const auto n = 1.0 / std::tan (3.14159265358979323846 * f / fs);
        const auto nSq = n * n;
        const auto invQ = 1.0 / (q > 0.0f ? (double) q : 0.7071);
        const auto c1 = 1.0 / (1.0 + invQ * n + nSq);
        b0 = (float) c1;
        b1 = (float) (c1 * 2.0);
        b2 = (float) c1;
        a1 = (float) (c1 * 2.0 * (1.0 - nSq));
        a2 = (float) (c1 * (1.0 - invQ * n + nSq));
        if (before != std::array<float, 5> { b0, b1, b2, a1, a2 })
            resetState();
    }

    void resetState() noexcept { s1 = s2 = 0.0f; }

    float process (float x) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
