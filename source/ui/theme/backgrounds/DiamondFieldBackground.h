#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Diamonds": a 12 x 8 field of small diamonds that brighten near a wandering focus.
    Theme colours are read at every paint; the twin "DiamondFieldBackgroundQuarn" draws the same pattern
    in fixed greys and slates on black. Message thread. */
class DiamondFieldBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

protected:
    struct Palette
    {
        juce::Colour base, diamonds[5], shadow, washBottomRight, washTopLeft;
        bool brightened = true; // brighter diamonds over a drop shadow
    };

    virtual Palette getPalette() const;
};

class DiamondFieldBackgroundQuarn : public DiamondFieldBackground
{
public:
    using DiamondFieldBackground::DiamondFieldBackground;

protected:
    Palette getPalette() const override;
};
