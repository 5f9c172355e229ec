/*
 * Checks that a cover's declared size is read from its header and that the size decides whether
 * the picture is decoded at all. Small PNG, JPEG and GIF files are joined from hand-made pieces,
 * so a header can declare any size without the pixels existing. readDeclaredSize() is tried on
 * whole, cut and misordered files, then decode() on oversized, empty and ordinary pictures. Real
 * encoded pictures back up the crafted ones where the pixels have to be complete.
 */
#include "platform/CoverImage.h"
#include "platform/CraftedImages.h"

#include <gtest/gtest.h>

using namespace CraftedImages;

namespace
{
juce::MemoryBlock join (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;
    for (auto& p : parts)
        all.append (p.getData(), p.getSize());
    return all;
}

// Starts from a cleared image and colours its last pixel, so the encoder gets a real picture of
// exactly w × h with content in its far corner.
juce::MemoryBlock encoded (juce::ImageFileFormat& format, int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    image.setPixelAt (w - 1, h - 1, juce::Colours::red);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

// JPEG pieces: start, a JFIF segment, a frame header of a given size, the start of the scan.
const auto jpegStart = bytes ({ 0xff, 0xd8 });
// The length 0x0010 counts its own two bytes and the 14 after them, but not the marker; a reader
// that skips by it lands on the next segment.
const auto jfif = bytes ({ 0xff, 0xe0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0 });
// The marker picks the kind of frame: 0xc0 for baseline, 0xc2 for progressive. Both sizes are
// big-endian with the height first, so 1200 × 800 is written 0x03 0x20, 0x04 0xb0. They have 16
// bits each, which limits w and h to 65535.
juce::MemoryBlock jpegFrame (int marker, int w, int h)
{
    return bytes ({ 0xff, marker, 0x00, 0x11, 8, h >> 8, h & 0xff, w >> 8, w & 0xff, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1 });
}
const auto jpegScan = bytes ({ 0xff, 0xda, 0x00, 0x0c, 3, 1, 0, 2, 0x11, 3, 0x11, 0, 0x3f, 0 });

// GIF pieces: header with a logical screen (and a two-colour table), a comment, a picture.
juce::MemoryBlock gifStart (int screenW, int screenH)
{
    // GIF stores its sizes low byte first, the reverse of JPEG. The flag 0x80 announces the colour
    // table, whose two entries are the six bytes at the end.
    return bytes ({ 'G', 'I', 'F', '8', '9', 'a', screenW & 0xff, screenW >> 8, screenH & 0xff, screenH >> 8, 0x80, 0, 0,
        0xff, 0xff, 0xff, 0, 0, 0 });
}
// The 3 is the length of the data block and the closing 0 ends the comment; a reader has to step
// over both to reach the picture.
const auto gifComment = bytes ({ '!', 0xfe, 3, 'a', 'b', 'c', 0 });
juce::MemoryBlock gifPicture (int w, int h)
{
    return bytes ({ ',', 0, 0, 0, 0, w & 0xff, w >> 8, h & 0xff, h >> 8, 0, 2, 2, 0x44, 0x01, 0, ';' });
}
} // namespace

TEST (CoverImage, ReadsTheSizeEachHeaderDeclares)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        bool found;
        int w, h;
    };
    // The successes show that sizes beyond int are capped rather than wrapped negative, and that
    // segments and comments before the size are skipped. In the failures the size comes too late,
    // is cut off, or sits behind a length that points past the data: the 0xffff segment has two
    // bytes after its length, the GIF comment promises 200 and has none.
    const Case cases[] = {
        { "png", pngDeclaring (640, 480), true, 640, 480 },
        { "png beyond any int", pngDeclaring (0xffffffffu, 3), true, std::numeric_limits<int>::max(), 3 },
        { "jpeg after a segment", join ({ jpegStart, jfif, jpegFrame (0xc0, 1200, 800), jpegScan }), true, 1200, 800 },
        { "progressive jpeg", join ({ jpegStart, jpegFrame (0xc2, 65500, 40000), jpegScan }), true, 65500, 40000 },
        { "jpeg whose scan comes first", join ({ jpegStart, jfif, jpegScan, jpegFrame (0xc0, 10, 10) }), false, 0, 0 },
        { "jpeg cut in its frame header", join ({ jpegStart, jfif, bytes ({ 0xff, 0xc0, 0x00, 0x11, 8, 1 }) }), false, 0, 0 },
        { "jpeg segment running past the end", join ({ jpegStart, bytes ({ 0xff, 0xe1, 0xff, 0xff, 1, 2 }) }), false, 0, 0 },
        { "gif: its first picture, not its screen", join ({ gifStart (1, 1), gifComment, gifPicture (65535, 2) }), true, 65535, 2 },
        { "gif cut before its picture", join ({ gifStart (300, 300), bytes ({ '!', 0xfe, 200 }) }), false, 0, 0 },
        { "png signature only", bytes ({ 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a }), false, 0, 0 },
        { "text", juce::MemoryBlock ("not a picture at all", 20), false, 0, 0 },
        { "nothing", {}, false, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int w = 0, h = 0;
        EXPECT_EQ (CoverImage::readDeclaredSize (c.data.getData(), c.data.getSize(), w, h), c.found);
        // After a failure the contents of w and h are left open, so they are compared on success
        // alone.
        if (c.found)
        {
            EXPECT_EQ (w, c.w);
            EXPECT_EQ (h, c.h);
        }
    }
}

