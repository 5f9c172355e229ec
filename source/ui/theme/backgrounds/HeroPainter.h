#pragma once

#include "ui/theme/backgrounds/HeroBackground.h"

#include <functional>

namespace HeroBackground
{
/** Draws the hero scene of one picture style for one component: keeps the style of the
    current theme, the recoloured picture (the raw one as a placeholder until the themed one
    arrives) and the scene rendered once per size at device pixels. Follows theme changes
    through the theme manager. Message thread. */
class Painter : public juce::ChangeListener
{
public:
    Painter (juce::Component& owner, const WaveArt& art);
    ~Painter() override;

    /** Called when a recoloured picture replaced the shown one, or the theme changed. */
    std::function<void()> onLayerChanged;

    /** Takes the theme manager's seeds; `notify` repaints the owner and calls onLayerChanged. */
    void refreshStyle (bool notify);
    /** Asks for the themed picture when it is not there yet and the owner has a size. */
    void ensureWaveLayer();
    void paint (juce::Graphics& g, juce::Rectangle<float> bounds);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    bool isLayerReady() const noexcept { return layerReady; }
    const Style& getStyle() const noexcept { return style; }
    const juce::Image& getWaveLayer() const noexcept { return waveLayer; }

private:
    juce::Component& owner;
    float brightness = 1.15f;
    bool mirrored = true;
    WaveArt waveArt;
    Style style;
    juce::Image waveLayer, frame;
    bool layerReady = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Painter)
    JUCE_DECLARE_NON_COPYABLE (Painter)
};
} // namespace HeroBackground
