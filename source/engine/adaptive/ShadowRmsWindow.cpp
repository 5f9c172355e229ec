#include "engine/adaptive/ShadowRmsWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float loudest = 16.0f;
} // namespace

void ShadowRmsWindow::prepare (double sampleRate)
{
    const auto l = std::isfinite (sampleRate) ? std::lround (std::clamp (sampleRate, 0.0, 1.0e7) * 0.3) : 0L;
    length = std::max (1, (int) l);
    if (samples.size() < (size_t) length * 4)
        samples.resize ((size_t) length * 4);
    clear();
}

void ShadowRmsWindow::clear() noexcept
{
    // The samples go with the sums: a sum cleared over old samples would go negative as they leave.
    std::fill (samples.begin(), samples.end(), 0.0f);
    sums.fill (0.0);
    index = 0;
    filled = false;
}

void ShadowRmsWindow::push (float a, float b, float c, float d) noexcept
{
    const float in[4][1] = { { a }, { b }, { c }, { d } };
    pushBlock (in[0], in[1], in[2], in[3], 1);
}

void ShadowRmsWindow::pushBlock (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight,
    int frames) noexcept
{
    if (length <= 0 || samples.size() < (size_t) length * 4 || frames <= 0)
        return;

    constexpr auto largest = std::numeric_limits<float>::max();
    constexpr int chunk = 64;
    const float* const inputs[4] = { inLeft, inRight, outLeft, outRight };

    // Per channel and frame: sum += (x² − old²), squares in double, in frame order. The
    // differences of a run of frames are formed a channel at a time (independent of each
    // other, so they vectorise), then added to the sums frame by frame.
    for (int done = 0; done < frames;)
    {
        const auto run = std::min ({ frames - done, length - index, chunk });
        double differences[4][chunk];
        for (size_t k = 0; k < 4; ++k)
        {
            const auto* x = inputs[k] + done;
            auto* ring = samples.data() + k * (size_t) length + (size_t) index;
            auto* d = differences[k];
            for (int j = 0; j < run; ++j)
            {
                const auto finite = std::abs (x[j]) <= largest ? x[j] : 0.0f; // NaN and infinity as 0
                // Held within +24 dBFS: the sums are running ones, and the squares of a huge
                // burst would swamp the rounding of everything added beside them, biasing
                // every reading long after the burst has left.
                const auto v = finite < -loudest ? -loudest : (loudest < finite ? loudest : finite);
                const auto old = ring[j];
                ring[j] = v;
                d[j] = (double) v * v - (double) old * old;
            }
        }
        for (size_t k = 0; k < 4; ++k)
        {
            auto s = sums[k];
            for (int j = 0; j < run; ++j)
                s += differences[k][j];
            sums[k] = s;
        }
        done += run;
        index += run;
        if (index == length)
            index = 0;
    }
    filled = true;
}

float ShadowRmsWindow::levelDb (int channel) const noexcept
{
    if (length <= 0 || channel < 0 || channel > 3)
        return -100.0f;
    const auto m = std::max (0.0, sums[(size_t) channel] / (double) length);
    const auto r = std::sqrt (m);
    return r > 1.0e-6 ? (float) (20.0 * std::log10 (r)) : -100.0f;
}
