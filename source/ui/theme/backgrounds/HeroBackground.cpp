/*
 * Composes the hero scene in two stages: picture work, which may run on any thread, and the
 * drawing that sets the finished picture between backdrop, glows and logo. makeStyle turns theme
 * seeds into a Style, decodeWave and recolourWave turn that style's embedded PNG into a themed
 * picture, and Renderer::render takes the style and the picture together. recolourWave reads just
 * the style fields that styleEquals compares, so equal styles can share one recoloured picture.
 * The logo path and the prefetch hook are set up once, in static locals.
 */
#include "ui/theme/backgrounds/HeroBackground.h"

#include "ui/theme/ThemeApplication.h"
#include "ui/theme/ThemeColourFunctions.h"
#include "ui/theme/backgrounds/HueClusters.h"
#include "ui/theme/backgrounds/WaveLayerCache.h"

#include <BinaryData.h>

namespace HeroBackground
{
namespace
{
    constexpr float canvasWidth = 3508.0f;
    constexpr float canvasHeight = 2481.0f;

    /** The colour with its HSB brightness multiplied (at most 1), alpha kept. */
    juce::Colour brightened (juce::Colour c, float factor)
    {
        // The cap matters for bright colours: 0.9 times 1.15 would be 1.035 and becomes 1.
        return c.withBrightness (juce::jmin (1.0f, c.getBrightness() * factor));
    }

    // Perceived brightness from 0 (black) to 1 (white), as the three weights add up to 1. The
    // backdrop 0xff060010 measures about 0.02, far below the 0.5 at which makeStyle treats a theme
    // as light.
    float luminance (juce::Colour c)
    {
        const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
        return std::sqrt (0.691f * g * g + 0.241f * r * r + 0.068f * b * b);
    }

    // Fills the canvas with an elliptical radial gradient. The gradient itself is a circle of
    // radius ry, and the fill's transform stretches it sideways about the centre until it reaches
    // rx. The last stop has alpha 0, so filling the whole canvas leaves everything outside the
    // ellipse as it was.
    void drawGlow (juce::Graphics& g, const Style& style, juce::Point<float> centre, float rx, float ry)
    {
        static constexpr float stops[13][2] = { { 0.0f, 0.1961f }, { 0.3665f, 0.1945f }, { 0.4275f, 0.1905f }, { 0.4915f, 0.1788f },
            { 0.5475f, 0.1624f }, { 0.606f, 0.1401f }, { 0.681f, 0.1046f }, { 0.758f, 0.0644f }, { 0.8405f, 0.0311f }, { 0.879f, 0.0202f },
            { 0.9355f, 0.0081f }, { 0.998f, 0.0002f }, { 1.0f, 0.0f } };

        // Each stop's factor times the glow strength becomes an alpha byte: at strength 1 the
        // centre gives 0.1961 * 255, about 50. The clamp keeps a larger strength from overflowing
        // the byte.
        const auto colour = brightened (style.glowColour, style.brightness);
        const auto stopColour = [&] (float factor)
        { return colour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, factor * style.glowStrength) * 255.0f)); };

        juce::ColourGradient gradient (stopColour (stops[0][1]), centre, stopColour (0.0f), centre.translated (0.0f, ry), true);
        // The two colours given to the constructor are dropped, because the table brings its own
        // stops at 0 and 1.
        gradient.clearColours();
        for (const auto& stop : stops)
            gradient.addColour (stop[0], stopColour (stop[1]));

        juce::FillType fill (gradient);
        if (std::abs (rx - ry) > 0.01f)
            fill.transform = juce::AffineTransform::scale (rx / ry, 1.0f, centre.x, centre.y);
        g.setFillType (fill);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, canvasWidth, canvasHeight));
    }
} // namespace

// The braces fill WaveArt by position, so the order of its fields must not change. Records 1 to 3
// leave fixedScale at 0 and are placed automatically; the default one is placed explicitly. The
// data pointer also serves as the picture's identity in styleEquals.
WaveArt getWaveArt (int record)
{
    switch (record)
    {
        case 1:
            return { BinaryData::hero_sound_ripples_b_png, BinaryData::hero_sound_ripples_b_pngSize, 1.0f, 0.0f, 350.0f, 0.0f, 0.0f, 0.0f, true, true };
        case 2:
            return { BinaryData::hero_synth_terrain_png, BinaryData::hero_synth_terrain_pngSize, 1.0f, 0.0f, 380.0f, 0.0f, 0.0f, 0.0f, true, true };
        case 3:
            return { BinaryData::hero_vira_hearing_pulse_png, BinaryData::hero_vira_hearing_pulse_pngSize, 1.1302f, 0.0f, 420.0f, 0.0f, 0.0f, 0.0f, true, true };
        default:
            return { BinaryData::Tessaly_Hero_Wave_png, BinaryData::Tessaly_Hero_Wave_pngSize, 1.0f, 0.0f, 0.0f, 0.99974f, -0.305f, 2004.827f, false, false };
    }
}

