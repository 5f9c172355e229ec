#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"
#include "ui/theme/backgrounds/HeroPainter.h"

/** The hero picture styles (23 to 26): the scene of one wave picture, still (no timer), drawn
    by its painter. When the recoloured picture for a new theme arrives it calls
    onContentChanged, so a frozen container takes its snapshot again. Message thread. */
class TessalyHeroBackground : public BackgroundStyleBase
{
public:
    TessalyHeroBackground (bool, const HeroBackground::WaveArt& art, bool);
    ~TessalyHeroBackground() override;

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

    HeroBackground::Painter& getPainter() noexcept { return painter; }

private:
    HeroBackground::Painter painter;
};
