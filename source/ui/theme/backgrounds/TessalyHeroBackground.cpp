/*
 * Leaves the drawing to its painter and passes the painter's layer changes on through
 * onContentChanged.
 */
#include "ui/theme/backgrounds/TessalyHeroBackground.h"

TessalyHeroBackground::TessalyHeroBackground (bool, const HeroBackground::WaveArt& art, bool)
    : BackgroundStyleBase (true)
    , painter (*this, art)
{
    painter.onLayerChanged = [this]
    {
        if (onContentChanged)
            onContentChanged();
    };
}

TessalyHeroBackground::~TessalyHeroBackground()
{
    // The callback captures this, so it is dropped before the members are destroyed.
    painter.onLayerChanged = nullptr;
}

void TessalyHeroBackground::paint (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    painter.paint (g, getLocalBounds().toFloat());
}

void TessalyHeroBackground::visibilityChanged()
{
    if (isShowing())
        painter.ensureWaveLayer();
}
