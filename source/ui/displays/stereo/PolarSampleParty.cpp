/*
 * Runs the party layer: sparkles that fly off loud recent pairs, glows on fresh points and links
 * between near ones. stepSparkles and birthSparkles change the sparkle list on each 2D tick, while
 * paintParty only reads it and the points. It sorts all shapes into buckets of equal colour and
 * quantised strength, so each bucket takes one fill instead of one per shape. Links go through
 * paintLinks, which rasterises them into a reused image; glows and then sparkles are filled over
 * them.
 */
#include "ui/displays/stereo/PolarSampleComponent.h"

#include "ui/displays/stereo/StereoColours.h"
#include "ui/foundation/DirectImageDraw.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

int bucketOf (float x, int top) noexcept
{
    // Non-finite input falls into bucket 0, and an input of exactly top + 1, as full strength
    // gives, is held in the last bucket.
    return std::isfinite (x) ? juce::jlimit (0, top, (int) std::floor (x)) : 0;
}
} // namespace

void PolarSampleComponent::stepSparkles()
{
    for (auto& s : sparkles)
    {
        // From a life of 1 this lasts about 50 ticks, some 0.8 s at 16 ms. The speed of 0.5 set at
        // birth, doubled here, moves a sparkle 1 px per tick.
        s.life -= 0.02f;
        s.x += 2.0f * s.vx;
        s.y += 2.0f * s.vy;
    }
    sparkles.erase (std::remove_if (sparkles.begin(), sparkles.end(), [] (const PolarSparkle& s)
                        { return s.life <= 0.0f; }),
        sparkles.end());
}

void PolarSampleComponent::birthSparkles()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto cx = 0.5f * w, cy = 0.85f * h, r = juce::jmin (0.85f * h - 10.0f, 0.45f * w);
    for (const auto& e : ring)
    {
        // The scan starts at ring index 0, so when places are short the lower indices get them.
        if ((int) sparkles.size() >= maxSparkles)
            return;
        const auto m = std::sqrt (e.left * e.left + e.right * e.right);
        // Only the ten newest pairs count, and a loud one can give off a sparkle on each tick
        // until it is too old. Equal channels at 0.5 have magnitude 0.707 and just pass.
        if (! (m > 0.7f) || pushCount - e.stamp >= 10)
            continue;
        PolarPoint p;
        mapPair (e.left, e.right, cx, cy, r, p);
        // Without a random source the angle is 0 and the sparkles all fly to the right.
        const auto phi = (randomSource != nullptr ? randomSource() : 0.0f) * twoPi;
        sparkles.push_back ({ p.x, p.y, 0.5f * std::cos (phi), 0.5f * std::sin (phi), 1.0f, p.folded });
    }
}

void PolarSampleComponent::paintParty (juce::Graphics& g, float r)
{
    for (auto& l : links)
        l.clear();
    for (auto& p : glowPaths)
        p.clear();
    for (auto& p : sparklePaths)
        p.clear();

    const auto linkDistance = 0.8f * r;
    const auto glowSize = juce::jlimit (2.2f, 3.2f, r / 38.0f);
    const auto n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const auto& a = points[i];
        // Only the first point of a pair has an age limit; its partner b may be any age. That
        // bounds the outer work to ages 0 to 90.
        if (! (a.radius > 0.05f * r) || a.age > 90)
            continue;
        // Falls from 1 at age 0 to 0.25 at age 90.
        const auto fade = juce::jmax (1.0f - (float) a.age / 120.0f, 0.1f);
        // Starting at i + 1 visits each pair once.
        for (size_t j = i + 1; j < n; ++j)
        {
            const auto& b = points[j];
            if (! (b.radius > 0.05f * r))
                continue;
            const auto dx = b.x - a.x, dy = b.y - a.y;
            // A cheap box test that drops most far pairs before the squared distance is needed.
            if (std::abs (dx) > linkDistance || std::abs (dy) > linkDistance)
                continue;
            const auto d2 = dx * dx + dy * dy;
            if (! (d2 < linkDistance * linkDistance))
                continue;
            // Above 0 here, because the test before it lets only shorter distances through; 1
            // means the points coincide.
            const auto c = 1.0f - std::sqrt (d2) / linkDistance;
            const auto t = bucketOf (8.0f * c * c, 7);
            const auto alpha = bucketOf (16.0f * c * c * fade, 15);
            // The point farther from the centre gives the link its colour.
            const auto group = (a.radius > b.radius ? a.folded : b.folded) ? 1 : 0;
            // 2 colours x 16 alphas x 8 widths fill the 256 buckets. With r = 90 the reach is 72;
            // unfolded points 36 apart give c = 0.5 and t = 2, age 30 gives fade 0.75 and alpha 3,
            // so the index is 3 * 8 + 2 = 26. paintLinks decodes this layout and must change with
            // it.
            links[(size_t) (group * 128 + alpha * 8 + t)].push_back ({ a.x, a.y, b.x, b.y });
        }
        if (a.age < 40)
        {
            const auto k = glowSize * fade;
            glowPaths[(size_t) ((a.folded ? 16 : 0) + bucketOf (16.0f * fade, 15))].addEllipse (a.x - k / 2.0f, a.y - k / 2.0f, k, k);
        }
    }

    const auto sparkleSize = juce::jlimit (0.9f, 1.35f, r / 95.0f);
    for (const auto& s : sparkles)
    {
        const auto k = s.life * sparkleSize;
        sparklePaths[(size_t) ((s.folded ? 16 : 0) + bucketOf (16.0f * s.life, 15))].addEllipse (s.x - k / 2.0f, s.y - k / 2.0f, k, k);
    }

    const auto colourOf = [] (int group)
    { return group == 0 ? StereoColours::scopeTrace.get() : StereoColours::scopeAccent.get(); };
    paintLinks (g, r);
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto& paths = pass == 0 ? glowPaths : sparklePaths;
        const auto scale = pass == 0 ? 0.15f : 0.8f;
        for (int index = 0; index < 32; ++index)
        {
            const auto& path = paths[(size_t) index];
            if (path.isEmpty())
                continue;
            // Each bucket is painted at the middle of its range: the top one gives 15.5 / 16 *
            // 0.15 = 0.145 for glows and 0.775 for sparkles.
            g.setColour (colourOf (index / 16).withAlpha (StereoColours::alphaByte (((float) (index % 16) + 0.5f) / 16.0f * scale)));
            g.fillPath (path);
        }
    }
}