// A cover of a few bytes declaring a picture of millions of pixels a side made the decoder ask
// for terabytes and write through the failed allocation: the program went down.
TEST (CoverImage, APictureDeclaredTooLargeIsNotDecoded)
{
    // 4097 × 4096 is 16,781,312 pixels, one column more than a 4096 square. The GIF has a 1 × 1
    // screen, so its refusal has to come from the size of the picture inside.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "png a million a side", pngDeclaring (1000000, 1000000) },
        { "png wider than allowed", pngDeclaring (CoverImage::maxSide + 1, 1) },
        { "png of too many pixels", pngDeclaring (4097, 4096) },
        { "jpeg", join ({ jpegStart, jpegFrame (0xc0, 65500, 65500), jpegScan }) },
        { "gif", join ({ gifStart (1, 1), gifPicture (65535, 65535) }) },
        { "png of no pixels", pngDeclaring (0, 10) },
    };
    for (auto& [name, data] : cases)
        EXPECT_FALSE (CoverImage::decode (data.getData(), data.getSize()).isValid()) << name;

    // A real picture one pixel wider than allowed is refused too; at the limit it is decoded.
    juce::PNGImageFormat png;
    // The crafted files hold hardly any pixel data and might fail for that reason; this one is
    // complete, which leaves its width as the reason for the refusal.
    const auto wide = encoded (png, CoverImage::maxSide + 1, 1);
    EXPECT_FALSE (CoverImage::decode (wide.getData(), wide.getSize()).isValid());
    const auto limit = encoded (png, CoverImage::maxSide, 1);
    EXPECT_EQ (CoverImage::decode (limit.getData(), limit.getSize()).getWidth(), CoverImage::maxSide);
}

TEST (CoverImage, OrdinaryCoversAreDecoded)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "png", encoded (png, 40, 30) },
        { "jpeg", encoded (jpeg, 40, 30) },
    };
    for (auto& [name, data] : cases)
    {
        const auto image = CoverImage::decode (data.getData(), data.getSize());
        EXPECT_EQ (image.getWidth(), 40) << name;
        EXPECT_EQ (image.getHeight(), 30) << name;
    }

    // JUCE reads GIF but does not write it, so this one is put together by hand.
    const auto gif = join ({ gifStart (1, 1), gifPicture (1, 1) });
    const auto image = CoverImage::decode (gif.getData(), gif.getSize());
    EXPECT_EQ (image.getWidth(), 1);
    EXPECT_EQ (image.getHeight(), 1);
}
