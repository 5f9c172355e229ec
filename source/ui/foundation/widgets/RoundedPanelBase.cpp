/*
 * Paints a rounded card in a fixed order (backing layer, fill, border) and then the subclass's
 * content. The setters only store a value and ask for a repaint; all decisions are taken while
 * painting. With caching on, paint compares a key of the card's inputs with the one stored beside
 * the image and runs paintCard again only when they differ. Content is never part of the image, so
 * it is drawn afresh on each paint.
 */
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include "ui/foundation/DirectImageDraw.h"
#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/theme/ThemeManager.h"

#include <cstring>

RoundedPanelBase::RoundedPanelBase (float radius)
    : cornerRadius (radius)
{
}

RoundedPanelBase::~RoundedPanelBase() = default;

void RoundedPanelBase::setCornerRadius (float radius)
{
    cornerRadius = radius;
    repaint();
}

void RoundedPanelBase::setBorderThickness (float thickness)
{
    borderThickness = thickness;
    repaint();
}

void RoundedPanelBase::setOutlineOnly (bool shouldBeOutlineOnly)
{
    outlineOnly = shouldBeOutlineOnly;
    repaint();
}

void RoundedPanelBase::setLayerEffectEnabled (bool shouldBeEnabled)
{
    layerEnabled = shouldBeEnabled;
    repaint();
}

void RoundedPanelBase::setFillAlphas (float startAlpha, float endAlpha)
{
    // Nothing clears this flag again, so once called the panel stays with the palette fill; later
    // calls only change the alphas. Outline-only mode still suppresses that fill.
    fillAlphasSet = true;
    fillAlphaStart = juce::jlimit (0.0f, 1.0f, startAlpha);
    fillAlphaEnd = juce::jlimit (0.0f, 1.0f, endAlpha);
    repaint();
}

// An outline-only card with a border still gets its backing layer; only one that has no border
// either is left out.
bool RoundedPanelBase::drawsBackingLayer() const
{
    return layerEnabled && Theme::Colours::panelBackingFlag && ! isEmptyOutline();
}

// Looks through all ancestors, not just the direct parent, so plain components in between do not
// matter. An empty outline is passed over and the search goes on above it. An ancestor counts even
// when it draws no backing layer itself.
bool RoundedPanelBase::isNestedInDrawingCard() const
{
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* card = dynamic_cast<const RoundedPanelBase*> (c); card != nullptr && ! card->isEmptyOutline())
            return true;

    return false;
}

void RoundedPanelBase::setCardCached (bool shouldBeCached)
{
    cardCached = shouldBeCached;
    // Dropping the image and key in both directions frees the memory when caching goes off and
    // forces a fresh drawing when it comes on.
    cardImage = {};
    cardImageKey.clear();
    repaint();
}

// Any new value that paintCard reads must be added here, or a cached card keeps showing the old
// pixels after it changes. Theme changes are noticed this way too, since the colours themselves
// are in the key.
std::vector<juce::uint32> RoundedPanelBase::makeCardKey (float scale) const
{
    using namespace WidgetColours;
    // Copies the bit pattern, so that even the smallest change of a float counts as different; a
    // plain conversion would turn 0.3 and 0.8 both into 0.
    auto bits = [] (float f)
    {
        juce::uint32 u;
        std::memcpy (&u, &f, sizeof (u));
        return u;
    };

    const auto& palette = Theme::ThemeManager::getInstance().getBasePalette();
    const auto backing = drawsBackingLayer();
    // Nesting affects the pixels only when a backing layer is drawn, so the walk up the parents is
    // skipped otherwise.
    const auto nested = backing && isNestedInDrawingCard();

    // The flags share one number, a bit each: custom alphas (2) with a backing layer (4) on a card
    // that is neither outline-only nor nested give 6.
    return { (juce::uint32) getWidth(), (juce::uint32) getHeight(), bits (scale), bits (cornerRadius), bits (borderThickness),
        (juce::uint32) ((outlineOnly ? 1 : 0) | (fillAlphasSet ? 2 : 0) | (backing ? 4 : 0) | (nested ? 8 : 0)), bits (fillAlphaStart),
        bits (fillAlphaEnd), backingStart.getARGB(), backingEnd.getARGB(), nestedBackingStart.getARGB(), nestedBackingEnd.getARGB(),
        palette.backgroundDeep.getARGB(), palette.panelTint.getARGB(), cardFillStart.getARGB(), cardFillEnd.getARGB(),
        glassBorderStart.getARGB(), glassBorderNear.getARGB(), glassBorderFar.getARGB(), glassBorderEnd.getARGB() };
}

