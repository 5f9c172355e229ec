/*
 * Interpolates stereo input with polyphase Kaiser-windowed sinc filters and either stores the
 * oversampled frames or keeps only each channel's largest magnitude. The sample rate picks a band,
 * whose table all instances share, while the history belongs to the instance. Both ways in hand a
 * callback to one chunked loop, which puts the band's saved samples ahead of the new ones and
 * saves the newest for the next call. Blocks of a stream must therefore arrive in order, with the
 * histories cleared between streams.
 */
#include "analysis/FixedFirBank.h"
#include "core/ProcessorFeatures.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Sums the power series of ((x/2)^k / k!)², updating the unsquared term by one factor per step so
// that no factorial is computed. For x = 2 the terms 1, 1, 0.25, 0.0278 … give about 2.28.
double besselI0 (double x) noexcept
{
    const double half = x / 2.0;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 200; ++k)
    {
        term *= half / k;
        const double squared = term * term;
        sum += squared;
        // A term below 1e-18 of the sum is far under double precision and can no longer change it.
        if (squared < sum * 1.0e-18)
            break;
    }
    return sum;
}

struct BandTable
{
    int factor = 1;
    std::vector<double> taps;
    // Per phase p, the 24 taps that meet input samples, reversed so that output j of the phase
    // is the dot product with input history positions j … j + 23.
    std::vector<double> phases;
};

BandTable makeTable (int factor)
{
    BandTable t;
    t.factor = factor;
    const int length = FixedFirBank::inputTapsPerPhase * factor;
    const int centre = 12 * factor;
    const double i0Beta = besselI0 (FixedFirBank::kaiserBeta);
    t.taps.resize ((size_t) length);

    for (int k = 0; k < length; ++k)
    {
        const int d = k - centre;
        double sinc;
        // Through std::sin these taps would be only nearly zero, and d = 0 would divide by zero;
        // run relies on the exact values when it passes phase 0 through unfiltered.
        if (d % factor == 0)
            sinc = d == 0 ? 1.0 : 0.0; // exact zeros at whole input samples
        else
        {
            const double x = pi * (double) d / (double) factor;
            sinc = std::sin (x) / x;
        }
        const double r = (double) d / (double) centre;
        const double window = besselI0 (FixedFirBank::kaiserBeta * std::sqrt (std::max (0.0, 1.0 - r * r))) / i0Beta;
        t.taps[(size_t) k] = sinc * window;
    }

    t.phases.resize ((size_t) length);
    // The reversal pairs the newest of the 24 inputs, r = 23, with tap p, and the oldest, r = 0,
    // with tap 23·factor + p. In phase 0 the centre tap, 12·factor, lands at r = 11.
    for (int p = 0; p < factor; ++p)
        for (int r = 0; r < FixedFirBank::inputTapsPerPhase; ++r)
            t.phases[(size_t) (p * FixedFirBank::inputTapsPerPhase + r)] =
                t.taps[(size_t) ((FixedFirBank::inputTapsPerPhase - 1 - r) * factor + p)];

    return t;
}

const std::array<BandTable, FixedFirBank::numFilterBands>& tables()
{
    static const std::array<BandTable, FixedFirBank::numFilterBands> all = []
    {
        std::array<BandTable, FixedFirBank::numFilterBands> a;
        for (int band = 0; band < FixedFirBank::numFilterBands; ++band)
            a[(size_t) band] = makeTable (256 >> band);
        return a;
    }();
    return all;
}
} // namespace

int FixedFirBank::bandFor (double fs) noexcept
{
    // Each upper limit is exclusive and doubles while the factor halves. 44100 Hz falls below
    // 48000, so band 5, factor 8 and 352800 Hz; 48000 Hz goes on to band 6, factor 4 and 192000
    // Hz.
    double upper = 1500.0;
    for (int band = 0; band < numFilterBands; ++band, upper *= 2.0)
        if (fs < upper)
            return band;
    return numFilterBands; // 192 kHz and above, or not a number
}

int FixedFirBank::factorFor (double fs) noexcept
{
    const int band = bandFor (fs);
    return band < numFilterBands ? 256 >> band : 1;
}

const std::vector<double>& FixedFirBank::tapsFor (int factor)
{
    for (const auto& t : tables())
        if (t.factor == factor)
            return t.taps;
    static const std::vector<double> none;
    return none;
}

