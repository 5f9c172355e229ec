/*
 * Paints a button as a pill from the current theme colours, ignoring the background colour and
 * pressed state passed in.
 */
#include "ui/signin/SignupActionButtonLookAndFeel.h"

#include "ui/signin/SignInColours.h"

void SignupActionButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
    bool highlighted, bool)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // The outline path sits half a pixel inside each edge; the clamps keep a zero-sized button
    // from giving a negative rectangle.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const auto radius = r.getHeight() * 0.5f;

    const auto fill = SignInColours::dialogBackground.get();
    g.setColour (highlighted ? fill.brighter (0.1f) : fill);
    g.fillRoundedRectangle (r, radius);

    const auto accent = SignInColours::primaryAccent.get();
    g.setGradientFill (juce::ColourGradient (accent, 0.5f, 0.5f, accent.darker (0.3f), w - 0.5f, h - 0.5f, false));
    g.drawRoundedRectangle (r, radius, 2.0f);
}
