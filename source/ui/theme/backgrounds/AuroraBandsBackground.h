#pragma once

#include "ui/theme/backgrounds/BackgroundStyleBase.h"

/** "Aurora": five wavy translucent bands drifting over a vertical gradient.
    Theme colours are read at every paint; the twin "AuroraBandsBackgroundQuarn" draws the same pattern
    in fixed greys and slates on black. Message thread. */
class AuroraBandsBackground : public BackgroundStyleBase
{
public:
    using BackgroundStyleBase::BackgroundStyleBase;

    void paint (juce::Graphics&) override;

protected:
    struct Palette
    {
        juce::Colour baseTop, baseBottom, bandA[5], bandB[5], topGlow;
    };

    virtual Palette getPalette() const;
};

class AuroraBandsBackgroundQuarn : public AuroraBandsBackground
{
public:
    using AuroraBandsBackground::AuroraBandsBackground;

protected:
    Palette getPalette() const override;
};
