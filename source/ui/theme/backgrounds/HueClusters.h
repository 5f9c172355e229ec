#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>

/** One dominant hue group of a picture: its mean colour and how much of the picture it covers. */
struct HueCluster
{
    juce::Colour colour { 0xff000000 };
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f, weight = 0.0f;
};

/** The two dominant hue groups of a picture, the darker first. */
struct HueClusters
{
    HueCluster dark, bright;

    /** Both clusters saturated and present: a picture worth recolouring. */
    bool canRecolour() const noexcept
    {
        return dark.weight > 0.0f && bright.weight > 0.0f && dark.saturation > 0.01f && bright.saturation > 0.01f;
    }
};

/** Looks at every 16th pixel (every 4th of every 4th row), weighting each by saturation x
    brightness, and finds the two strongest hue groups at least three of 36 hue bins apart (or
    splits the one group into dark and bright). A null picture gives two empty clusters. Any thread. */
HueClusters analyseHueClusters (const juce::Image& picture);

/** A recoloured copy of the picture: hues near each cluster move to the target's hue (by
    `hueFactor` of the distance), saturation scales to the target's, brightness is multiplied
    by `brightnessFactor`; alpha is kept. When the clusters cannot be recoloured the picture
    itself comes back (shared, unchanged). Returns a null image when `cancel` becomes set.
    Any thread: it reads only the picture it is given. */
juce::Image remapHueClusters (const juce::Image& picture, const HueClusters& analysis, juce::Colour darkTarget, juce::Colour brightTarget,
    float brightnessFactor, float hueFactor, const std::atomic<bool>* cancel = nullptr);