// Leaves waveArt at its default, record 0, so a caller that shows another picture has to set it
// afterwards, as Painter does.
Style makeStyle (const Theme::ThemeSeeds& seeds, bool mirrored, float brightness)
{
    Style style;
    style.seeds = seeds;
    style.mirrored = mirrored;
    style.brightness = brightness;

    const auto pastel = Theme::applyPastel (seeds);
    style.baseColour = Theme::remapDesignColour (pastel, Theme::anchorBackground, juce::Colour (0xff060010));
    style.logoColourA = Theme::remapDesignColour (pastel, Theme::anchorAccentSecondary, juce::Colour (0xff511ce3));
    style.logoColourB = Theme::remapDesignColour (pastel, Theme::anchorAccentPrimary, juce::Colour (0xffd116ea));

    // Measured on the remapped colour before a light theme replaces it below, so lightAmount
    // follows the remapped backdrop and not the seed's own background.
    const auto L = luminance (style.baseColour);
    if (L > 0.5f)
    {
        style.baseColour = seeds.backgroundBase.withAlpha ((juce::uint8) 255);
        style.brightness = 1.0f;
        style.glowColour = pastel.accentPrimary;
    }
    else
    {
        style.glowColour = Theme::remapDesignColour (pastel, Theme::anchorAccentPrimary, juce::Colour (0xff650175));
    }
    // A ramp from 0 at luminance 0.08 to 1 at 0.38: a backdrop of 0.23 gives 0.5. A light theme is
    // above 0.5 and so gets the full wash.
    style.lightAmount = juce::jlimit (0.0f, 1.0f, (L - 0.08f) / 0.3f);
    return style;
}

// Compares what recolourWave depends on. Mirroring, glow and logo are left out because they affect
// the drawing and not the picture's pixels. The tolerance absorbs rounding in the two computed
// floats.
bool styleEquals (const Style& a, const Style& b)
{
    return a.seeds.equals (b.seeds) && a.baseColour == b.baseColour && a.waveArt.imageData == b.waveArt.imageData
           && std::abs (a.brightness - b.brightness) < 0.0001f && std::abs (a.lightAmount - b.lightAmount) < 0.0001f;
}

// Default seeds at brightness 1.15 still count as themed, because the brightness lift alone
// changes the pixels.
bool isThemed (const Style& style)
{
    return ! style.seeds.isDefault() || std::abs (style.brightness - 1.0f) >= 0.0001f || style.lightAmount > 0.0001f;
}

juce::Image decodeWave (const WaveArt& art)
{
    if (art.imageData == nullptr || art.imageSize <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (art.imageData, (size_t) art.imageSize);
}

// Moves the picture's dark hue cluster to the theme's secondary accent and the bright one to its
// primary accent, then adds the light wash. juce::Image is a shared handle, so when the remap
// hands back the decoded picture itself, it is copied before the wash writes to it; otherwise
// other holders of the raw picture would change too.
juce::Image recolourWave (const Style& style, const juce::Image& decoded, const std::atomic<bool>* cancel)
{
    if (! decoded.isValid() || ! isThemed (style))
        return decoded;

    const auto clusters = WaveLayerCache::getInstance()->getAnalysis (style.waveArt.imageData, decoded);
    const auto pastel = Theme::applyPastel (style.seeds);
    const auto darkTarget = Theme::remapDesignColour (pastel, Theme::anchorAccentSecondary, clusters.dark.colour);
    const auto brightTarget = Theme::remapDesignColour (pastel, Theme::anchorAccentPrimary, clusters.bright.colour);

    auto picture = remapHueClusters (decoded, clusters, darkTarget, brightTarget, style.brightness, 1.0f, cancel);
    if (! picture.isValid() || style.lightAmount <= 0.0001f)
        return picture;

    // The light wash lifts dark areas towards the theme's base colour.
    if (picture == decoded)
        picture = decoded.createCopy();
    const auto wash = brightened (style.baseColour, style.brightness);
    const auto amount = juce::jlimit (0.0f, 1.0f, style.lightAmount);
    juce::Image::BitmapData data (picture, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        // Checked once per row to keep the cost low. Relaxed order is enough as the flag guards no
        // other data, and the half-washed picture is dropped.
        if (cancel != nullptr && cancel->load (std::memory_order_relaxed))
            return {};
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (c.getAlpha() == 0)
                continue;
            const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
            // The darker the pixel, the more wash it takes: with a strongest channel of 0.2 and an
            // amount of 0.5, e is 0.4, while a pixel with a full channel stays unchanged.
            const auto e = (1.0f - juce::jmax (r, g, b)) * amount;
            // The sum is built opaque and then given the pixel's old alpha, so the wash never
            // alters the picture's outline.
            data.setPixelColour (x, y, juce::Colour::fromFloatRGBA (juce::jmin (r + e * wash.getFloatRed(), 1.0f), juce::jmin (g + e * wash.getFloatGreen(), 1.0f), juce::jmin (b + e * wash.getFloatBlue(), 1.0f), 1.0f).withAlpha (c.getAlpha()));
        }
    }
    return picture;
}

