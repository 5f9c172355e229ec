#include "analysis/KWeightingFilter.h"

#include <cmath>

void KWeightingFilter::design (Coefficients& c, double fs) noexcept
{
    if (fs == 48000.0)
        return;

    const double b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[4], a2 = c[5];

    // Recover the analogue prototype (warped frequency, Q and the three gains) from the 48 kHz
    // stage, then warp the same prototype for the new rate.
    const double den = (a2 + 1.0) * (a1 - 2.0) - (a2 - 1.0) * a1;
    const double kSquared = ((-a1 - 2.0) * (a2 + 1.0) - (1.0 - a2) * a1) / den;
    const double kOverQ = ((1.0 - a2) * (a1 - 2.0) - (-a1 - 2.0) * (a2 - 1.0)) / den;
    const double norm = 1.0 + kOverQ + kSquared;
    const double k = std::sqrt (kSquared);

    const double vh = (b0 - b1 + b2) * norm / 4.0;
    const double vb = (b0 - b2) * (norm / 2.0) / kOverQ;
    const double vl = (b0 + b1 + b2) * (norm / 4.0) / kSquared;

    const double kw = std::tan (std::atan (k) * 48000.0 / fs);
    const double kwOverQ = kw * kOverQ / k;
    const double kwSquared = kw * kw;
    const double normW = 1.0 + kwOverQ + kwSquared;

    c[0] = (vh + vb * kwOverQ + vl * kwSquared) / normW;
    c[1] = 2.0 * (vl * kwSquared - vh) / normW;
    c[2] = (vh - vb * kwOverQ + vl * kwSquared) / normW;
    c[3] = 1.0;
    c[4] = 2.0 * (kwSquared - 1.0) / normW;
    c[5] = (1.0 - kwOverQ + kwSquared) / normW;
}

void KWeightingFilter::setUp() noexcept
{
    redesign();
    resetStates();
    scale = { 1.0, 1.0, 1.0 };
    status = Status::setUp;
}

void KWeightingFilter::redesign() noexcept
{
    shelf = shelfAt48k;
    highPass = highPassAt48k;
    design (shelf, designRateHz);
    design (highPass, designRateHz);
}

void KWeightingFilter::resetStates() noexcept
{
    state.fill (0.0);
}

void KWeightingFilter::process (const double* input, int numFrames, double* output, int* outSize) noexcept
{
    const int n = numFrames > 0 ? numFrames : 0;
    if (outSize != nullptr)
    {
        outSize[0] = n;
        outSize[1] = 2;
    }
    processChannels (input, input + n, output, output + n, n);
}

void KWeightingFilter::processChannels (const double* inLeft, const double* inRight, double* outLeft,
    double* outRight, int numFrames) noexcept
{
    if (status != Status::setUp)
        setUp();

    if (numFrames <= 0)
        return;

    const double sb0 = shelf[0], sb1 = shelf[1], sb2 = shelf[2], sa1 = shelf[4], sa2 = shelf[5];
    const double hb0 = highPass[0], hb1 = highPass[1], hb2 = highPass[2], ha1 = highPass[4], ha2 = highPass[5];
    const double g1 = scale[0], g2 = scale[1], g3 = scale[2];

    double ls1 = state[0], ls2 = state[1], lt1 = state[2], lt2 = state[3];
    double rs1 = state[4], rs2 = state[5], rt1 = state[6], rt2 = state[7];

    // The channels are independent, so running both in one loop gives exactly the results of
    // filtering one after the other while hiding each recursion's latency behind the other's.
    for (int i = 0; i < numFrames; ++i)
    {
        const double ul = g1 * inLeft[i];
        const double ur = g1 * inRight[i];

        const double yl1 = sb0 * ul + ls1;
        const double yr1 = sb0 * ur + rs1;
        ls1 = sb1 * ul + ls2 - sa1 * yl1;
        rs1 = sb1 * ur + rs2 - sa1 * yr1;
        ls2 = sb2 * ul - sa2 * yl1;
        rs2 = sb2 * ur - sa2 * yr1;

        const double vl = g2 * yl1;
        const double vr = g2 * yr1;
        const double yl2 = hb0 * vl + lt1;
        const double yr2 = hb0 * vr + rt1;
        lt1 = hb1 * vl + lt2 - ha1 * yl2;
        rt1 = hb1 * vr + rt2 - ha1 * yr2;
        lt2 = hb2 * vl - ha2 * yl2;
        rt2 = hb2 * vr - ha2 * yr2;

        outLeft[i] = g3 * yl2;
        outRight[i] = g3 * yr2;
    }

    state = { ls1, ls2, lt1, lt2, rs1, rs2, rt1, rt2 };
}
