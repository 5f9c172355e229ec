/*
 * Holds the direct image draw to the framework's own output, pixel for pixel. The tests paint the
 * same generated picture into two equal targets under the same clip and transform, once through
 * juce::Graphics and once through DirectImageDraw, then compare the raw pixels. A direct draw
 * reports whether it took the job; where it declines, the target must be unchanged so that a
 * caller can still fall back. The last test skips the graphics context and checks the row blend on
 * plain pixel arrays.
 */
#include "ui/foundation/DirectImageDraw.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
/** A premultiplied picture with empty, opaque and translucent parts, edges at odd columns. */
juce::Image directDrawPicture (int width, int height, uint32_t seed)
{
    // The software image type keeps its pixels in ordinary memory, which the casts to PixelARGB
    // here and in the comparison rely on.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Random random ((juce::int64) seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Blocks 5 wide and 3 high cycle through four bands: 0 is empty, 1 opaque, 2 and 3
            // have random alpha. Pixel (7, 4) gives 1 + 1 = 2, so it is translucent.
            const auto band = (x / 5 + y / 3) % 4;
            const auto a = band == 0 ? 0 : band == 1 ? 255 : random.nextInt (256);
            juce::PixelARGB p ((juce::uint8) a, (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
            // ARGB images hold colours already multiplied by alpha. Skipping this would leave
            // channels larger than their alpha, which is no valid input for a blend.
            p.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)) = p;
        }
    return image;
}

// Stops at the first difference and appends its position to `where`. The loop takes its size from
// `a`, so `b` must be at least as large.
bool directDrawSamePixels (const juce::Image& a, const juce::Image& b, juce::String& where)
{
    // Compares the stored premultiplied values; reading through getPixelAt would undo the
    // premultiplying and could round two different pixels to one colour.
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (da.getPixelPointer (x, y))->getNativeARGB()
                != reinterpret_cast<const juce::PixelARGB*> (db.getPixelPointer (x, y))->getNativeARGB())
            {
                where << x << ", " << y;
                return false;
            }
    return true;
}
} // namespace

// The direct draw must leave every pixel as the framework's own image draw does, whatever the
// clip (none, a list of rectangles, a rounded shape with partly covered edge pixels) and origin.
TEST (DirectImageDraw, MatchesTheFrameworksImageDrawPixelForPixel)
{
    const auto background = directDrawPicture (160, 120, 7);
    const auto picture = directDrawPicture (97, 61, 11);

    struct Case
    {
        const char* name;
        // `at` is relative to the moved origin: { 7, -3 } and { 31, 9 } put the picture at 38, 6.
        juce::Point<int> origin, at;
        int clip; // 0 none, 1 rectangles, 2 rounded shape
    };
    // In the last case the 97 by 61 picture would end at 197, 151 in a 160 by 120 target, so the
    // draw has to be cut at the right and bottom.
    const Case cases[] = {
        { "plain", {}, { 10, 20 }, 0 },
        { "moved context, rectangles", { 7, -3 }, { 31, 9 }, 1 },
        { "rounded shape", { 0, 0 }, { 20, 15 }, 2 },
        { "moved context, rounded shape", { -5, 4 }, { 60, 70 }, 2 },
        { "past the target's edges", { 0, 0 }, { 100, 90 }, 1 },
    };

    for (const auto& c : cases)
    {
        // Real copies are needed, since juce::Image objects otherwise share their pixels and both
        // draws would land in one picture.
        juce::Image viaFramework = background.createCopy(), viaDirect = background.createCopy();
        // Returns whether the picture was drawn, which is in question for the direct draw alone.
        // The context ends with the call, before any pixel is compared.
        auto drawInto = [&] (juce::Image& target, bool direct)
        {
            juce::Graphics g (target);
            g.setOrigin (c.origin);
            if (c.clip == 1)
            {
                juce::RectangleList<int> parts;
                parts.add ({ 0, 0, 70, 40 });
                parts.add ({ 40, 50, 90, 33 });
                parts.add ({ 120, 5, 17, 100 });
                g.reduceClipRegion (parts);
            }
            else if (c.clip == 2)
            {
                juce::Path shape;
                // Fractional edges such as 12.3 leave border pixels partly covered, so the clip
                // has to scale the blend there and not just switch pixels on or off.
                shape.addRoundedRectangle (juce::Rectangle<float> (12.3f, 9.6f, 101.5f, 66.2f), 14.0f);
                g.reduceClipRegion (shape);
            }
            if (direct)
                return DirectImageDraw::drawAt (g, picture, c.at.x, c.at.y);
            g.drawImageAt (picture, c.at.x, c.at.y);
            return true;
        };
        drawInto (viaFramework, false);
        ASSERT_TRUE (drawInto (viaDirect, true)) << c.name;
        juce::String where;
        EXPECT_TRUE (directDrawSamePixels (viaFramework, viaDirect, where)) << c.name << ": first difference at " << where;
    }
}

