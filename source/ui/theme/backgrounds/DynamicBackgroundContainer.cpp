#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

#include "ui/theme/ThemeManager.h"

DynamicBackgroundContainer::DynamicBackgroundContainer (juce::AudioProcessorValueTreeState& p, bool shouldForceStatic)
    : parameters (p)
    , forceStatic (shouldForceStatic)
{
    setName ("DynamicBackgroundContainer");
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
}

DynamicBackgroundContainer::~DynamicBackgroundContainer() = default;

void DynamicBackgroundContainer::setSourceAndRefresh (DisplayState* primary)
{
    primarySource = primary;
    repaint();
}

void DynamicBackgroundContainer::setSecondarySource (StereoPairFifo* secondary)
{
    secondarySource = secondary;
    repaint();
}

void DynamicBackgroundContainer::setCornerStyle (bool rounded, float radius)
{
    roundedCorners = rounded;
    cornerRadius = radius;
    repaint();
}

void DynamicBackgroundContainer::stopAnimation() {}

void DynamicBackgroundContainer::startAnimation() {}

void DynamicBackgroundContainer::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    if (bounds.isEmpty())
        return;

    const auto& palette = Theme::ThemeManager::getInstance().getBasePalette();

    juce::Path outline;
    if (roundedCorners && cornerRadius > 0.0f)
    {
        outline.addRoundedRectangle (bounds, cornerRadius);
        g.reduceClipRegion (outline);
    }

    g.setGradientFill (juce::ColourGradient (palette.backgroundRaised, bounds.getX(), bounds.getY(), palette.backgroundDeep,
        bounds.getRight(), bounds.getBottom(), false));
    g.fillRect (bounds);

    const auto centre = juce::Point<float> (bounds.getX() + bounds.getWidth() * 0.3f, bounds.getY() + bounds.getHeight() * 0.25f);
    const auto radius = juce::jmax (bounds.getWidth(), bounds.getHeight()) * 0.7f;
    g.setGradientFill (juce::ColourGradient (palette.accentPrimary.withAlpha (0.14f), centre, palette.accentPrimary.withAlpha (0.0f),
        centre.translated (radius, 0.0f), true));
    g.fillRect (bounds);
}

void DynamicBackgroundContainer::refreshTheme()
{
    repaint();
}
