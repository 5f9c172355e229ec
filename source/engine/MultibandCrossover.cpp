/*
 * Splits up to two channels into four bands with cascaded second- and first-order filters at three
 * split frequencies. Coefficients live twice: `setRow` writes plain rows, and `packLanes` copies
 * them into the lane form that filtering reads, so a changed row has no effect until it is packed.
 * Stage A gives each band its first low or high pass; stage B adds the upper low pass of the two
 * middle bands. `process` takes pending changes first, then filters band by band, or copies the
 * input while no coefficients are ready.
 */
#include "engine/MultibandCrossover.h"

#include "core/ProcessorFeatures.h"
#include "engine/CrossoverCoefficientTables.h"

namespace
{
#if defined(KORVANE_CROSSOVER_AVX2)
const bool crossoverHasAvx2 = processorRunsAvx2();
const bool crossoverHasMasks = crossoverHasAvx2 && processorRunsAvx512Vl();
#else
const bool crossoverHasAvx2 = false;
const bool crossoverHasMasks = false;
#endif
// These two switches apply to all crossovers in the process at once. Each starts at what the
// processor supports and can be turned off, but not on beyond that.
bool crossoverWide = crossoverHasAvx2;
bool crossoverMasked = crossoverHasMasks;
} // namespace

bool MultibandCrossover::widerVectors() noexcept
{
    return crossoverWide;
}

bool MultibandCrossover::useWideVectors (bool wanted) noexcept
{
    crossoverWide = wanted && crossoverHasAvx2;
    return crossoverWide;
}

bool MultibandCrossover::maskedVectors() noexcept
{
    // The masked form needs both switches: turning the wide form off suspends it while its own
    // setting is kept.
    return crossoverWide && crossoverMasked;
}

bool MultibandCrossover::useMaskedVectors (bool wanted) noexcept
{
    crossoverMasked = wanted && crossoverHasMasks;
    return crossoverMasked;
}

MultibandCrossover::MultibandCrossover()
{
    // Pass-through until coefficients are computed.
    for (auto& s : sections)
        for (auto& row : s.coefficients)
            row = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    // With these rows b0 is 1 and b2 is 0, so packing leaves the masked form marked unusable.
    packLanes();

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
    // The table is looked up by rate alone, so at a rate it covers, the split frequencies held
    // here play no part.
    if (const auto* table = CrossoverCoefficientTables::findTable (sampleRate))
    {
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 4; ++k)
            {
                const auto& r = table->rows[(size_t) k][(size_t) s];
                setRow (s, (Kind) k, r[0], r[1], r[2], r[3], r[4]);
            }
        packLanes();
        coefficientsReady = true;
        return;
    }

    // Written as a negation so that NaN is turned away along with zero and negative rates; the
    // earlier rows and the ready flag stay as they were.
    if (! (sampleRate > 0.0))
        return;

    constexpr float q = 0.7071f;
    const auto fs = (float) sampleRate;
    const auto pi = juce::MathConstants<float>::pi;

    for (int s = 0; s < 3; ++s)
    {
        auto f = crossoverFrequencies[(size_t) s];
        // Keeps the tangent's argument at or below 0.45π, short of its pole at π/2. At a rate of
        // 8000 Hz a 4000 Hz split becomes 3600 Hz.
        f = f < 20.0f ? 20.0f : std::min (f, 0.45f * fs);

        // The framework's bilinear forms (as its coefficient makers), written out so that the
        // shared coefficient objects are rewritten instead of replaced.
        {
            const auto n = 1.0f / std::tan (pi * f / fs);
            const auto n2 = n * n;
            const auto invQ = 1.0f / q;
            const auto c1 = 1.0f / (1.0f + invQ * n + n2);
            // A split at a quarter of the sample rate makes n = 1 and c1 about 0.293: b0 and b2
            // are 0.293, b1 is 0.586, a1 is 0 and a2 about 0.172. Passing the same c1 as b0 and
            // b2, here and in the high pass, is what lets the masked form run.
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
            // The two rows share a1, their b0 terms add up to 1 and their b1 terms to a1, so the
            // first-order pair's outputs for one input sum back to that input.
            setRow (s, lowPass1, n * inv, n * inv, 0.0f, (n - 1.0f) * inv, 0.0f);
            setRow (s, highPass1, inv, -inv, 0.0f, (n - 1.0f) * inv, 0.0f);
        }
    }
    packLanes();
    coefficientsReady = true;
}