void Renderer::render (juce::Graphics& g, juce::Rectangle<float> area, const Style& style, const juce::Image& wave)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState state (g);
    // Clip and backdrop use the caller's coordinates, so both come before the canvas transform is
    // added.
    g.reduceClipRegion (area.toNearestInt());
    g.setColour (brightened (style.baseColour, style.brightness));
    g.fillRect (area);

    const auto sx = area.getWidth() / canvasWidth, sy = area.getHeight() / canvasHeight;
    auto canvas = juce::AffineTransform::scale (sx, sy).translated (area.getX(), area.getY());
    // Canvas x lands at area x + sx * (3508 - x): in an area 1754 wide at 0, canvas 0 goes to 1754
    // and 3508 to 0.
    if (style.mirrored)
        canvas = juce::AffineTransform (-sx, 0.0f, area.getX() + sx * canvasWidth, 0.0f, sy, area.getY());
    g.addTransform (canvas);

    if (wave.isValid())
    {
        const auto& art = style.waveArt;
        const auto A = sx / juce::jmax (sy, 0.0001f);
        float scaleX, scaleY, x, y;
        if (art.fixedScale > 0.0f)
        {
            scaleX = scaleY = art.fixedScale;
            x = art.fixedX;
            y = art.fixedY;
        }
        else
        {
            // Multiplying by sx / sy cancels the canvas's uneven scaling, so the picture keeps its
            // proportions on screen. With sx 0.5 and sy 0.25, k is 2 and the vertical scale 2 *
            // 0.25 equals the horizontal 0.5.
            const auto k = art.aspectStretch ? juce::jmax (A, 0.01f) : 1.0f;
            scaleX = art.widthFraction * canvasWidth / (float) juce::jmax (wave.getWidth(), 1);
            scaleY = scaleX * k;
            x = art.offsetX;
            // Puts the picture's bottom edge k * offsetY below the canvas. With k 1 and an offset
            // of 350 it ends at 2831, and the clip cuts off the lowest 350 units.
            y = canvasHeight - (float) wave.getHeight() * scaleY + k * art.offsetY;
        }

        // A picture drawn far below its size is halved first, so the resampling stays smooth.
        auto picture = wave;
        auto onScreen = scaleX * sx;
        // At 0.2 the picture is halved twice, to 0.8. The size limits also keep halve from being
        // asked for an empty result.
        while (onScreen < 0.5f && picture.getWidth() > 64 && picture.getHeight() > 16)
        {
            picture = halve (picture);
            onScreen *= 2.0f;
        }
        // The width ratio makes up for the halvings, so the smaller picture covers the same part
        // of the canvas, even where odd columns were dropped.
        const auto undivided = (float) wave.getWidth() / (float) picture.getWidth();
        scaleX *= undivided;
        scaleY *= undivided;

        // A second flip inside the mirrored canvas cancels the first, so the picture reads the
        // right way round at its intended x from the left.
        if (style.mirrored && art.unmirrored)
        {
            scaleX = -scaleX;
            x = canvasWidth - x;
        }

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (picture, juce::AffineTransform (scaleX, 0.0f, x, 0.0f, scaleY, y));
    }

    if (style.glowStrength > 0.0f)
    {
        // The glows come after the picture and so tint it as well. Their centres are canvas
        // positions and are mirrored with the scene; the second has equal radii and needs no
        // stretch.
        drawGlow (g, style, { 2823.27f, 2277.92f }, 1844.95f, 1627.67f);
        drawGlow (g, style, { 295.64f, 1500.63f }, 1546.51f, 1546.51f);
    }

    const auto& logo = getLogoMarkPath();
    if (style.logoAlpha > 0.0f && ! logo.isEmpty())
    {
        juce::Graphics::ScopedSaveState logoState (g);
        g.reduceClipRegion (juce::Rectangle<int> (0, 0, 1568, 1374));
        const auto transform = juce::AffineTransform::scale (33.761742f).rotated (-0.7250740f).translated (-618.055f, 377.967f);
        const auto alphaByte = (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, style.logoAlpha) * 255.0f);
        // The gradient's end points are in the logo's own units. fillPath transforms the path but
        // not the fill, so the points have to go through the same transform by hand.
        juce::Point<float> from (27.8022f, 53.1726f), to (26.8688f, -0.2992f);
        transform.transformPoint (from.x, from.y);
        transform.transformPoint (to.x, to.y);
        g.setGradientFill (juce::ColourGradient (brightened (style.logoColourA, style.brightness).withAlpha (alphaByte), from,
            brightened (style.logoColourB, style.brightness).withAlpha (alphaByte), to, false));
        g.fillPath (logo, transform);
    }
}