TEST (DirectImageDraw, DeclinesWhatItCannotDrawPixelForPixel)
{
    auto target = directDrawPicture (40, 40, 3);
    const auto before = target.createCopy();
    const auto picture = directDrawPicture (20, 20, 5);
    {
        // Each refusal gets a context of its own, so the scale or opacity of one cannot be the
        // reason for the next.
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        EXPECT_FALSE (DirectImageDraw::drawAt (g, picture, 0, 0)) << "a scaled context";
    }
    {
        juce::Graphics g (target);
        g.setOpacity (0.5f);
        EXPECT_FALSE (DirectImageDraw::drawAt (g, picture, 0, 0)) << "a translucent context";
    }
    {
        juce::Image rgb (juce::Image::RGB, 20, 20, true);
        juce::Graphics g (target);
        EXPECT_FALSE (DirectImageDraw::drawAt (g, rgb, 0, 0)) << "a picture without alpha";
    }
    juce::String where;
    // One comparison covers all three refusals, as they share the target.
    EXPECT_TRUE (directDrawSamePixels (before, target, where)) << "nothing drawn, yet changed at " << where;
}

// A layer kept at physical size and drawn back at its logical size (a 2x display, a scaled
// snapshot) or any transform the framework takes for a plain copy must come out as the
// framework's own draw, whatever the clip; anything else is declined with nothing drawn.
TEST (DirectImageDraw, TransformedDrawMatchesTheFrameworkWhereItIsACopy)
{
    const auto background = directDrawPicture (181, 143, 17);

    struct Case
    {
        const char* name;
        // The draw can be a copy when the two scales agree, because one picture pixel then covers
        // one target pixel.
        float contextScale, pictureScale;
        juce::Point<int> origin;
        // With a picture scale of 2, an area of 41.5 by 30.5 needs a picture of 83 by 61 pixels.
        juce::Rectangle<float> area; // logical; the picture is area * pictureScale, rounded
        int clip; // 0 none, 1 rectangles, 2 rounded shape, 3 odd single rectangle
        bool copy; // whether the direct draw takes it
    };
    // The origin is set before the scale, so it counts in target pixels: the odd 2x case lands at
    // 5.5 * 2 + 3 = 14 and 8 * 2 - 1 = 15, both whole. A position 0.05 or 0.1 past a whole pixel
    // still passes as a copy, while 0.04 short of one does not. In the 1.5x case 80 by 60 pixels
    // would have to fit into 60 by 45, which needs resampling.
    const Case cases[] = {
        { "1x, whole pixels", 1.0f, 1.0f, {}, { 13.0f, 7.0f, 97.0f, 61.0f }, 0, true },
        { "1x, a hair off whole pixels", 1.0f, 1.0f, { 3, 2 }, { 13.05f, 7.1f, 97.0f, 61.0f }, 1, true },
        { "2x, odd origin, rectangles", 2.0f, 2.0f, { 3, -1 }, { 5.5f, 8.0f, 41.5f, 30.5f }, 1, true },
        { "2x, rounded shape", 2.0f, 2.0f, {}, { 2.0f, 3.0f, 60.0f, 50.0f }, 2, true },
        { "2x, odd clip rectangle", 2.0f, 2.0f, { 1, 1 }, { 0.0f, 0.0f, 77.0f, 61.0f }, 3, true },
        { "2x, past the target's edges", 2.0f, 2.0f, {}, { 60.0f, 40.0f, 50.0f, 40.0f }, 1, true },
        { "1x, half a pixel off", 1.0f, 1.0f, {}, { 10.5f, 20.0f, 50.0f, 30.0f }, 0, false },
        { "1x, a hair short of whole pixels", 1.0f, 1.0f, {}, { 10.0f, 19.96f, 50.0f, 30.0f }, 1, false },
        { "1.5x from a 2x picture", 1.5f, 2.0f, {}, { 10.0f, 10.0f, 40.0f, 30.0f }, 1, false },
    };

    for (const auto& c : cases)
    {
        const auto picture = directDrawPicture (juce::roundToInt (c.area.getWidth() * c.pictureScale), juce::roundToInt (c.area.getHeight() * c.pictureScale), 23);
        juce::Image viaFramework = background.createCopy(), viaDirect = background.createCopy();
        auto drawInto = [&] (juce::Image& target, bool direct)
        {
            juce::Graphics g (target);
            g.setOrigin (c.origin);
            g.addTransform (juce::AffineTransform::scale (c.contextScale));
            if (c.clip == 1)
            {
                // These clips are set after the scale, so they are in logical units and double in
                // size at 2x.
                juce::RectangleList<int> parts;
                parts.add ({ 0, 0, 35, 21 });
                parts.add ({ 20, 25, 45, 17 });
                parts.add ({ 60, 3, 9, 50 });
                g.reduceClipRegion (parts);
            }
            else if (c.clip == 2)
            {
                juce::Path shape;
                shape.addRoundedRectangle (juce::Rectangle<float> (6.3f, 4.9f, 50.7f, 33.2f), 7.0f);
                g.reduceClipRegion (shape);
            }
            else if (c.clip == 3)
                g.reduceClipRegion (juce::Rectangle<int> (7, 3, 31, 19));
            if (direct)
                return DirectImageDraw::drawWithin (g, picture, c.area);
            g.drawImage (picture, c.area);
            return true;
        };
        drawInto (viaFramework, false);
        juce::String where;
        if (c.copy)
        {
            ASSERT_TRUE (drawInto (viaDirect, true)) << c.name;
            EXPECT_TRUE (directDrawSamePixels (viaFramework, viaDirect, where)) << c.name << ": first difference at " << where;
        }
        else
        {
            EXPECT_FALSE (drawInto (viaDirect, true)) << c.name;
            EXPECT_TRUE (directDrawSamePixels (background, viaDirect, where)) << c.name << ": declined, yet changed at " << where;
            // Shows that the declined draw would have been visible; if the clip hid it, an
            // unchanged target would prove nothing.
            EXPECT_FALSE (directDrawSamePixels (background, viaFramework, where)) << c.name << ": the framework drew nothing";
        }
    }

    // A rotation is never a copy.
    auto target = background.createCopy();
    const auto picture = directDrawPicture (20, 20, 5);
    juce::Graphics g (target);
    EXPECT_FALSE (DirectImageDraw::drawTransformed (g, picture, juce::AffineTransform::rotation (0.3f, 10.0f, 10.0f)));
    juce::String where;
    EXPECT_TRUE (directDrawSamePixels (background, target, where)) << "rotation declined, yet changed at " << where;
}

