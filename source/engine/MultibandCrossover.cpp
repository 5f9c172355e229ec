#include "engine/MultibandCrossover.h"

#include "engine/CrossoverCoefficientTables.h"

MultibandCrossover::MultibandCrossover()
{
    // Pass-through until coefficients are computed.
    for (auto& s : sections)
        for (auto& row : s.coefficients)
            row = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    initDefaults();
}

void MultibandCrossover::initDefaults()
{
    crossoverFrequencies = { 160.0f, 800.0f, 4000.0f };
    sampleRate = 44100.0;
    blockSize = 0;
    coefficientsDirty.store (false);
    statesDirty.store (false);
    coefficientsReady = false;
}

void MultibandCrossover::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    resetFilterStates();
    updateCoefficients();
}

void MultibandCrossover::setFrequencies (float f1, float f2, float f3) noexcept
{
    crossoverFrequencies = { f1, f2, f3 };
    coefficientsDirty.exchange (true);
}

void MultibandCrossover::setRow (int section, Kind kind, float b0, float b1, float b2, float a1, float a2) noexcept
{
    // In place, so this never allocates and both channels' filters see the new set at once.
    // First-order rows keep b2 = a2 = 0.
    const auto second = kind == lowPass2 || kind == highPass2;
    sections[(size_t) section].coefficients[(size_t) kind] = { b0, b1, second ? b2 : 0.0f, a1, second ? a2 : 0.0f };
}

void MultibandCrossover::updateCoefficients() noexcept
{
    if (const auto* table = CrossoverCoefficientTables::findTable (sampleRate))
    {
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 4; ++k)
            {
                const auto& r = table->rows[(size_t) k][(size_t) s];
                setRow (s, (Kind) k, r[0], r[1], r[2], r[3], r[4]);
            }
        coefficientsReady = true;
        return;
    }

    if (! (sampleRate > 0.0))
        return;

    constexpr float q = 0.7071f;
    const auto fs = (float) sampleRate;
    const auto pi = juce::MathConstants<float>::pi;

    for (int s = 0; s < 3; ++s)
    {
        auto f = crossoverFrequencies[(size_t) s];
        f = f < 20.0f ? 20.0f : std::min (f, 0.45f * fs);

        // The framework's bilinear forms (as its coefficient makers), written out so that the
        // shared coefficient objects are rewritten instead of replaced.
        {
            const auto n = 1.0f / std::tan (pi * f / fs);
            const auto n2 = n * n;
            const auto invQ = 1.0f / q;
            const auto c1 = 1.0f / (1.0f + invQ * n + n2);
            setRow (s, lowPass2, c1, c1 * 2.0f, c1, c1 * 2.0f * (1.0f - n2), c1 * (1.0f - invQ * n + n2));
        }
        {
            const auto n = std::tan (pi * f / fs);
            const auto n2 = n * n;
            const auto invQ = 1.0f / q;
            const auto c1 = 1.0f / (1.0f + invQ * n + n2);
            setRow (s, highPass2, c1, c1 * -2.0f, c1, c1 * 2.0f * (n2 - 1.0f), c1 * (1.0f - invQ * n + n2));
        }
        {
            const auto n = std::tan (pi * f / fs);
            const auto inv = 1.0f / (n + 1.0f);
            setRow (s, lowPass1, n * inv, n * inv, 0.0f, (n - 1.0f) * inv, 0.0f);
            setRow (s, highPass1, inv, -inv, 0.0f, (n - 1.0f) * inv, 0.0f);
        }
    }
    coefficientsReady = true;
}

std::array<float, 5> MultibandCrossover::getCoefficients (int section, Kind kind) const noexcept
{
    return sections[(size_t) section].coefficients[(size_t) kind];
}

void MultibandCrossover::resetFilterStates() noexcept
{
    for (auto& s : sections)
        for (auto& channel : s.filters)
            for (auto& f : channel)
                f = {};
}