juce::Image Renderer::halve (const juce::Image& picture)
{
    // Not the framework's rescale: it leaves the last column of its result partly unwritten,
    // and an opaque result is not even cleared first. Each byte (premultiplied for ARGB) is
    // the mean of its block, so every format halves alike.
    const auto w = picture.getWidth() / 2, h = picture.getHeight() / 2;
    if (w < 1 || h < 1)
        return {};

    // Created uncleared, since the loops below write each pixel.
    juce::Image result (picture.getFormat(), w, h, false, juce::SoftwareImageType());
    const juce::Image::BitmapData in (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    // One stride indexes both images, so their pixel layouts must agree.
    const auto stride = in.pixelStride;
    jassert (out.pixelStride == stride);
    for (int y = 0; y < h; ++y)
    {
        const auto* top = in.getLinePointer (2 * y);
        const auto* bottom = in.getLinePointer (2 * y + 1);
        auto* line = out.getLinePointer (y);
        for (int x = 0; x < w; ++x)
        {
            const auto left = 2 * x * stride, right = left + stride;
            for (int k = 0; k < stride; ++k)
                line[x * stride + k] = (juce::uint8) ((top[left + k] + top[right + k] + bottom[left + k] + bottom[right + k] + 2) >> 2);
        }
    }
    return result;
}

// Compares bounding boxes, not filled areas, and a tie keeps the earlier path. Just the "d" data
// is read, so transforms on the SVG's elements are not applied. If the XML does not parse, the
// path stays empty and render skips the logo.
const juce::Path& Renderer::getLogoMarkPath()
{
    static const juce::Path path = []
    {
        juce::Path largest;
        auto xml = juce::parseXML (juce::String::fromUTF8 (BinaryData::Logo_R_PDF_svg, BinaryData::Logo_R_PDF_svgSize));
        if (xml == nullptr)
            return largest;

        float largestArea = -1.0f;
        // A std::function, because the lambda has to call itself for nested elements.
        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e)
        {
            if (e.hasTagName ("path") && e.hasAttribute ("d"))
            {
                const auto candidate = juce::Drawable::parseSVGPath (e.getStringAttribute ("d"));
                const auto bounds = candidate.getBounds();
                if (const auto area = bounds.getWidth() * bounds.getHeight(); area > largestArea)
                {
                    largestArea = area;
                    largest = candidate;
                }
            }
            for (auto* child : e.getChildIterator())
                walk (*child);
        };
        walk (*xml);
        return largest;
    }();
    return path;
}

void installThemePrefetch()
{
    static const bool installed = []
    {
        // Mirroring and brightness equal Painter's own values, so a Painter that takes the same
        // seeds asks for an equal style.
        Theme::setHeroWaveRebuildHook ([] (const Theme::ThemeSeeds& seeds)
            {
                if (auto* cache = WaveLayerCache::getInstance())
                    cache->buildThemedWaveAsync (makeStyle (seeds, true, 1.15f), {}); });
        return true;
    }();
    juce::ignoreUnused (installed);
}
} // namespace HeroBackground