// Many odd draws at 1x to 2x, under clips of many rectangles then an ellipse, pictures past the
// target's edges: wherever the direct draw takes one, the pixels are the framework's.
TEST (DirectImageDraw, ShapedClipsOverManyRectanglesMatchTheFramework)
{
    // A fixed seed repeats the same draws, so the iteration number in a failure message leads back
    // to its case.
    std::mt19937 rng (99);
    const auto pick = [&rng] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); };
    int drawn = 0;
    for (int iter = 0; iter < 1400; ++iter)
    {
        const int tw = 1 + (int) (rng() % 200), th = 1 + (int) (rng() % 150);
        const int pw = 1 + (int) (rng() % 220), ph = 1 + (int) (rng() % 160);
        const auto picture = directDrawPicture (pw, ph, (uint32_t) iter);
        const float scales[] = { 1.0f, 1.25f, 1.5f, 2.0f };
        const auto contextScale = scales[rng() % 4];
        // About half of the offsets are whole pixels and the rest get a random fraction, so both
        // copies and draws that need resampling come up.
        const auto ox = (float) (int) pick (-50, 50) + (rng() % 2 ? 0.0f : pick (0, 1));
        const auto oy = (float) (int) pick (-50, 50) + (rng() % 2 ? 0.0f : pick (0, 1));
        juce::RectangleList<int> clips;
        const int count = 1 + (int) (rng() % 30);
        for (int c = 0; c < count; ++c)
            clips.add ({ (int) pick (-20, (float) tw), (int) pick (-20, (float) th), (int) pick (0, 80), (int) pick (0, 80) });
        const bool low = rng() % 2;
        juce::Image viaDirect (juce::Image::ARGB, tw, th, true), viaFramework (juce::Image::ARGB, tw, th, true);
        bool taken = false;
        // The direct draw must go first: its answer in `taken` decides whether the framework draws
        // at all.
        for (auto* target : { &viaDirect, &viaFramework })
        {
            juce::Graphics g (*target);
            g.fillAll (juce::Colour (0xff203040));
            if (low)
                g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.addTransform (juce::AffineTransform::scale (contextScale));
            g.reduceClipRegion (clips);
            juce::Path ellipse;
            // Divided by the context's scale so that the ellipse spans the whole target in pixels.
            ellipse.addEllipse (0.0f, 0.0f, (float) tw / contextScale, (float) th / contextScale);
            g.reduceClipRegion (ellipse);
            // Cancels the context's scale, leaving one picture pixel per target pixel, moved by
            // ox, oy. At 2x with ox = 10.5, picture column p goes to p / 2 + 5.25, which the
            // context doubles to p + 10.5.
            const auto t = juce::AffineTransform::scale (1.0f / contextScale).translated (ox / contextScale, oy / contextScale);
            if (target == &viaDirect)
                taken = DirectImageDraw::drawTransformed (g, picture, t);
            else if (taken)
                g.drawImageTransformed (picture, t);
        }
        if (! taken)
            continue;
        ++drawn;
        juce::String where;
        ASSERT_TRUE (directDrawSamePixels (viaFramework, viaDirect, where))
            << "draw " << iter << " at " << contextScale << "x, offset " << ox << ", " << oy << ": first difference at " << where;
    }
    // Declined draws are skipped, so without this floor the test would pass even if the direct
    // draw refused everything.
    EXPECT_GT (drawn, 100);
}

