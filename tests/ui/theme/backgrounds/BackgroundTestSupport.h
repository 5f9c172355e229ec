#pragma once

#include "support/BareProcessor.h"
#include "ui/theme/backgrounds/AtmosphericBackground.h"
#include "ui/theme/backgrounds/BackgroundStyleBase.h"
#include "ui/theme/backgrounds/DynamicBackgroundContainer.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <memory>

/*  Helpers of the background tests: a parameter tree with the two background parameters, the
    style names in choice order, frames drawn at a chosen phase and PNGs under
    <build>/test-output/backgrounds. */
namespace BackgroundTest
{
inline const juce::StringArray& styleNames()
{
    static const juce::StringArray names { "Orbs", "Diamonds", "Scanlines", "Starburst", "Aurora", "Matrix", "Rings", "Hexagons", "Stripes",
        "Bokeh", "Grain", "Orbs B", "Diamonds B", "Scanlines B", "Starburst B", "Aurora B", "Matrix B", "Rings B", "Hexagons B", "Stripes B",
        "Bokeh B", "Grain B", "Crossfeed", "Tessaly", "Sound Ripples", "Synth Terrain", "Vira Hearing Pulse" };
    return names;
}

/** A processor whose tree holds "backgroundStyle" and "bgAnimationPaused" as the product declares them. */
struct Parameters
{
    explicit Parameters (bool withPausedParameter = true)
        : state (processor, nullptr, "Parameters", makeLayout (withPausedParameter))
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (bool withPausedParameter)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID ("backgroundStyle", 0), "Background Style", styleNames(), 0));
        if (withPausedParameter)
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID ("bgAnimationPaused", 0), "Background Animation Paused", true));
        return layout;
    }

    void set (const char* id, float plainValue)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    BareProcessor processor;
    juce::AudioProcessorValueTreeState state;
};

/** Sets the stored phase (minutes) of any style. */
inline void setPhase (juce::Component& style, float minutes)
{
    if (auto* base = dynamic_cast<BackgroundStyleBase*> (&style))
        base->setStoredAnimationTime (minutes);
    else if (auto* orbs = dynamic_cast<AtmosphericBackground*> (&style))
        orbs->setStoredAnimationTime (minutes);
}

/** One frame of a style at a size and phase, drawn as the container's snapshot would be. */
inline juce::Image frame (juce::Component& style, int width, int height, float minutes = 0.0f)
{
    style.setBounds (0, 0, width, height);
    setPhase (style, minutes);
    return style.createComponentSnapshot (style.getLocalBounds(), true, 1.0f);
}

inline void savePng (const juce::Image& image, const juce::String& name)
{
    WidgetTest::savePng (image, name, "backgrounds");
}

/** The number of distinct colours among every 7th pixel: 1 for a uniform image. */
inline int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> seen;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            seen.insert (image.getPixelAt (x, y).getARGB());
    return (int) seen.size();
}

} // namespace BackgroundTest
