#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Starburst": rays fanning from a drifting centre over a glowing core.
    Theme colours are read at every paint; the twin "StarburstRaysBackgroundQuarn" draws the same pattern
    in fixed greys and slates on black. Message thread. */
class StarburstRaysBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

protected:
    struct Palette
    {
        juce::Colour base, core, rays[4], fineRays, washTopLeft, washBottomRight;
    };

    virtual Palette getPalette() const;
};

class StarburstRaysBackgroundQuarn : public StarburstRaysBackground
{
public:
    using StarburstRaysBackground::StarburstRaysBackground;

protected:
    Palette getPalette() const override;
};
