/*
 * Draws a card over a blurred picture of what lies behind it, using two levels of cached images.
 * captureBackground() snapshots the source at reduced scale, blurs it and adjusts its saturation;
 * paint() has renderCard() combine that picture with tint, highlight, grain and border, and reuses
 * the result until something changes. blurValid covers the first level and cacheValid the second.
 * Setters that affect only the composition clear cacheValid, while a new blur radius, the strong
 * style and changed bounds clear both, so the fallback shows until the next capture.
 */
#include "ui/foundation/widgets/FrostedGlassCard.h"

#include "ui/foundation/widgets/FrostedGlassImaging.h"
#include "ui/foundation/widgets/StackBlur.h"
#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

namespace
{
// A snapshot that paints another frosted card must not start a capture of its own.
bool captureRunning = false;

juce::Image makeGrainTexture()
{
    juce::Image grain (juce::Image::ARGB, 64, 64, true);
    juce::uint64 state = 42;

    for (int x = 0; x < 64; ++x)
    {
        for (int y = 0; y < 64; ++y)
        {
            // A 48-bit linear congruential generator with a fixed seed, so the grain is the same
            // in every run. The mask keeps the state to 48 bits.
            state = (state * 0x5DEECE66DULL + 11ULL) & ((1ULL << 48) - 1);
            const auto next = (juce::uint32) (state >> 16);
            // The top byte of the 32-bit value becomes the grey level, as the high bits of such a
            // generator vary better than the low ones.
            const auto level = (juce::uint8) (next >> 24);
            grain.setPixelAt (x, y, juce::Colour (level, level, level, (juce::uint8) 40));
        }
    }

    return grain;
}
} // namespace

FrostedGlassCard::FrostedGlassCard()
    : tint (WidgetColours::frostedTint)
{
    setOpaque (false);
}

FrostedGlassCard::~FrostedGlassCard()
{
    stopTimer();
}

const juce::Image& FrostedGlassCard::getGrainTexture()
{
    static const juce::Image grain = makeGrainTexture();
    return grain;
}

void FrostedGlassCard::setStrongStyle()
{
    blurRadius = 24;
    tint = WidgetColours::clear;
    cornerRadius = 15.0f;
    borderThickness = 1.4f;
    fallbackStyle = FallbackStyle::Strong;
    borderStyle = BorderStyle::FourStop;
    // The existing picture was blurred with the old radius, so it must not be used again; the
    // owner has to capture anew.
    invalidate();
    repaint();
}

void FrostedGlassCard::setBlurRadius (int radius)
{
    blurRadius = radius;
    invalidate();
    repaint();
}

void FrostedGlassCard::setFrosted (bool shouldBeFrosted, float saturationFactor)
{
    frosted = shouldBeFrosted;
    saturation = saturationFactor;
    // The blurred picture stays valid: grain and highlight follow the new mode at the next paint,
    // but a new saturation needs another capture.
    cacheValid = false;
    repaint();
}

void FrostedGlassCard::setTint (juce::Colour newTint)
{
    tint = newTint;
    cacheValid = false;
    repaint();
}

void FrostedGlassCard::setNoiseAmount (float amount)
{
    grainOpacity = juce::jlimit (0.0f, 1.0f, amount);
    cacheValid = false;
    repaint();
}

void FrostedGlassCard::setSheen (bool shouldDrawSheen)
{
    drawHighlight = shouldDrawSheen;
    cacheValid = false;
    repaint();
}

void FrostedGlassCard::setCornerRadius (float radius)
{
    cornerRadius = radius;
    cacheValid = false;
    repaint();
}

void FrostedGlassCard::setBorderDrawn (bool shouldDrawBorder)
{
    drawBorder = shouldDrawBorder;
    cacheValid = false;
    repaint();
}

void FrostedGlassCard::setFallbackFill (bool shouldFill)
{
    fallbackFill = shouldFill;
    cacheValid = false;
    repaint();
}

