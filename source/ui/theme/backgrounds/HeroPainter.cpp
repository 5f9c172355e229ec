/*
 * Keeps one component's hero scene up to date and draws it from a prerendered frame. refreshStyle
 * derives the style from the theme and looks for its picture in WaveLayerCache; if there is none,
 * ensureWaveLayer requests it and the completion callback swaps it in. Whatever changes the style
 * or the picture also clears frame, which makes the next paint render the scene again.
 */
#include "ui/theme/backgrounds/HeroPainter.h"

#include "ui/theme/ThemeManager.h"
#include "ui/theme/backgrounds/WaveLayerCache.h"

namespace HeroBackground
{
// The owner is held by reference and must outlive the painter. The first refresh does not notify,
// as onLayerChanged cannot be set yet.
Painter::Painter (juce::Component& ownerToUse, const WaveArt& art)
    : owner (ownerToUse)
    , waveArt (art)
{
    style.waveArt = art;
    refreshStyle (false);
    Theme::ThemeManager::getInstance().addChangeListener (this);
}

Painter::~Painter()
{
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    // Makes the weak references in pending build callbacks return null, so a picture that arrives
    // later does not touch a destroyed painter.
    masterReference.clear();
    waveLayer = {};
    frame = {};
}

void Painter::refreshStyle (bool notify)
{
    style = makeStyle (Theme::ThemeManager::getInstance().getSeeds(), mirrored, brightness);
    // makeStyle fills in record 0, so the painter's own picture is put back before the cache is
    // searched.
    style.waveArt = waveArt;
    frame = {};

    auto* cache = WaveLayerCache::getInstance();
    auto picture = cache->find (style);

    // The default theme differs from the raw picture only by the brightness lift: cheap
    // enough to build here, so the first paint already shows it.
    if (! picture.isValid() && style.seeds.isDefault() && style.lightAmount <= 0.0001f)
    {
        picture = cache->buildThemedWave (style);
        cache->store (style, picture);
    }

    waveLayer = picture;
    layerReady = picture.isValid();
    if (! layerReady)
    {
        // The raw picture fills in while layerReady stays false, which lets later calls of
        // ensureWaveLayer ask for the themed one.
        waveLayer = cache->getDecoded (waveArt);
        ensureWaveLayer();
    }

    if (notify)
    {
        if (owner.isShowing())
            owner.repaint();
        if (onLayerChanged)
            onLayerChanged();
    }
}

// An owner without a size makes no request; paint calls this again once there is something to
// draw.
void Painter::ensureWaveLayer()
{
    if (layerReady || owner.getWidth() <= 0 || owner.getHeight() <= 0)
        return;

    // The callback carries a copy of the style it was asked for. If the theme has changed
    // meanwhile, the styles differ and the result is ignored, as refreshStyle has already dealt
    // with the newer one.
    WaveLayerCache::getInstance()->buildThemedWaveAsync (style, [safe = juce::WeakReference<Painter> (this), wanted = style]
        {
            auto* painter = safe.get();
            if (painter == nullptr || ! styleEquals (painter->style, wanted))
                return;

            if (auto picture = WaveLayerCache::getInstance()->find (wanted); picture.isValid())
            {
                if (picture != painter->waveLayer)
                    painter->waveLayer = picture;
                painter->layerReady = true;
                painter->frame = {};
                painter->owner.repaint();
                if (painter->onLayerChanged)
                    painter->onLayerChanged();
            }
            else
            {
                painter->layerReady = false;
                painter->ensureWaveLayer();
            } });
}

void Painter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &Theme::ThemeManager::getInstance())
        refreshStyle (true);
}

void Painter::paint (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    ensureWaveLayer();
    if (bounds.isEmpty())
        return;

    // The frame is made in device pixels to stay sharp: bounds of 200 x 100 at a scale of 1.5 give
    // 300 x 150, which the transform below shrinks back to 200 x 100.
    const auto scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto pw = juce::roundToInt (bounds.getWidth() * scale), ph = juce::roundToInt (bounds.getHeight() * scale);

    if ((! frame.isValid() || frame.getWidth() != pw || frame.getHeight() != ph) && pw >= 1 && ph >= 1)
    {
        frame = juce::Image (juce::Image::ARGB, pw, ph, true);
        juce::Graphics fg (frame);
        Renderer::render (fg, { 0.0f, 0.0f, (float) pw, (float) ph }, style, waveLayer);
    }

    if (frame.isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (frame, juce::AffineTransform::scale (bounds.getWidth() / (float) pw, bounds.getHeight() / (float) ph)
                                           .translated (bounds.getX(), bounds.getY()));
    }
    else
    {
        // With no frame to draw, the area gets the same brightened base colour that the renderer
        // uses as backdrop.
        g.setColour (style.baseColour.withBrightness (juce::jmin (1.0f, style.baseColour.getBrightness() * style.brightness)));
        g.fillRect (bounds);
    }
}
} // namespace HeroBackground
