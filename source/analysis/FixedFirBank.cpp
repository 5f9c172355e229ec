#include "analysis/FixedFirBank.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;

double besselI0 (double x) noexcept
{
    const double half = x / 2.0;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 200; ++k)
    {
        term *= half / k;
        const double squared = term * term;
        sum += squared;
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

void FixedFirBank::clear() noexcept
{
    for (auto& h : history)
        h.fill (0.0);
}

template <typename Sink>
void FixedFirBank::run (const double* left, const double* right, int numFrames, double fs, Sink&& sink) noexcept
{
    const int band = bandFor (fs);
    if (band >= numFilterBands)
    {
        for (int j = 0; j < numFrames; ++j)
        {
            sink (0, j, 0, left[j]);
            sink (1, j, 0, right[j]);
        }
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
        for (int j = 0; j < m; ++j)
        {
            sink (0, done + j, 0, extendedLeft[(size_t) (j + 11)]);
            sink (1, done + j, 0, extendedRight[(size_t) (j + 11)]);
        }

        for (int p = 1; p < factor; ++p)
        {
            const double* c = table.phases.data() + p * inputTapsPerPhase;
            double* yl = phaseLeft.data();
            double* yr = phaseRight.data();
            const double* xl = extendedLeft.data();
            const double* xr = extendedRight.data();
            std::fill (yl, yl + m, 0.0);
            std::fill (yr, yr + m, 0.0);

            // Tap-outer order vectorises over the outputs and sums every output in tap order.
            for (int r = 0; r < inputTapsPerPhase; ++r)
            {
                const double cr = c[r];
                for (int j = 0; j < m; ++j)
                {
                    yl[j] += cr * xl[j + r];
                    yr[j] += cr * xr[j + r];
                }
            }

            for (int j = 0; j < m; ++j)
            {
                sink (0, done + j, p, yl[j]);
                sink (1, done + j, p, yr[j]);
            }
        }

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
    oversampled.setSize (n * factor, 2);
    if (n <= 0)
        return;

    const double* in = block.data();
    double* out = oversampled.data();
    const int rows = n * factor;
    run (in, in + n, n, fs, [out, rows, factor] (int channel, int frame, int phase, double value) noexcept
        { out[channel * rows + frame * factor + phase] = value; });
}

void FixedFirBank::interpolatePeaks (const double* left, const double* right, int numFrames, double fs,
    double& peakLeft, double& peakRight) noexcept
{
    // -1 stands for "nothing but not-a-number seen": a NaN never compares greater.
    double peaks[2] { -1.0, -1.0 };
    if (numFrames > 0)
        run (left, right, numFrames, fs, [&peaks] (int channel, int, int, double value) noexcept
            {
            const double magnitude = std::abs (value);
            if (magnitude > peaks[channel])
                peaks[channel] = magnitude; });

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    peakLeft = peaks[0] < 0.0 ? nan : peaks[0];
    peakRight = peaks[1] < 0.0 ? nan : peaks[1];
}
