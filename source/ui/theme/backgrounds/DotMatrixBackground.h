#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Matrix": a 24-pixel grid of dots whose size, brightness and hue ripple out from two moving sources.
    Theme colours are read at every paint; the twin "DotMatrixBackgroundQuarn" draws the same pattern
    in fixed greys and slates on black. Message thread. */
class DotMatrixBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

protected:
    struct Palette
    {
        juce::Colour base, glow1, glow2, dotA, dotB, dotC;
    };

    virtual Palette getPalette() const;
};

class DotMatrixBackgroundQuarn : public DotMatrixBackground
{
public:
    using DotMatrixBackground::DotMatrixBackground;

protected:
    Palette getPalette() const override;
};
