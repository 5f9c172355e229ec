#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A translucent card that shows a blurred, desaturated, grain-textured and tinted copy of
    what lies behind it, inside a rounded outline with a gradient border and a soft highlight.
    Its owner places it, then asks it to capture the area of the parent it covers; until then,
    and after every resize or move, it shows a plain fallback fill. The card renders itself once
    into an image at the display's pixel scale and only blits it until something changes.
    Message thread only.
*/
class FrostedGlassCard : public juce::Component,
                         public juce::Timer
{
public:
    enum class FallbackStyle : juce::int32
    {
        Plain = 0,
        Strong = 1
    };

    enum class BorderStyle : juce::int32
    {
        ThreeStop = 0,
        FourStop = 1
    };

    FrostedGlassCard();
    ~FrostedGlassCard() override;

    /** The stronger look of drawers: a larger blur, no tint, the glass border. */
    void setStrongStyle();

    /** Snapshots the area of the source (in its coordinates, clipped to it) with this card
        hidden, blurs and desaturates it. Does nothing for a missing source, an empty area, or
        while another capture is running. */
    void captureBackground (juce::Component* source, juce::Rectangle<int> area);

    /** Keep the blur when the card is resized or moved (the owner captures again itself). */
    void setKeepBlurOnResize (bool shouldKeep) noexcept { keepBlurOnResize = shouldKeep; }
    /** The source of the timer-driven capture (null: the parent). */
    void setCaptureSource (juce::Component* source) noexcept { captureSource = source; }
    /** The component hidden while capturing (null: this card). */
    void setAlphaTarget (juce::Component* target) noexcept { alphaTarget = target; }

    bool hasBlur() const noexcept { return blurValid; }
    const juce::Image& getBlurredImage() const noexcept { return blurredImage; }
    bool isRenderCacheValid() const noexcept { return cacheValid; }
    int getBlurRadius() const noexcept { return blurRadius; }
    /** The radius the blur runs with at the capture scale: at least 1. */
    int getEffectiveBlurRadius() const noexcept;
    float getCornerRadius() const noexcept { return cornerRadius; }
    float getBorderThickness() const noexcept { return borderThickness; }
    FallbackStyle getFallbackStyle() const noexcept { return fallbackStyle; }
    BorderStyle getBorderStyle() const noexcept { return borderStyle; }
    juce::Colour getTint() const noexcept { return tint; }

    void setBlurRadius (int radius);

    /** Frosted mode (desaturation by the factor, grain, tint over the blur, highlight); the
        factor applies from the next capture. */
    void setFrosted (bool shouldBeFrosted, float saturationFactor);
    /** The colour laid over the blur. */
    void setTint (juce::Colour newTint);
    /** The grain texture's opacity, 0 to 1. */
    void setNoiseAmount (float amount);
    /** The soft radial highlight. */
    void setSheen (bool shouldDrawSheen);
    void setCornerRadius (float radius);
    /** The gradient outline. */
    void setBorderDrawn (bool shouldDrawBorder);
    /** The solid fill shown while there is no blur; without it the card stays clear then. */
    void setFallbackFill (bool shouldFill);
    /** Drops the rendered picture of the card (it is drawn again at the next paint), keeping
        the blur. For owners that hide the card for a while. */
    void clearCachedLayer();

    bool isFrosted() const noexcept { return frosted; }
    float getSaturation() const noexcept { return saturation; }
    float getNoiseAmount() const noexcept { return grainOpacity; }
    bool hasSheen() const noexcept { return drawHighlight; }
    bool isBorderDrawn() const noexcept { return drawBorder; }
    bool hasFallbackFill() const noexcept { return fallbackFill; }

    /** The solid colour shown while there is no blur. */
    juce::Colour getFallbackColour() const;

    /** The process's 64 by 64 grain texture. */
    static const juce::Image& getGrainTexture();

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void timerCallback() override;

    /** Draws the card's content after the card; does nothing by default. */
    virtual void paintContent (juce::Graphics&) {}

private:
    void boundsChanged();
    void invalidate();
    /** The card at this pixel size (the component's size times the scale). */
    juce::Image renderCard (int width, int height, float scale) const;

    int blurRadius = 20;
    float captureScale = 0.25f;
    float saturation = 0.7f;
    float grainOpacity = 0.03f;
    juce::Colour tint;
    float cornerRadius = 12.0f;
    bool drawBorder = true;
    bool drawHighlight = true;
    bool fallbackFill = true;
    float borderThickness = 2.0f;
    FallbackStyle fallbackStyle = FallbackStyle::Plain;
    BorderStyle borderStyle = BorderStyle::ThreeStop;
    bool frosted = true;
    juce::Image blurredImage;
    bool blurValid = false;
    juce::Image renderCache;
    bool cacheValid = false;
    float cacheScale = 1.0f;
    juce::Rectangle<int> cacheBounds;
    juce::Component::SafePointer<juce::Component> captureSource;
    juce::Component::SafePointer<juce::Component> alphaTarget;
    bool keepBlurOnResize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrostedGlassCard)
};