void FrostedGlassCard::clearCachedLayer()
{
    renderCache = {};
    cacheValid = false;
}

int FrostedGlassCard::getEffectiveBlurRadius() const noexcept
{
    // The blur runs on the reduced snapshot, so its radius shrinks with it: at a scale of 0.25, 20
    // becomes 5 and 24 becomes 6. Results below 2 become 1.
    const auto r = juce::roundToInt ((float) blurRadius * captureScale);
    return r < 2 ? 1 : r;
}

void FrostedGlassCard::invalidate()
{
    blurValid = false;
    cacheValid = false;
}

juce::Colour FrostedGlassCard::getFallbackColour() const
{
    if (fallbackStyle == FallbackStyle::Plain)
        return WidgetColours::frostedFallback;

    // A light theme draws dark text: the card turns light behind it.
    return WidgetColours::text.getBrightness() < 0.5f ? juce::Colour (0xCCFFFFFF) : WidgetColours::frostedStrongFallbackDark.get();
}

void FrostedGlassCard::captureBackground (juce::Component* source, juce::Rectangle<int> area)
{
    if (source == nullptr)
        return;

    // After clipping, the snapshot holds only the part of the area inside the source; renderCard()
    // stretches whatever was captured over the whole card.
    area = area.getIntersection (source->getLocalBounds());

    if (area.isEmpty() || captureRunning)
        return;

    captureRunning = true;

    auto* hidden = alphaTarget != nullptr ? alphaTarget.getComponent() : static_cast<juce::Component*> (this);
    const auto previousAlpha = hidden->getAlpha();
    // The alpha is set to zero for the snapshot so that the card does not capture itself, and the
    // previous value is put back right after it.
    hidden->setAlpha (0.0f);

    juce::Image snapshot;
    const auto targetWidth = juce::roundToInt ((float) area.getWidth() * captureScale);
    const auto targetHeight = juce::roundToInt ((float) area.getHeight() * captureScale);

    // A very small area can round to nothing: 1 px * 0.25 gives 0. The snapshot then stays null,
    // blurValid becomes false and the card shows its fallback.
    if (targetWidth > 0 && targetHeight > 0)
        snapshot = source->createComponentSnapshot (area, true, captureScale);

    hidden->setAlpha (previousAlpha);

    if (snapshot.isValid())
        applyStackBlur (snapshot, getEffectiveBlurRadius());

    blurredImage = snapshot;

    if (frosted && saturation != 1.0f && blurredImage.isValid())
        FrostedGlassImaging::scaleSaturation (blurredImage, saturation);

    blurValid = blurredImage.isValid();
    cacheValid = false;
    repaint();
    captureRunning = false;
}

void FrostedGlassCard::resized()
{
    boundsChanged();
}

void FrostedGlassCard::moved()
{
    boundsChanged();
}

void FrostedGlassCard::boundsChanged()
{
    // With the blur kept, a new size still renders the card again, because paint() compares
    // cacheBounds with the current local bounds.
    if (keepBlurOnResize)
        return;

    invalidate();
}

void FrostedGlassCard::timerCallback()
{
    auto* source = captureSource != nullptr ? captureSource.getComponent() : getParentComponent();

    if (source == nullptr)
        return;

    if (source == getParentComponent())
    {
        // Already through the card's transform when it has one.
        captureBackground (source, getBoundsInParent());
        return;
    }

    // The card's top-left corner is converted to the source's coordinates, since
    // captureBackground() expects the area in those; the size is taken over unchanged.
    captureBackground (source, juce::Rectangle<int> (getWidth(), getHeight()).withPosition (source->getLocalPoint (this, juce::Point<int>())));
}

