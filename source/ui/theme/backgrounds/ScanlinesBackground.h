#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Scanlines": two soft glows under scrolling horizontal lines, a brighter line stepping through every eighth one and a sweeping band.
    Theme colours are read at every paint; the twin "ScanlinesBackgroundQuarn" draws the same pattern
    in fixed greys and slates on black. Message thread. */
class ScanlinesBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

protected:
    struct Palette
    {
        juce::Colour base, glow1, glow2, lines[3], sweep;
    };

    virtual Palette getPalette() const;
};

class ScanlinesBackgroundQuarn : public ScanlinesBackground
{
public:
    using ScanlinesBackground::ScanlinesBackground;

protected:
    Palette getPalette() const override;
};
