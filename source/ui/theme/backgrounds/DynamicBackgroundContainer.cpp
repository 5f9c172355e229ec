#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"

#include "ui/foundation/widgets/FrostedGlassImaging.h"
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

// Both gradients are smooth: they are laid at a quarter of the resolution and stretched once,
// which costs a fraction of filling every pixel (a window resize draws the picture anew).
juce::Image DynamicBackgroundContainer::renderPicture (int width, int height) const
{
    juce::Image small (juce::Image::ARGB, juce::jmax (1, (width + 3) / 4), juce::jmax (1, (height + 3) / 4), true);
    {
        juce::Graphics g (small);
        g.addTransform (juce::AffineTransform::scale ((float) small.getWidth() / (float) width, (float) small.getHeight() / (float) height));
        const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
        const auto& palette = Theme::ThemeManager::getInstance().getBasePalette();

        g.setGradientFill (juce::ColourGradient (palette.backgroundRaised, bounds.getX(), bounds.getY(), palette.backgroundDeep,
            bounds.getRight(), bounds.getBottom(), false));
        g.fillRect (bounds);

        const auto centre = juce::Point<float> (bounds.getWidth() * 0.3f, bounds.getHeight() * 0.25f);
        const auto radius = juce::jmax (bounds.getWidth(), bounds.getHeight()) * 0.7f;
        g.setGradientFill (juce::ColourGradient (palette.accentPrimary.withAlpha (0.14f), centre, palette.accentPrimary.withAlpha (0.0f),
            centre.translated (radius, 0.0f), true));
        g.fillRect (bounds);
    }

    auto picture = FrostedGlassImaging::upscaleBilinear (small, width, height);
    if (roundedCorners && cornerRadius > 0.0f)
        FrostedGlassImaging::clipToRoundedRectangle (picture, cornerRadius);
    return picture;
}

void DynamicBackgroundContainer::refreshTheme()
{
    picture = {};
    repaint();
}
