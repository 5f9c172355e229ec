/*
 * Finds the pixel size a picture declares by walking its raw header bytes, and lets the JUCE
 * decoder run only when that size is within the limits. The decode call goes through
 * readDeclaredSize, which tries the PNG, JPEG and GIF parsers in turn. Each parser writes its
 * outputs only on success, so a failed try leaves nothing behind for the next. The Reader
 * accessors check nothing themselves, so the parsers ask has() before they read.
 */
#include "platform/CoverImage.h"

namespace CoverImage
{
namespace
{
    struct Reader
    {
        const juce::uint8* bytes;
        size_t size;

        // Subtracting from size instead of adding to pos keeps the sum from wrapping. A pos beyond
        // the end gives false, which ends the walks after a skip that overshoots.
        bool has (size_t pos, size_t count) const { return pos <= size && count <= size - pos; }
        int be16 (size_t p) const { return (bytes[p] << 8) | bytes[p + 1]; }
        int le16 (size_t p) const { return bytes[p] | (bytes[p + 1] << 8); }
        // The top byte is widened first, so values from 0x80000000 up stay positive.
        juce::int64 be32 (size_t p) const { return ((juce::int64) bytes[p] << 24) | (bytes[p + 1] << 16) | (bytes[p + 2] << 8) | bytes[p + 3]; }
    };

    bool pngSize (const Reader& r, juce::int64& w, juce::int64& h)
    {
        static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        if (! r.has (0, 24) || std::memcmp (r.bytes, signature, 8) != 0 || std::memcmp (r.bytes + 12, "IHDR", 4) != 0)
            return false;
        w = r.be32 (16);
        h = r.be32 (20);
        return true;
    }

    bool isJpegFrameMarker (int m)
    {
        // C4, C8 and CC lie in the frame header range but mark Huffman tables, a reserved code and
        // arithmetic coding conditions, which hold no size.
        return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
    }

    bool jpegSize (const Reader& r, juce::int64& w, juce::int64& h)
    {
        if (! r.has (0, 2) || r.bytes[0] != 0xff || r.bytes[1] != 0xd8)
            return false;

        size_t pos = 2;
        for (;;)
        {
            // Fill bytes may precede a marker.
            while (r.has (pos, 1) && r.bytes[pos] == 0xff)
                ++pos;
            if (! r.has (pos, 1) || pos < 3 || r.bytes[pos - 1] != 0xff)
                return false;

            const int marker = r.bytes[pos++];
            if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
                continue; // no length
            if (marker == 0xd9 || marker == 0xda || ! r.has (pos, 2))
                return false; // the picture data starts before any frame header

            // The length counts its own two bytes, so anything below 2 is malformed.
            const int length = r.be16 (pos);
            if (length < 2)
                return false;
            if (isJpegFrameMarker (marker))
            {
                if (! r.has (pos, 7))
                    return false;
                // Length (2 bytes) and sample precision (1) come first, then height before width:
                // 00 11 08 02 58 03 20 gives h = 600, w = 800.
                h = r.be16 (pos + 3);
                w = r.be16 (pos + 5);
                return true;
            }
            pos += (size_t) length;
        }
    }

    bool gifSize (const Reader& r, juce::int64& w, juce::int64& h)
    {
        if (! r.has (0, 13) || (std::memcmp (r.bytes, "GIF87a", 6) != 0 && std::memcmp (r.bytes, "GIF89a", 6) != 0))
            return false;

        size_t pos = 13;
        // The low three bits n mean 2^(n+1) colours of three bytes: n = 7 skips 768 bytes, to
        // offset 781.
        if ((r.bytes[10] & 0x80) != 0)
            pos += 3 * ((size_t) 2 << (r.bytes[10] & 7));

        // The decoder allocates the first picture's own size: walk the blocks to it.
        while (r.has (pos, 1))
        {
            const auto block = r.bytes[pos++];
            if (block == ';')
                return false;
            if (block == '!')
            {
                ++pos; // label
                while (r.has (pos, 1) && r.bytes[pos] != 0)
                    pos += 1 + (size_t) r.bytes[pos];
                ++pos;
                continue;
            }
            if (block != ',')
                continue;
            if (! r.has (pos, 8))
                return false;
            w = r.le16 (pos + 4);
            h = r.le16 (pos + 6);
            return true;
        }
        return false;
    }
} // namespace

bool readDeclaredSize (const void* data, size_t numBytes, int& width, int& height)
{
    if (data == nullptr)
        return false;

    const Reader r { static_cast<const juce::uint8*> (data), numBytes };
    juce::int64 w = 0, h = 0;
    if (! pngSize (r, w, h) && ! jpegSize (r, w, h) && ! gifSize (r, w, h))
        return false;

    // A PNG can declare up to 4294967295, which a plain cast would turn negative; clamped, it
    // still fails the maxSide test.
    width = (int) juce::jmin<juce::int64> (w, std::numeric_limits<int>::max());
    height = (int) juce::jmin<juce::int64> (h, std::numeric_limits<int>::max());
    return true;
}

juce::Image decode (const void* data, size_t numBytes)
{
    int w = 0, h = 0;
    if (! readDeclaredSize (data, numBytes, w, h))
        return {};
    // Both limits apply: 8192 x 2048 is exactly maxPixels and passes, 8192 x 2049 does not.
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || (juce::int64) w * h > maxPixels)
        return {};
    return juce::ImageFileFormat::loadFrom (data, numBytes);
}
} // namespace CoverImage
