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
    picture = {};
    repaint();
}

void DynamicBackgroundContainer::stopAnimation() {}

void DynamicBackgroundContainer::startAnimation() {}

void DynamicBackgroundContainer::paint (juce::Graphics& g)
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    // A still picture: drawn once for its size and theme, then only copied.
    const auto& palette = Theme::ThemeManager::getInstance().getBasePalette();
    const std::array<juce::uint32, 3> colours { palette.backgroundRaised.getARGB(), palette.backgroundDeep.getARGB(),
        palette.accentPrimary.getARGB() };
    if (! picture.isValid() || picture.getWidth() != getWidth() || picture.getHeight() != getHeight() || colours != pictureColours)
    {
        picture = renderPicture (getWidth(), getHeight());
        pictureColours = colours;
    }

    g.drawImageAt (picture, 0, 0);
}

juce::Image DynamicBackgroundContainer::renderPicture (int width, int height) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();
    const auto& palette = Theme::ThemeManager::getInstance().getBasePalette();

    if (roundedCorners && cornerRadius > 0.0f)
    {
        juce::Path outline;
        outline.addRoundedRectangle (bounds, cornerRadius);
        g.reduceClipRegion (outline);
    }

    g.setGradientFill (juce::ColourGradient (palette.backgroundRaised, bounds.getX(), bounds.getY(), palette.backgroundDeep,
        bounds.getRight(), bounds.getBottom(), false));
    g.fillRect (bounds);

    const auto centre = juce::Point<float> (bounds.getWidth() * 0.3f, bounds.getHeight() * 0.25f);
    const auto radius = juce::jmax (bounds.getWidth(), bounds.getHeight()) * 0.7f;
    g.setGradientFill (juce::ColourGradient (palette.accentPrimary.withAlpha (0.14f), centre, palette.accentPrimary.withAlpha (0.0f),
        centre.translated (radius, 0.0f), true));
    g.fillRect (bounds);
    return image;
}

void DynamicBackgroundContainer::refreshTheme()
{
    picture = {};
    repaint();
}