void FrostedGlassCard::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    if (w < 1 || h < 1)
        return;

    const auto scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);

    // The scale is compared with a tolerance, so tiny floating-point differences do not trigger a
    // new render, while moving to a display with another scale does.
    if (! cacheValid || cacheBounds != getLocalBounds() || std::abs (scale - cacheScale) >= 0.01f)
    {
        renderCache = renderCard (juce::jmax (1, juce::roundToInt ((float) w * scale)), juce::jmax (1, juce::roundToInt ((float) h * scale)), scale);
        cacheBounds = getLocalBounds();
        cacheScale = scale;
        cacheValid = true;
    }

    g.drawImage (renderCache, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h));
    // Drawn at every paint and never part of the cached image, so subclasses can change their
    // content without invalidating the card.
    paintContent (g);
}

juce::Image FrostedGlassCard::renderCard (int width, int height, float scale) const
{
    // Back to component units, in which the drawing below is expressed; the transforms map them to
    // each image's pixels.
    const auto w = (float) width / scale, h = (float) height / scale;
    const auto hasBase = (blurValid && blurredImage.isValid()) || fallbackFill;

    // The base, the tint and the highlight are smooth: they are laid at a quarter of the
    // resolution and stretched once, which costs a fraction of filling every pixel three times.
    // Only the grain and the border need every pixel.
    juce::Image smooth (juce::Image::ARGB, juce::jmax (1, (width + 3) / 4), juce::jmax (1, (height + 3) / 4), true);
    {
        juce::Graphics s (smooth);
        // A 400 x 200 card at scale 2 is 800 x 400 pixels, so the small image is 200 x 100 and
        // this transform scales by 0.5.
        s.addTransform (juce::AffineTransform::scale ((float) smooth.getWidth() / w, (float) smooth.getHeight() / h));
        const juce::Rectangle<float> card (0.0f, 0.0f, w, h);

        if (blurValid && blurredImage.isValid())
        {
            s.drawImage (blurredImage, card);
        }
        else if (fallbackFill)
        {
            s.setColour (getFallbackColour());
            s.fillRect (card);
        }

        if (hasBase)
        {
            s.setColour (tint);
            s.fillRect (card);
        }

        if (frosted && drawHighlight)
        {
            const juce::Point<float> centre (w * 0.5f, h * 0.5f);
            // The second point lies 0.6 of the height below the centre, which sets the highlight's
            // radius.
            s.setGradientFill (juce::ColourGradient (WidgetColours::glowCentre, centre, WidgetColours::glowEdge, centre.translated (0.0f, 0.6f * h), true));
            s.fillRect (card);
        }
    }

    auto fill = FrostedGlassImaging::upscaleBilinear (smooth, width, height);

    // The grain lies under the tint: it shows only through what the tint lets through.
    if (hasBase && frosted && grainOpacity > 0.0f)
        FrostedGlassImaging::blendTiled (fill, getGrainTexture(), grainOpacity * (1.0f - tint.getFloatAlpha()));

    // The radius is multiplied by the scale because this works on the image's pixels. Clipping
    // comes before the border, so the stroke is drawn over the cut edge and is not trimmed by it.
    FrostedGlassImaging::clipToRoundedRectangle (fill, cornerRadius * scale);

    juce::Graphics g (fill);
    juce::Path outline;
    outline.addRoundedRectangle (juce::Rectangle<float> (0.0f, 0.0f, w, h), cornerRadius);
    // From here on the outline, the gradient points and the border thickness are in component
    // units, so the border keeps its apparent width at every display scale.
    g.addTransform (juce::AffineTransform::scale (scale));

    if (drawBorder && borderThickness > 0.0f)
    {
        if (borderStyle == BorderStyle::FourStop)
        {
            g.setGradientFill (WidgetColours::makeGlassBorderGradient ({ 0.0f, 0.0f }, { w, h }));
        }
        else
        {
            juce::ColourGradient border (WidgetColours::frameBorderStart, 0.0f, 0.0f, WidgetColours::frameBorderEnd, w, h, false);
            border.addColour (0.5, WidgetColours::frameBorderMiddle);
            g.setGradientFill (border);
        }

        g.strokePath (outline, juce::PathStrokeType (borderThickness));
    }

    return fill;
}
