#include "ui/foundation/DirectImageDraw.h"

#include <gtest/gtest.h>

namespace
{
/** A premultiplied picture with empty, opaque and translucent parts, edges at odd columns. */
juce::Image directDrawPicture (int width, int height, uint32_t seed)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Random random ((juce::int64) seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto band = (x / 5 + y / 3) % 4;
            const auto a = band == 0 ? 0 : band == 1 ? 255 : random.nextInt (256);
            juce::PixelARGB p ((juce::uint8) a, (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256));
            p.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)) = p;
        }
    return image;
}

bool directDrawSamePixels (const juce::Image& a, const juce::Image& b, juce::String& where)
{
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
        juce::Point<int> origin, at;
        int clip; // 0 none, 1 rectangles, 2 rounded shape
    };
    const Case cases[] = {
        { "plain", {}, { 10, 20 }, 0 },
        { "moved context, rectangles", { 7, -3 }, { 31, 9 }, 1 },
        { "rounded shape", { 0, 0 }, { 20, 15 }, 2 },
        { "moved context, rounded shape", { -5, 4 }, { 60, 70 }, 2 },
        { "past the target's edges", { 0, 0 }, { 100, 90 }, 1 },
    };

    for (const auto& c : cases)
    {
        juce::Image viaFramework = background.createCopy(), viaDirect = background.createCopy();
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
    EXPECT_TRUE (directDrawSamePixels (before, target, where)) << "nothing drawn, yet changed at " << where;
}
