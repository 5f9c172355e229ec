/*
 * Finds two weighted hue groups in a picture through a circular histogram, then shifts the
 * picture's pixels from those groups towards two target colours. The analysis result feeds the
 * remap, which uses the clusters' hue and saturation as its starting points. Hue is a circle of
 * length 1 throughout, so differences go through wrapHalf and results through wrapUnit. Neither
 * function keeps state between calls.
 */
#include "ui/theme/backgrounds/HueClusters.h"

#include <array>
#include <cmath>

namespace
{
constexpr int numBins = 36;
constexpr float minimumWeight = 0.04f;

float wrapUnit (float h) noexcept
{
    h -= std::floor (h);
    // A tiny negative hue can round to exactly 1 after the subtraction; it is folded to 0 to keep
    // the range half open.
    return h >= 1.0f ? 0.0f : h;
}

// Signed shortest way round the hue circle, within -0.5..0.5: 0.9 becomes -0.1.
float wrapHalf (float d) noexcept
{
    d -= std::round (d);
    return d;
}

float hueDistance (float a, float b) noexcept
{
    return std::abs (wrapHalf (a - b));
}

// Holds sums already multiplied by the sample weight; dividing by weight gives the means.
struct Bin
{
    float weight = 0, hue = 0, saturation = 0, brightness = 0;
    int count = 0;
};

template <typename Visit>
void forEachSample (const juce::Image& picture, Visit&& visit)
{
    const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; y += 4)
        for (int x = 0; x < data.width; x += 4)
        {
            const auto c = data.getPixelColour (x, y);
            float h, s, v;
            c.getHSB (h, s, v);
            // Greyish or dark samples carry little reliable hue, so they are left out: s 0.1 and v
            // 0.3 give 0.03, below the minimum.
            if (const auto w = s * v; w >= minimumWeight)
                visit (h, s, v, w);
        }
}

HueCluster clusterOf (float hue, float saturation, float brightness, float weight)
{
    HueCluster c;
    c.hue = wrapUnit (hue);
    c.saturation = juce::jlimit (0.0f, 1.0f, saturation);
    c.brightness = juce::jlimit (0.0f, 1.0f, brightness);
    c.weight = weight;
    c.colour = juce::Colour::fromHSV (c.hue, c.saturation, c.brightness, 1.0f);
    return c;
}

// Merges a bin with its two neighbours, wrapping at the ends, so bin 0 is joined by 35 and 1.
// Around bin 0 a mean hue of 0.98 counts as -0.02, and clusterOf wraps the final mean back into
// range.
HueCluster clusterAround (const std::array<Bin, numBins>& bins, int centre)
{
    const auto centreHue = ((float) centre + 0.5f) / (float) numBins;
    float weight = 0, hueSum = 0, saturation = 0, brightness = 0;
    for (int offset = -1; offset <= 1; ++offset)
    {
        const auto& bin = bins[(size_t) ((centre + offset + numBins) % numBins)];
        if (bin.weight <= 0.0f)
            continue;
        // Each bin's mean hue, unwrapped next to the centre so that red stays together.
        const auto meanHue = bin.hue / bin.weight;
        hueSum += (centreHue + wrapHalf (meanHue - centreHue)) * bin.weight;
        saturation += bin.saturation;
        brightness += bin.brightness;
        weight += bin.weight;
    }
    if (weight <= 0.0f)
        return {};
    return clusterOf (hueSum / weight, saturation / weight, brightness / weight, weight);
}
} // namespace

