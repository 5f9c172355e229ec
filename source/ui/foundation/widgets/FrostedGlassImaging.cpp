/*
 * Works straight on pixel memory through BitmapData: three functions edit an image in place, one
 * builds a stretched copy. Each call stands alone and no state is kept between calls, so the order
 * of effects is the caller's choice. The in-place functions read pixels as juce::PixelARGB, so the
 * image they edit must already be in ARGB format; the stretch source and the tile are converted
 * here. Because colours are premultiplied, one factor can fade alpha and colour together.
 */
#include "ui/foundation/widgets/FrostedGlassImaging.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace FrostedGlassImaging
{
// A factor of 1 changes nothing; 0 or less turns each pixel grey at the level of its largest
// channel.
void scaleSaturation (juce::Image& image, float factor)
{
    // Scaling the saturation at fixed hue and brightness moves every channel towards the
    // largest one by the same share; premultiplied channels scale alike.
    const auto keep = juce::jmax (0, juce::roundToInt (factor * 256.0f));
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < data.height; ++y)
    {
        auto* p = data.getLinePointer (y);

        for (int x = 0; x < data.width; ++x, p += data.pixelStride)
        {
            auto& pixel = *reinterpret_cast<juce::PixelARGB*> (p);
            const int r = pixel.getRed(), g = pixel.getGreen(), b = pixel.getBlue();
            // With factor 1.5, keep is 384: a pixel of 200, 100, 50 has v = 200 and becomes 200,
            // 50 and -25, the last limited to 0. No channel can rise above v, so none passes alpha
            // and the premultiplied pixel stays valid.
            const auto v = juce::jmax (r, g, b);
            auto towards = [v, keep] (int c)
            { return (juce::uint8) juce::jlimit (0, 255, v - (((v - c) * keep + 128) >> 8)); };
            pixel.setARGB (pixel.getAlpha(), towards (r), towards (g), towards (b));
        }
    }
}