void PolarSampleComponent::paintLinks (juce::Graphics& g, float r)
{
    // Up to about 90 x 2047 links a frame: the framework's stroker takes several frames for
    // them, so each bucket's links are rasterised as the union of their strokes into a layer
    // over the half-disc, drawn once.
    const auto cx = 0.5f * (float) getWidth(), cy = 0.85f * (float) getHeight();
    const auto disc = juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, r).getSmallestIntegerContainer().expanded (2);
    // A partial repaint rasterises only its own area, so the layer's origin is the corner of this
    // clip, not of the view.
    const auto clip = g.getClipBounds().getIntersection (disc).getIntersection (getLocalBounds());
    if (clip.isEmpty() || std::all_of (links.begin(), links.end(), [] (const auto& l) { return l.empty(); }))
        return;

    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The layer is sized in physical pixels, so thin lines stay sharp on a scaled display.
    const auto layerWidth = juce::jmax (1, juce::roundToInt ((float) clip.getWidth() * scale));
    const auto layerHeight = juce::jmax (1, juce::roundToInt ((float) clip.getHeight() * scale));
    if (! linkLayer.isValid() || linkLayer.getWidth() != layerWidth || linkLayer.getHeight() != layerHeight)
    {
        linkLayer = juce::Image (juce::Image::ARGB, layerWidth, layerHeight, true);
        // The new image starts transparent, so there is no old ink to clear.
        linkLayerInk = {};
        linkComposer.invalidate();
    }
    if (linkRaster.getWidth() != layerWidth || linkRaster.getHeight() != layerHeight)
    {
        linkRaster.reset (layerWidth, layerHeight);
        // The planes are indexed by the raster's size, so they are resized and zeroed along with
        // it.
        for (auto& plane : linkPlanes)
            plane.assign ((size_t) layerWidth * (size_t) layerHeight, 0);
    }
    // The result is dropped on purpose: the bounds taken after the loop should cover this frame's
    // links alone.
    linkRaster.takeDirtyBounds();
    // The true ratios after rounding, which can differ by axis: at a scale of 1.25, 184 x 94
    // becomes 230 x 118, so sx is 1.25 and sy about 1.255.
    const auto sx = (float) layerWidth / (float) clip.getWidth(), sy = (float) layerHeight / (float) clip.getHeight();
    const auto ox = (float) clip.getX(), oy = (float) clip.getY();

    // The buckets of a group share one colour and are drawn in order, so over-compositing
    // them leaves that colour at an accumulated alpha: each group keeps only an alpha plane
    // (a quarter of the pixels' bytes, so the lines' scattered pixels stay in cache), and the
    // two are laid over each other once at the end.
    for (int index = 0; index < 256; ++index)
    {
        const auto& bucket = links[(size_t) index];
        if (bucket.empty())
            continue;
        const auto group = index / 128, alpha = (index / 8) % 16, t = index % 8;
        // Bucket middles again: widths run from about 0.36 to 1.14 logical pixels, turned into
        // physical ones by the mean of both scales.
        const auto width = (((float) t + 0.5f) / 8.0f * 0.9f + 0.3f) * 0.5f * (sx + sy);
        linkRaster.addSegments (bucket.data(), bucket.size(), width, ThinLineRaster::Join::addClipped, { ox, oy }, { sx, sy });
        linkRaster.fillAlpha (linkPlanes[(size_t) group].data(), StereoColours::alphaByte (((float) alpha + 0.5f) / 16.0f * 0.55f));
    }
    const auto ink = linkRaster.takeDirtyBounds();
    {
        // The block ends the pixel access before the image is drawn.
        juce::Image::BitmapData pixels (linkLayer, juce::Image::BitmapData::readWrite);
        // The union with the last frame's reach clears what it left outside this one's.
        linkComposer.composeColours (linkPlanes[0].data(), StereoColours::scopeTrace.get(), linkPlanes[1].data(), StereoColours::scopeAccent.get(),
            pixels, ink.getUnion (linkLayerInk));
    }
    // Stored even when empty, so the next frame knows which part of the layer may still hold
    // links.
    linkLayerInk = ink;
    if (ink.isEmpty())
        return;
    // Only the inked part is drawn; the clipped image refers to the layer's pixels instead of
    // copying them.
    const auto part = ink == linkLayer.getBounds() ? linkLayer : linkLayer.getClippedImage (ink);
    // Goes back from layer pixels to view coordinates by undoing the scale and adding the clip's
    // origin.
    const juce::Rectangle<float> at (ox + (float) ink.getX() / sx, oy + (float) ink.getY() / sy, (float) ink.getWidth() / sx, (float) ink.getHeight() / sy);
    // The ordinary image draw steps in when the direct one reports that it did not draw.
    if (! DirectImageDraw::drawWithin (g, part, at))
        g.drawImage (part, at);
}