HueClusters analyseHueClusters (const juce::Image& picture)
{
    HueClusters result;
    if (! picture.isValid())
        return result;

    std::array<Bin, numBins> bins {};
    forEachSample (picture, [&] (float h, float s, float v, float w)
        {
            // Hue 0.5 lands in bin 18; the clamp keeps a hue of exactly 1 in bin 35.
            auto& bin = bins[(size_t) juce::jlimit (0, numBins - 1, (int) std::floor (numBins * h))];
            bin.weight += w;
            bin.hue += h * w;
            bin.saturation += s * w;
            bin.brightness += v * w;
            ++bin.count; });

    // Strongest bin, the lower index winning a tie; -1 means that no sample had enough colour.
    int d = -1;
    for (int b = 0; b < numBins; ++b)
        if (bins[(size_t) b].weight > 0.0f && (d < 0 || bins[(size_t) b].weight > bins[(size_t) d].weight))
            d = b;
    if (d < 0)
        return result;

    int e = -1;
    for (int b = 0; b < numBins; ++b)
    {
        const auto distance = std::abs (b - d);
        // Distance is taken round the circle, so bins 1 and 35 are 2 apart and too close. At 3 or
        // more the two three-bin neighbourhoods share no bin.
        if (juce::jmin (distance, numBins - distance) < 3 || bins[(size_t) b].weight <= 0.0f)
            continue;
        if (e < 0 || bins[(size_t) b].weight > bins[(size_t) e].weight)
            e = b;
    }

    if (e >= 0)
    {
        auto first = clusterAround (bins, d);
        auto second = clusterAround (bins, e);
        if (second.brightness < first.brightness)
            std::swap (first, second);
        result.dark = first;
        result.bright = second;
        return result;
    }

    // One hue only: split it into its dark and bright samples.
    const auto centreHue = ((float) d + 0.5f) / (float) numBins;
    struct Sum
    {
        float w = 0, h = 0, s = 0, v = 0;
    } dark, bright;
    // A second pass is needed because the bins hold only sums and cannot be divided by brightness.
    // If one side gets no samples its weight stays zero, and canRecolour then refuses the result.
    forEachSample (picture, [&] (float h, float s, float v, float w)
        {
            if (hueDistance (h, centreHue) > 0.1f)
                return;
            auto& sum = v < 0.35f ? dark : bright;
            sum.w += w;
            sum.h += h * w;
            sum.s += s * w;
            sum.v += v * w; });
    if (dark.w > 0.0f)
        result.dark = clusterOf (dark.h / dark.w, dark.s / dark.w, dark.v / dark.w, dark.w);
    if (bright.w > 0.0f)
        result.bright = clusterOf (bright.h / bright.w, bright.s / bright.w, bright.v / bright.w, bright.w);
    return result;
}

juce::Image remapHueClusters (const juce::Image& picture, const HueClusters& analysis, juce::Colour darkTarget, juce::Colour brightTarget,
    float brightnessFactor, float hueFactor, const std::atomic<bool>* cancel)
{
    if (! picture.isValid() || ! analysis.canRecolour())
        return picture;

    const auto& c1 = analysis.dark;
    const auto& c2 = analysis.bright;
    // Takes the short way round: from 0.9 to 0.1 is +0.2, or +0.1 with a hueFactor of 0.5.
    const auto shift1 = wrapHalf (darkTarget.getHue() - c1.hue) * hueFactor;
    const auto shift2 = wrapHalf (brightTarget.getHue() - c2.hue) * hueFactor;
    const auto k1 = darkTarget.getSaturation() / juce::jmax (c1.saturation, 0.01f);
    const auto k2 = brightTarget.getSaturation() / juce::jmax (c2.saturation, 0.01f);

    // The copy keeps the caller's pixels untouched, as juce::Image objects share their data.
    auto result = picture.createCopy();
    juce::Image::BitmapData data (result, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        // Checked once per row; the half-finished copy is dropped.
        if (cancel != nullptr && cancel->load (std::memory_order_relaxed))
            return {};

        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (c.getAlpha() == 0)
                continue;

            float h, s, v;
            c.getHSB (h, s, v);
            const auto lift = [&]
            {
                if (brightnessFactor != 1.0f)
                    data.setPixelColour (x, y, juce::Colour::fromHSV (h, s, juce::jmin (v * brightnessFactor, 1.0f), 1.0f).withAlpha (c.getAlpha()));
            };

            // Near-grey and near-black pixels have no meaningful hue, so only their brightness
            // changes.
            if (s < 0.02f || v < 0.005f)
            {
                lift();
                continue;
            }

            const auto d1 = hueDistance (h, c1.hue), d2 = hueDistance (h, c2.hue);
            // Gaussian falloff with a standard deviation of 0.08: that far from a cluster the
            // weight is about 0.61.
            const auto w1 = std::exp (-78.125f * d1 * d1), w2 = std::exp (-78.125f * d2 * d2);
            const auto n = w1 + w2;
            // Reached only when the hue is about 0.42 or more from both clusters; dividing by so
            // small a sum is avoided.
            if (n <= 0.000001f)
            {
                lift();
                continue;
            }

            // The shares add up to 1, so a hue midway between the clusters gets half of both
            // shifts, while one nearer to a cluster follows mostly that one, even at some
            // distance.
            const auto a1 = w1 / n, a2 = w2 / n;
            const auto hue = wrapUnit (h + a1 * shift1 + a2 * shift2);
            const auto saturation = juce::jlimit (0.0f, 1.0f, (a1 * k1 + a2 * k2) * s);
            const auto brightness = juce::jlimit (0.0f, 1.0f, v * brightnessFactor);
            data.setPixelColour (x, y, juce::Colour::fromHSV (hue, saturation, brightness, 1.0f).withAlpha (c.getAlpha()));
        }
    }
    return result;
}