float MultibandCrossover::runBand (int band, int channel, float x) noexcept
{
    auto& lowerSection = sections[(size_t) juce::jmax (0, band - 1)];
    auto& upperSection = sections[(size_t) juce::jmin (2, band)];
    auto& lower = lowerSection.filters[(size_t) channel];
    auto& upper = upperSection.filters[(size_t) channel];

    if (band > 0)
    {
        x = lower[highPass2].processSecondOrder (lowerSection.coefficients[highPass2].data(), x);
        x = lower[highPass1].processFirstOrder (lowerSection.coefficients[highPass1].data(), x);
    }
    if (band < 3)
    {
        x = upper[lowPass2].processSecondOrder (upperSection.coefficients[lowPass2].data(), x);
        x = upper[lowPass1].processFirstOrder (upperSection.coefficients[lowPass1].data(), x);
    }
    return x;
}

void MultibandCrossover::processFrame (const float in[2], float out[4][2]) noexcept
{
    // Runs every frame: a plain load first, the locked exchange only when a flag is up.
    if (coefficientsDirty.load (std::memory_order_relaxed) && coefficientsDirty.exchange (false))
        updateCoefficients();
    if (statesDirty.load (std::memory_order_relaxed) && statesDirty.exchange (false))
        resetFilterStates();

    if (! coefficientsReady)
    {
        for (int band = 0; band < 4; ++band)
            for (int c = 0; c < 2; ++c)
                out[band][c] = in[c];
        return;
    }

    auto& lp0 = sections[0].coefficients;
    auto& lp1 = sections[1].coefficients;
    auto& lp2 = sections[2].coefficients;
    for (int c = 0; c < 2; ++c)
    {
        auto& f0 = sections[0].filters[(size_t) c];
        auto& f1 = sections[1].filters[(size_t) c];
        auto& f2 = sections[2].filters[(size_t) c];
        const auto x = in[c];
        out[0][c] = f0[lowPass1].processFirstOrder (lp0[lowPass1].data(), f0[lowPass2].processSecondOrder (lp0[lowPass2].data(), x));
        auto y = f0[highPass1].processFirstOrder (lp0[highPass1].data(), f0[highPass2].processSecondOrder (lp0[highPass2].data(), x));
        out[1][c] = f1[lowPass1].processFirstOrder (lp1[lowPass1].data(), f1[lowPass2].processSecondOrder (lp1[lowPass2].data(), y));
        y = f1[highPass1].processFirstOrder (lp1[highPass1].data(), f1[highPass2].processSecondOrder (lp1[highPass2].data(), x));
        out[2][c] = f2[lowPass1].processFirstOrder (lp2[lowPass1].data(), f2[lowPass2].processSecondOrder (lp2[lowPass2].data(), y));
        out[3][c] = f2[highPass1].processFirstOrder (lp2[highPass1].data(), f2[highPass2].processSecondOrder (lp2[highPass2].data(), x));
    }
}

void MultibandCrossover::process (const juce::AudioBuffer<float>& input, BandBuffers& output) noexcept
{
    if (coefficientsDirty.exchange (false))
        updateCoefficients();
    if (statesDirty.exchange (false))
        resetFilterStates();

    for (int band = 0; band < 4; ++band)
    {
        auto& out = output.bands[(size_t) band];
        const auto channels = juce::jmin (input.getNumChannels(), out.getNumChannels());
        const auto frames = juce::jmin (input.getNumSamples(), out.getNumSamples());

        for (int c = 0; c < channels; ++c)
        {
            const auto* in = input.getReadPointer (c);
            auto* dst = out.getWritePointer (c);

            if (! coefficientsReady || c >= 2)
            {
                std::copy (in, in + frames, dst);
                continue;
            }

            for (int i = 0; i < frames; ++i)
                dst[i] = runBand (band, c, in[i]);
        }
    }
}
