#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The rounded card most panels are drawn on: a diagonal gradient fill, an optional backing
    layer, a gradient border, then the subclass's own content through paintContent.

    It copies no colours: the colour table, the theme palette and the panel-backing switch are
    read at every paint, so a repaint after a theme change is all it needs. Message thread only.
*/
class RoundedPanelBase : public juce::Component
{
public:
    /** Most panels use 15. */
    explicit RoundedPanelBase (float cornerRadius);
    ~RoundedPanelBase() override;

    void setCornerRadius (float radius);
    /** 0 or less draws no border. */
    void setBorderThickness (float thickness);
    /** No gradient fill, only the border (and the backing layer when enabled). */
    void setOutlineOnly (bool shouldBeOutlineOnly);
    /** Allows the backing layer, which shows only while the theme's panel-backing switch is on. */
    void setLayerEffectEnabled (bool shouldBeEnabled);
    /** Fills with the theme palette's dark base and panel tint at these alphas (clamped to 0..1)
        instead of the default card colours. */
    void setFillAlphas (float startAlpha, float endAlpha);

    float getCornerRadius() const noexcept { return cornerRadius; }
    float getBorderThickness() const noexcept { return borderThickness; }
    bool isOutlineOnly() const noexcept { return outlineOnly; }
    bool isLayerEffectEnabled() const noexcept { return layerEnabled; }
    bool hasFillAlphas() const noexcept { return fillAlphasSet; }
    float getFillAlphaStart() const noexcept { return fillAlphaStart; }
    float getFillAlphaEnd() const noexcept { return fillAlphaEnd; }

    /** Keeps the card itself (fill, backing layer, border) in an image that is drawn again only
        when its size, scale, settings or colours change, so that repainting a part of a large
        card (a knob or meter on it moving) copies pixels instead of filling gradients. Costs
        an image of the card's size; off by default. */
    void setCardCached (bool shouldBeCached);
    bool isCardCached() const noexcept { return cardCached; }

    /** An outline-only card without a border: it draws nothing of its own. */
    bool isEmptyOutline() const noexcept { return outlineOnly && borderThickness <= 0.0f; }

    /** Whether a card of this size would draw its backing layer now, and whether as nested. */
    bool drawsBackingLayer() const;
    bool isNestedInDrawingCard() const;

    void paint (juce::Graphics&) override;

    /** Draws the panel's content over the card; does nothing by default. */
    virtual void paintContent (juce::Graphics&) {}

private:
    void paintCard (juce::Graphics&);
    /** Everything the card's pixels depend on, so that a changed value redraws the cache. */
    std::vector<juce::uint32> makeCardKey (float scale) const;

    float cornerRadius;
    float borderThickness = 1.0f;
    bool outlineOnly = false;
    bool layerEnabled = false;
    bool fillAlphasSet = false;
    float fillAlphaStart = 0.8f;
    float fillAlphaEnd = 0.3f;

    bool cardCached = false;
    juce::Image cardImage;
    std::vector<juce::uint32> cardImageKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedPanelBase)
};
