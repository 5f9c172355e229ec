#include "engine/adaptive/ShadowRmsWindow.h"

#include <algorithm>
#include <cmath>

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
    if (length <= 0 || samples.size() < (size_t) length * 4)
        return;

    const float v[4] = { a, b, c, d };
    for (size_t k = 0; k < 4; ++k)
    {
        auto& slot = samples[k * (size_t) length + (size_t) index];
        const auto x = std::isfinite (v[k]) ? v[k] : 0.0f;
        sums[k] += (double) x * x - (double) slot * slot;
        slot = x;
    }
    filled = true;
    if (++index == length)
        index = 0;
}

float ShadowRmsWindow::levelDb (int channel) const noexcept
{
    if (length <= 0 || channel < 0 || channel > 3)
        return -100.0f;
    const auto m = std::max (0.0, sums[(size_t) channel] / (double) length);
    const auto r = std::sqrt (m);
    return r > 1.0e-6 ? (float) (20.0 * std::log10 (r)) : -100.0f;
}