// The source needs at least one pixel in each direction, since the taps are limited to the range 0
// to size - 1.
juce::Image upscaleBilinear (const juce::Image& source, int width, int height)
{
    const auto src = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    // Created without clearing, because the last loop writes every pixel.
    juce::Image result (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    struct Tap
    {
        int first, second, weight; // weight of the second, 0..256
    };

    // For each target pixel, finds the two source pixels around its centre and the share of the
    // second. From 2 to 4 pixels the positions are -0.25, 0.25, 0.75 and 1.25; the outer two are
    // limited to 0 and 1, giving weights 0, 64, 192 and 0. At the far edge both taps name the last
    // pixel, so nothing is read past it.
    auto taps = [] (int from, int to)
    {
        std::vector<Tap> t ((size_t) to);
        const auto ratio = (double) from / (double) to;

        for (int i = 0; i < to; ++i)
        {
            const auto position = juce::jlimit (0.0, (double) (from - 1), ((double) i + 0.5) * ratio - 0.5);
            const auto first = (int) position;
            t[(size_t) i] = { first, juce::jmin (first + 1, from - 1), (int) ((position - first) * 256.0 + 0.5) };
        }

        return t;
    };

    const auto columns = taps (in.width, width);
    const auto rows = taps (in.height, height);

    // Rows first into a wide buffer of 16-bit sums, then columns: two passes of two taps each,
    // the second over contiguous values.
    const auto stride = (size_t) width * 4;
    std::vector<juce::uint16> wide (stride * (size_t) in.height);

    for (int y = 0; y < in.height; ++y)
    {
        const auto* line = in.getLinePointer (y);
        auto* target = wide.data() + (size_t) y * stride;

        for (int x = 0; x < width; ++x, target += 4)
        {
            const auto& t = columns[(size_t) x];
            const auto* a = line + t.first * in.pixelStride;
            const auto* b = line + t.second * in.pixelStride;

            // The two weights add up to 256, so a sum is at most 255 * 256 = 65280 and fits 16
            // bits without rounding. The four bytes are treated alike, whatever their channel
            // order.
            for (int c = 0; c < 4; ++c)
                target[c] = (juce::uint16) (a[c] * (256 - t.weight) + b[c] * t.weight);
        }
    }

    std::vector<juce::uint8> line (stride);

    for (int y = 0; y < height; ++y)
    {
        const auto& t = rows[(size_t) y];
        const auto* a = wide.data() + (size_t) t.first * stride;
        const auto* b = wide.data() + (size_t) t.second * stride;
        const auto wa = (juce::uint32) (256 - t.weight), wb = (juce::uint32) t.weight;

        // Both passes together scale by 65536, removed here in a single rounding: the largest
        // value, 65280 * 256 + 32768, shifts down to 255.
        for (size_t i = 0; i < stride; ++i)
            line[i] = (juce::uint8) ((a[i] * wa + b[i] * wb + 32768u) >> 16);

        // A whole row can be copied only when the target's pixels lie 4 bytes apart with no
        // padding.
        if (out.pixelStride == 4)
            std::memcpy (out.getLinePointer (y), line.data(), stride);
        else
            for (int x = 0; x < width; ++x)
                std::memcpy (out.getPixelPointer (x, y), line.data() + (size_t) x * 4, 4);
    }

    return result;
}

void blendTiled (juce::Image& image, const juce::Image& tile, float opacity)
{
    // An opacity of 0.05 gives level 13; one that rounds to 0 leaves the image untouched.
    const auto level = juce::jlimit (0, 255, juce::roundToInt (opacity * 255.0f));

    if (level == 0 || ! tile.isValid())
        return;

    // The texture at the opacity, once: most of a faint texture's pixels then vanish.
    auto scaled = tile.convertedToFormat (juce::Image::ARGB).createCopy();
    {
        // Works on a separate copy, as the conversion may hand back the tile's own pixels. The
        // block ends this write access before the pixels are opened for reading.
        const juce::Image::BitmapData texture (scaled, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < texture.height; ++y)
            for (int x = 0; x < texture.width; ++x)
                reinterpret_cast<juce::PixelARGB*> (texture.getPixelPointer (x, y))->multiplyAlpha (level);
    }

    const juce::Image::BitmapData source (scaled, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < data.height; ++y)
    {
        auto* p = data.getLinePointer (y);
        const auto* row = source.getLinePointer (y % source.height);

        // The tile column is counted and reset rather than computed by a division per pixel: a
        // tile 3 wide gives 0, 1, 2, 0, 1.
        for (int x = 0, tx = 0; x < data.width; ++x, p += data.pixelStride)
        {
            const auto& src = *reinterpret_cast<const juce::PixelARGB*> (row + tx * source.pixelStride);

            // A premultiplied pixel of all zeros would leave the target as it is, so the blend is
            // skipped.
            if (src.getNativeARGB() != 0)
                reinterpret_cast<juce::PixelARGB*> (p)->blend (src);

            if (++tx == source.width)
                tx = 0;
        }
    }
}

void clipToRoundedRectangle (juce::Image& image, float radius)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // Limited to half the shorter side, so opposite arcs meet at most and never overlap.
    const auto r = juce::jmin (radius, (float) data.width * 0.5f, (float) data.height * 0.5f);
    const auto extent = (int) std::ceil (r);

    if (extent <= 0)
        return;

    // Only the four corner squares hold pixels outside; each keeps the share of it that lies
    // inside the arc.
    for (int y = 0; y < data.height; ++y)
    {
        const auto fromTop = y < extent, fromBottom = y >= data.height - extent;

        if (! fromTop && ! fromBottom)
            continue;

        const auto cy = fromTop ? r : (float) data.height - r;
        const auto py = (float) y + 0.5f;

        for (int x = 0; x < data.width; ++x)
        {
            const auto fromLeft = x < extent, fromRight = x >= data.width - extent;

            if (! fromLeft && ! fromRight)
            {
                // Jumps over the straight middle. With width 100 and extent 8, x goes from 8 to 91
                // and the loop's increment lands on 92, the first column of the right corner.
                x = data.width - extent - 1;
                continue;
            }

            const auto cx = fromLeft ? r : (float) data.width - r;
            const auto px = (float) x + 0.5f;

            // The extent is rounded up, so a corner square can reach past the arc's centre; pixels
            // there lie on the straight side and stay whole.
            if ((fromTop && py >= cy) || (fromBottom && py <= cy) || (fromLeft && px >= cx) || (fromRight && px <= cx))
                continue;

            const auto distance = std::hypot (px - cx, py - cy);
            // Coverage falls from 1 to 0 over one pixel across the arc. With r = 8, pixel (2, 2)
            // is 7.78 from the centre and keeps 0.72, while pixel (0, 0) at 10.6 is cleared.
            const auto coverage = juce::jlimit (0.0f, 1.0f, r - distance + 0.5f);

            if (coverage < 1.0f)
                reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->multiplyAlpha (coverage);
        }
    }
}
} // namespace FrostedGlassImaging
