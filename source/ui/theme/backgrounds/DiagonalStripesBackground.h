#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Stripes": slowly rocking diagonal stripes with a fine cross-hatch.
    Theme colours are read at every paint; the twin "DiagonalStripesBackgroundQuarn" draws the same pattern
    in fixed greys and slates on black. Message thread. */
class DiagonalStripesBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

protected:
    struct Palette
    {
        juce::Colour base, glow1, glow2, stripes[5], hatch, washTopLeft, washBottomRight;
    };

    virtual Palette getPalette() const;
};

class DiagonalStripesBackgroundQuarn : public DiagonalStripesBackground
{
public:
    using DiagonalStripesBackground::DiagonalStripesBackground;

protected:
    Palette getPalette() const override;
};
