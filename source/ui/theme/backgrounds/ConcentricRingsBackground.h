#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Rings": three sets of rings expanding from drifting centres.
    Theme colours are read at every paint; the twin "ConcentricRingsBackgroundQuarn" draws the same pattern
    in fixed greys and slates on black. Message thread. */
class ConcentricRingsBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

protected:
    struct Palette
    {
        juce::Colour base, glow1, glow2, sets[3];
    };

    virtual Palette getPalette() const;
};

class ConcentricRingsBackgroundQuarn : public ConcentricRingsBackground
{
public:
    using ConcentricRingsBackground::ConcentricRingsBackground;

protected:
    Palette getPalette() const override;
};