// Needed between streams even when the rate changes: rates in one band, such as 48000 and 88200
// Hz, share a history, and a band returned to later still holds its old samples.
void FixedFirBank::clear() noexcept
{
    for (auto& h : history)
        h.fill (0.0);
}

namespace
{
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_THREAD__)
    // A wider-vector copy for processors that have one, chosen at run time by a flag rather
    // than by the loader, so tests can hold either copy to the other; no fused multiply-add, so
    // both give bit-identical results.
    #define KORVANE_FIR_AVX2 1
#endif

// y[j] = sum over r of c[r] · x[j + r], each output summed in tap order. Sixteen outputs at a time
// stay in registers; the compiler vectorises across them.
__attribute__ ((always_inline)) inline void phaseKernelBody (const double* c, const double* x, double* y, int m) noexcept
{
    // Output j reads up to x[j + 23], so x must hold m + 23 values.
    constexpr int taps = FixedFirBank::inputTapsPerPhase;
    int j = 0;
    for (; j + 16 <= m; j += 16)
    {
        double acc[16] {};
        for (int r = 0; r < taps; ++r)
        {
            const double cr = c[r];
            for (int k = 0; k < 16; ++k)
                acc[k] += cr * x[j + k + r];
        }
        for (int k = 0; k < 16; ++k)
            y[j + k] = acc[k];
    }
    for (; j < m; ++j)
    {
        double acc = 0.0;
        for (int r = 0; r < taps; ++r)
            acc += c[r] * x[j + r];
        y[j] = acc;
    }
}

// Largest magnitude of the values and `peak`, ignoring not-a-number values. Four independent
// lanes, so the comparison vectorises without changing which value wins.
__attribute__ ((always_inline)) inline double peakMagnitudeBody (const double* values, int m, double peak) noexcept
{
    // Every lane starts from the peak so far, so the result never falls below it.
    double lanes[4] { peak, peak, peak, peak };
    int j = 0;
    for (; j + 4 <= m; j += 4)
        for (int k = 0; k < 4; ++k)
        {
            const double magnitude = std::abs (values[j + k]);
            lanes[k] = magnitude > lanes[k] ? magnitude : lanes[k];
        }
    for (; j < m; ++j)
    {
        const double magnitude = std::abs (values[j]);
        lanes[0] = magnitude > lanes[0] ? magnitude : lanes[0];
    }
    for (int k = 1; k < 4; ++k)
        lanes[0] = lanes[k] > lanes[0] ? lanes[k] : lanes[0];
    return lanes[0];
}

[[gnu::noinline]] void phaseKernelPlain (const double* c, const double* x, double* y, int m) noexcept
{
    phaseKernelBody (c, x, y, m);
}

[[gnu::noinline]] double peakMagnitudePlain (const double* values, int m, double peak) noexcept
{
    return peakMagnitudeBody (values, m, peak);
}

#if defined(KORVANE_FIR_AVX2)
[[gnu::noinline]] __attribute__ ((target ("avx2"))) void phaseKernelAvx2 (const double* c, const double* x, double* y,
    int m) noexcept
{
    phaseKernelBody (c, x, y, m);
}

[[gnu::noinline]] __attribute__ ((target ("avx2"))) double peakMagnitudeAvx2 (const double* values, int m, double peak) noexcept
{
    return peakMagnitudeBody (values, m, peak);
}

// The order matters, because firWide starts from the detected value. It is a plain variable read
// on every kernel call, so it must not be switched while another thread filters.
const bool firHasAvx2 = processorRunsAvx2();
bool firWide = firHasAvx2;
#endif

void phaseKernel (const double* c, const double* x, double* y, int m) noexcept
{
#if defined(KORVANE_FIR_AVX2)
    if (firWide)
    {
        phaseKernelAvx2 (c, x, y, m);
        return;
    }
#endif
    phaseKernelPlain (c, x, y, m);
}

double peakMagnitude (const double* values, int m, double peak) noexcept
{
#if defined(KORVANE_FIR_AVX2)
    if (firWide)
        return peakMagnitudeAvx2 (values, m, peak);
#endif
    return peakMagnitudePlain (values, m, peak);
}
} // namespace

bool FixedFirBank::useWideVectors (bool wanted) noexcept
{
#if defined(KORVANE_FIR_AVX2)
    firWide = wanted && firHasAvx2;
    return firWide;
#else
    (void) wanted;
    return false;
#endif
}