void RoundedPanelBase::paint (juce::Graphics& g)
{
    if (! cardCached)
    {
        paintCard (g);
        paintContent (g);
        return;
    }

    // The image is made in physical pixels to stay sharp: a 300 by 200 panel at scale 1.5 gets 450
    // by 300. Moving to a display with another scale changes the key and so redraws it.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt ((float) getWidth() * scale), height = juce::roundToInt ((float) getHeight() * scale);

    if (width > 0 && height > 0)
    {
        if (auto key = makeCardKey (scale); key != cardImageKey || ! cardImage.isValid())
        {
            // Cleared to transparent, because the areas outside the rounded corners are never
            // painted and must let the parent show through.
            cardImage = juce::Image (juce::Image::ARGB, width, height, true);
            juce::Graphics imageGraphics (cardImage);
            // Lets paintCard keep working in logical coordinates, the same as when it draws
            // directly to the screen.
            imageGraphics.addTransform (juce::AffineTransform::scale (scale));
            paintCard (imageGraphics);
            cardImageKey = std::move (key);
        }

        // Under a display that repaints every frame: straight into the target where it can
        // (one pixel per target pixel, at 1x or 2x alike).
        const auto toLogical = juce::AffineTransform::scale (1.0f / scale);
        if (! DirectImageDraw::drawTransformed (g, cardImage, toLogical))
            g.drawImageTransformed (cardImage, toLogical);
    }

    paintContent (g);
}

void RoundedPanelBase::paintCard (juce::Graphics& g)
{
    using namespace WidgetColours;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> card (0.0f, 0.0f, w, h);
    // Limits the radius to half the shorter side: a radius of 15 on a 100 by 20 card becomes 10,
    // which gives a pill shape.
    const auto r = juce::jmin (cornerRadius, w * 0.5f, h * 0.5f);
    const juce::Point<float> topLeft (0.0f, 0.0f), bottomRight (w, h);

    const auto backing = drawsBackingLayer();

    if (backing)
    {
        const auto nested = isNestedInDrawingCard();
        g.setGradientFill (makeLinearGradient (nested ? nestedBackingStart : backingStart, topLeft,
            nested ? nestedBackingEnd : backingEnd, bottomRight));
        g.fillRoundedRectangle (card, r);
    }

    if (! outlineOnly)
    {
        // Custom alphas are painted even over a backing layer, whereas the default card fill is
        // used only when there is none, so the backing then stands in for it.
        if (fillAlphasSet)
        {
            const auto& palette = Theme::ThemeManager::getInstance().getBasePalette();
            g.setGradientFill (makeLinearGradient (palette.backgroundDeep.withAlpha (alphaByteFromFraction (fillAlphaStart)), topLeft,
                palette.panelTint.withAlpha (alphaByteFromFraction (fillAlphaEnd)), bottomRight));
            g.fillRoundedRectangle (card, r);
        }
        else if (! backing)
        {
            g.setGradientFill (makeLinearGradient (cardFillStart, topLeft, cardFillEnd, bottomRight));
            g.fillRoundedRectangle (card, r);
        }
    }

    if (borderThickness > 0.0f)
    {
        g.setGradientFill (makeGlassBorderGradient (topLeft, bottomRight));
        // The stroke is centred on the component's edge and clipped there, so about half of the
        // thickness is visible.
        g.drawRoundedRectangle (card, r, borderThickness);
    }
}
