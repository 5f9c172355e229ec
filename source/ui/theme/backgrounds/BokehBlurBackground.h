#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Bokeh": ten soft out-of-focus discs drifting on a dark gradient, under a vignette.
    Theme colours are read at every paint; the twin "BokehBlurBackgroundQuarn" draws the same pattern
    in fixed greys and slates on black. Message thread. */
class BokehBlurBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

protected:
    struct Palette
    {
        juce::Colour baseTop, baseBottom, discs[10], vignetteCentre, vignetteEdge;
    };

    virtual Palette getPalette() const;
};

class BokehBlurBackgroundQuarn : public BokehBlurBackground
{
public:
    using BokehBlurBackground::BokehBlurBackground;

protected:
    Palette getPalette() const override;
};