// The row blend the background layers draw through: every count (the wide and narrow vector
// loops and each tail length) and every start leaves each pixel as the framework's own blend,
// over runs of empty, opaque and translucent pixels that meet the vector loops' shortcuts.
TEST (DirectImageDraw, RowBlendMatchesTheFrameworksBlendAtEveryLengthAndStart)
{
    std::mt19937 random (29);
    const auto pixel = [&random] (int kind)
    {
        // Kind 0 is empty, 1 opaque, and 2 has a random alpha that may also hit either end.
        const auto a = kind == 0 ? 0 : kind == 1 ? 255 : (int) (random() % 256u);
        juce::PixelARGB p ((juce::uint8) a, (juce::uint8) (random() % 256u), (juce::uint8) (random() % 256u), (juce::uint8) (random() % 256u));
        p.premultiply();
        return p;
    };
    for (int count = 0; count <= 41; ++count)
        for (int start = 0; start < 9; ++start)
            for (int pattern = 0; pattern < 4; ++pattern)
            {
                // At least nine pixels lie beyond the blended run, and `start` pixels before it,
                // to catch a write outside the row.
                std::vector<juce::PixelARGB> src ((size_t) (start + count + 9)), dst (src.size());
                // Patterns 0, 1 and 2 make runs of 1, 4 and 7 pixels; pattern 3 picks each kind at
                // random. In pattern 1, pixel 9 is in run 9 / 4 = 2 and so is translucent.
                for (size_t i = 0; i < src.size(); ++i)
                {
                    // Runs of one kind, of lengths that cross the groups of four and eight.
                    const auto kind = pattern == 3 ? (int) (random() % 3u) : (int) ((i / (size_t) (pattern * 3 + 1)) % 3);
                    src[i] = pixel (kind);
                    dst[i] = pixel ((int) (random() % 3u));
                }
                auto expected = dst;
                for (int i = start; i < start + count; ++i)
                    expected[(size_t) i].blend (src[(size_t) i]);
                // The offset is applied before the cast, so `start` moves by whole pixels and
                // shifts the row's alignment in memory. The count is in pixels too, not bytes.
                DirectImageDraw::blendRow (reinterpret_cast<juce::uint8*> (dst.data() + start), reinterpret_cast<const juce::uint8*> (src.data() + start), count);
                // Goes over the whole buffer, so the pixels around the run must have kept their
                // values.
                for (size_t i = 0; i < dst.size(); ++i)
                    ASSERT_EQ (dst[i].getNativeARGB(), expected[i].getNativeARGB())
                        << "count " << count << ", start " << start << ", pattern " << pattern << ", pixel " << i;
            }
}