void MultibandCrossover::packLanes() noexcept
{
    const auto row = [this] (int section, Kind kind) -> const std::array<float, 5>&
    { return sections[(size_t) section].coefficients[(size_t) kind]; };

    const auto second = [] (const std::array<float, 5>& w, const std::array<float, 5>& x, const std::array<float, 5>& y,
                            const std::array<float, 5>& z)
    {
        SecondOrderLanes l;
        l.b0 = Lanes { w[0], x[0], y[0], z[0] };
        l.b1 = Lanes { w[1], x[1], y[1], z[1] };
        l.b2 = Lanes { w[2], x[2], y[2], z[2] };
        l.a1 = Lanes { w[3], x[3], y[3], z[3] };
        l.a2 = Lanes { w[4], x[4], y[4], z[4] };
        return l;
    };
    const auto first = [] (const std::array<float, 5>& w, const std::array<float, 5>& x, const std::array<float, 5>& y,
                           const std::array<float, 5>& z)
    {
        FirstOrderLanes l;
        l.b0 = Lanes { w[0], x[0], y[0], z[0] };
        l.b1 = Lanes { w[1], x[1], y[1], z[1] };
        l.a1 = Lanes { w[3], x[3], y[3], z[3] };
        return l;
    };

    filters.a2 = second (row (0, lowPass2), row (0, highPass2), row (1, highPass2), row (2, highPass2));
    filters.a1 = first (row (0, lowPass1), row (0, highPass1), row (1, highPass1), row (2, highPass1));
    // Stage B serves both channels in one set of lanes: bands 1 and 2 of channel 0 take lanes 0
    // and 1, those of channel 1 lanes 2 and 3, hence the repeated rows.
    filters.b2 = second (row (1, lowPass2), row (2, lowPass2), row (1, lowPass2), row (2, lowPass2));
    filters.b1 = first (row (1, lowPass1), row (2, lowPass1), row (1, lowPass1), row (2, lowPass1));

    // The masked form's rows: stage A left's lanes below right's, stage B's second order below
    // its first. It reuses b0·x for b2·x, so it runs only where every b2 has b0's bits.
    auto& m = masked;
    const auto spread = [] (float (&dst)[8], const Lanes& low, const Lanes& high)
    {
        for (int k = 0; k < 4; ++k)
        {
            dst[k] = low[k];
            dst[k + 4] = high[k];
        }
    };
    const auto& f = filters;
    const Lanes none {};
    spread (m.a2b0, f.a2.b0, f.a2.b0);
    spread (m.a2b1, f.a2.b1, f.a2.b1);
    spread (m.a2a1, f.a2.a1, f.a2.a1);
    spread (m.a2a2, f.a2.a2, f.a2.a2);
    spread (m.a1b0, f.a1.b0, f.a1.b0);
    spread (m.a1b1, f.a1.b1, f.a1.b1);
    spread (m.a1a1, f.a1.a1, f.a1.a1);
    spread (m.bb0, f.b2.b0, f.b1.b0);
    spread (m.bb1, f.b2.b1, f.b1.b1);
    spread (m.ba1, f.b2.a1, f.b1.a1);
    spread (m.ba2, f.b2.a2, none);
    // Compares bits, with no tolerance: reusing b0·x for b2·x is exact when the two coefficients
    // are identical.
    m.usable = std::memcmp (&f.a2.b0, &f.a2.b2, sizeof (Lanes)) == 0 && std::memcmp (&f.b2.b0, &f.b2.b2, sizeof (Lanes)) == 0;
}

std::array<float, 5> MultibandCrossover::getCoefficients (int section, Kind kind) const noexcept
{
    return sections[(size_t) section].coefficients[(size_t) kind];
}

void MultibandCrossover::resetFilterStates() noexcept
{
    for (auto& m : filters.a2Memory)
        m = {};
    for (auto& m : filters.a1Memory)
        m = {};
    filters.b2Memory = {};
    filters.b1Memory = {};
}

void MultibandCrossover::scaleFilterStates (float factor) noexcept
{
    // The filters are linear, so scaling their memories equals having scaled the past input: a
    // factor of 0.5 lets the ringing go on at half level.
    for (auto& m : filters.a2Memory)
    {
        m.s0 *= factor;
        m.s1 *= factor;
    }
    for (auto& m : filters.a1Memory)
        m.s0 *= factor;
    filters.b2Memory.s0 *= factor;
    filters.b2Memory.s1 *= factor;
    filters.b1Memory.s0 *= factor;
}

float MultibandCrossover::runBand (int band, int channel, float x) noexcept
{
    // The same filters as the frame path, one lane at a time.
    auto& f = filters;
    const auto c = (size_t) channel;
    // The inner call runs first, so second order comes before first order. Band 2 of channel 1
    // uses lane 2 in stage A, then lane 2·1 + 2 - 1 = 3 in stage B.
    x = f.a1Memory[c].processLane (f.a1, band, f.a2Memory[c].processLane (f.a2, band, x));
    if (band == 1 || band == 2)
    {
        const auto lane = 2 * channel + band - 1;
        x = f.b1Memory.processLane (f.b1, lane, f.b2Memory.processLane (f.b2, lane, x));
    }
    return x;
}

void MultibandCrossover::process (const juce::AudioBuffer<float>& input, BandBuffers& output) noexcept
{
    // Comes before the ready flag and the coefficients are read, so a pending change applies from
    // this block's first sample.
    takeFlags();

    for (int band = 0; band < 4; ++band)
    {
        auto& out = output.bands[(size_t) band];
        const auto channels = juce::jmin (input.getNumChannels(), out.getNumChannels());
        const auto frames = juce::jmin (input.getNumSamples(), out.getNumSamples());

        for (int c = 0; c < channels; ++c)
        {
            const auto* in = input.getReadPointer (c);
            auto* dst = out.getWritePointer (c);

            // Without coefficients, and for channels past the second, which would have no lane in
            // stage B, each band receives the whole input unfiltered.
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
