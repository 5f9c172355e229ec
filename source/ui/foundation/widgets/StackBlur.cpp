/*
 * Blurs an image with triangular weights, highest at the centre pixel. Two tables, built once,
 * turn the division by the weight total into a multiply and a shift. applyStackBlur runs blurLine
 * along the rows and then down the columns of that result. blurLine slides a ring of 2r + 1 pixels
 * along the line with three running sums per channel, so the cost per pixel does not grow with the
 * radius.
 */
#include "ui/foundation/widgets/StackBlur.h"

#include <array>
#include <vector>

namespace
{
constexpr int maxRadius = 254;

struct BlurTables
{
    std::array<juce::uint32, maxRadius + 1> multiplier {};
    std::array<int, maxRadius + 1> shift {};

    BlurTables()
    {
        // The algorithm's standard tables: for each radius the largest shift whose multiplier,
        // 2^shift / (r + 1)^2 rounded up, stays within 512.
        for (int r = 0; r <= maxRadius; ++r)
        {
            const auto divisor = (juce::uint64) (r + 1) * (juce::uint64) (r + 1);
            auto ceilingOf = [divisor] (int s)
            { return ((juce::uint64) 1 << s) / divisor + ((((juce::uint64) 1 << s) % divisor) != 0 ? 1 : 0); };

            int s = 0;

            // Radius 2 has divisor 9: 4096 / 9 rounds up to 456 and 8192 / 9 to 911, so the shift
            // is 12 and the multiplier 456. A flat line of 255 then gives 2295 * 456 >> 12 = 255,
            // where 455 would give 254.
            while (ceilingOf (s + 1) <= 512)
                ++s;

            shift[(size_t) r] = s;
            multiplier[(size_t) r] = (juce::uint32) ceilingOf (s);
        }
    }
};

const BlurTables& tables()
{
    static const BlurTables t;
    return t;
}

/** Blurs one line of count pixels, step bytes apart, in place. */
void blurLine (juce::uint8* first, int count, int step, int radius, juce::uint32 mul, int shg, std::vector<juce::uint8>& stack,
    std::vector<juce::uint8>& line)
{
    const auto div = 2 * radius + 1;
    const auto last = count - 1;

    line.resize ((size_t) count * 4);

    for (int i = 0; i < count; ++i)
        std::memcpy (line.data() + (size_t) i * 4, first + (size_t) i * (size_t) step, 4);

    auto pixel = [&line] (int i)
    { return line.data() + (size_t) i * 4; };

    juce::uint64 sum[4] {}, sumIn[4] {}, sumOut[4] {};

    // The left half and the centre start as copies of the first pixel; for radius 2 their weights
    // are 1, 2 and 3, and the loop below adds 2 and 1.
    for (int i = 0; i <= radius; ++i)
    {
        std::memcpy (stack.data() + (size_t) i * 4, pixel (0), 4);

        for (int c = 0; c < 4; ++c)
        {
            sum[c] += (juce::uint64) pixel (0)[c] * (juce::uint64) (i + 1);
            sumOut[c] += pixel (0)[c];
        }
    }

    for (int i = 1; i <= radius; ++i)
    {
        const auto* p = pixel (juce::jmin (i, last));
        std::memcpy (stack.data() + (size_t) (i + radius) * 4, p, 4);

        for (int c = 0; c < 4; ++c)
        {
            sum[c] += (juce::uint64) p[c] * (juce::uint64) (radius + 1 - i);
            sumIn[c] += p[c];
        }
    }

    auto stackPointer = radius;

    for (int x = 0; x < count; ++x)
    {
        auto* out = first + (size_t) x * (size_t) step;

        for (int c = 0; c < 4; ++c)
            out[c] = (juce::uint8) ((sum[c] * mul) >> shg);

        // The slot radius places behind the centre, round the ring, holds the oldest pixel, which
        // the incoming one replaces.
        auto stackStart = stackPointer + div - radius;

        if (stackStart >= div)
            stackStart -= div;

        auto* slot = stack.data() + (size_t) stackStart * 4;
        const auto* incoming = pixel (juce::jmin (x + radius + 1, last));

        for (int c = 0; c < 4; ++c)
        {
            // Subtracting sumOut before it changes lowers the weight of the centre and the pixels
            // left of it by one; adding sumIn once it holds the incoming pixel raises the right
            // half by one.
            sum[c] -= sumOut[c];
            sumOut[c] -= slot[c];
            slot[c] = incoming[c];
            sumIn[c] += incoming[c];
            sum[c] += sumIn[c];
        }

        if (++stackPointer >= div)
            stackPointer = 0;

        // The new centre loses weight from the next step on, so it passes from sumIn to sumOut.
        const auto* next = stack.data() + (size_t) stackPointer * 4;

        for (int c = 0; c < 4; ++c)
        {
            sumOut[c] += next[c];
            sumIn[c] -= next[c];
        }
    }
}
} // namespace

juce::uint32 stackBlurMultiplier (int radius) noexcept
{
    return tables().multiplier[(size_t) juce::jlimit (0, maxRadius, radius)];
}

int stackBlurShift (int radius) noexcept
{
    return tables().shift[(size_t) juce::jlimit (0, maxRadius, radius)];
}

void applyStackBlur (juce::Image& image, int radius)
{
    radius = juce::jlimit (0, maxRadius, radius);

    if (radius < 1 || ! image.isValid())
        return;

    // Pixels already in ARGB are kept, so other handles to the same image see the blur; another
    // format puts a new image into the caller's reference.
    image = image.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto mul = stackBlurMultiplier (radius);
    const auto shg = stackBlurShift (radius);

    std::vector<juce::uint8> stack ((size_t) (2 * radius + 1) * 4), line;

    for (int y = 0; y < data.height; ++y)
        blurLine (data.getLinePointer (y), data.width, data.pixelStride, radius, mul, shg, stack, line);

    for (int x = 0; x < data.width; ++x)
        blurLine (data.getPixelPointer (x, 0), data.height, data.lineStride, radius, mul, shg, stack, line);
}