// Calls sink (channel, first frame, phase, values, count) for each piece of output. The values may
// lie in working buffers that the next phase overwrites, so the sink must use them before it
// returns.
template <typename Sink>
void FixedFirBank::run (const double* left, const double* right, int numFrames, double fs, Sink&& sink) noexcept
{
    const int band = bandFor (fs);
    // Without a filter the whole block goes out in one call per channel, undelayed and not cut
    // into chunks, and no history is touched.
    if (band >= numFilterBands)
    {
        sink (0, 0, 0, left, numFrames);
        sink (1, 0, 0, right, numFrames);
        return;
    }

    const auto& table = tables()[(size_t) band];
    const int factor = table.factor;
    auto& h = history[(size_t) band];

    std::memcpy (extendedLeft.data(), h.data(), sizeof (double) * historyFrames);
    std::memcpy (extendedRight.data(), h.data() + historyFrames, sizeof (double) * historyFrames);

    for (int done = 0; done < numFrames;)
    {
        const int m = std::min (chunkFrames, numFrames - done);
        std::memcpy (extendedLeft.data() + historyFrames, left + done, sizeof (double) * (size_t) m);
        std::memcpy (extendedRight.data() + historyFrames, right + done, sizeof (double) * (size_t) m);

        // Phase 0 is the input itself, 12 samples late: the centre tap is 1, the others 0.
        sink (0, done, 0, extendedLeft.data() + 11, m);
        sink (1, done, 0, extendedRight.data() + 11, m);

        for (int p = 1; p < factor; ++p)
        {
            const double* c = table.phases.data() + p * inputTapsPerPhase;
            phaseKernel (c, extendedLeft.data(), phaseLeft.data(), m);
            phaseKernel (c, extendedRight.data(), phaseRight.data(), m);
            sink (0, done, p, phaseLeft.data(), m);
            sink (1, done, p, phaseRight.data(), m);
        }

        // The last 23 samples become the next chunk's lead-in. For a chunk shorter than 23 the
        // ranges overlap, which memmove permits: with m = 10, positions 10 to 32 move to 0 to 22.
        std::memmove (extendedLeft.data(), extendedLeft.data() + m, sizeof (double) * historyFrames);
        std::memmove (extendedRight.data(), extendedRight.data() + m, sizeof (double) * historyFrames);
        done += m;
    }

    std::memcpy (h.data(), extendedLeft.data(), sizeof (double) * historyFrames);
    std::memcpy (h.data() + historyFrames, extendedRight.data(), sizeof (double) * historyFrames);
}

void FixedFirBank::interpolate (const DoubleArray& block, DoubleArray& oversampled, double fs)
{
    const int n = block.getSize (0);
    const int factor = factorFor (fs);
    // The output is resized before the input pointer is taken, so the two must be different
    // arrays. The input must hold both columns, 2·n values.
    oversampled.setSize (n * factor, 2);
    if (n <= 0)
        return;

    const double* in = block.data();
    double* out = oversampled.data();
    const int rows = n * factor;
    auto scatter = [out, rows, factor] (int channel, int firstFrame, int phase, const double* values, int m) noexcept
    {
        // Columns lie one after the other, with a frame's phases side by side. With n = 100 and
        // factor 4, channel 1, frame 10, phase 3 goes to 400 + 40 + 3 = 443.
        double* column = out + channel * rows + phase;
        for (int j = 0; j < m; ++j)
            column[(firstFrame + j) * factor] = values[j];
    };
    run (in, in + n, n, fs, scatter);
}

void FixedFirBank::interpolatePeaks (const double* left, const double* right, int numFrames, double fs,
    double& peakLeft, double& peakRight) noexcept
{
    // -1 stands for "nothing but not-a-number seen": a NaN never compares greater.
    double peaks[2] { -1.0, -1.0 };
    auto track = [&peaks] (int channel, int, int, const double* values, int m) noexcept
    {
        peaks[channel] = peakMagnitude (values, m, peaks[channel]);
    };
    // Without frames both peaks stay at -1, so both results become NaN.
    if (numFrames > 0)
        run (left, right, numFrames, fs, track);

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    peakLeft = peaks[0] < 0.0 ? nan : peaks[0];
    peakRight = peaks[1] < 0.0 ? nan : peaks[1];
}
