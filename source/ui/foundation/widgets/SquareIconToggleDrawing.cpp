/*
 * Recolours a copy of an icon, fits it into a centred square of the button and draws it, with an
 * optional last transform from the caller.
 */
#include "ui/foundation/widgets/SquareIconToggleDrawing.h"

juce::Rectangle<float> centredIconSquare (const juce::Component& button)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto side = juce::jmin (w, h);
    return { w * 0.5f - side * 0.5f, h * 0.5f - side * 0.5f, side, side };
}

void drawSquareToggleIcon (juce::Graphics& g, const juce::Component& button, const juce::Drawable& icon, juce::Colour colour,
    const std::function<juce::AffineTransform (juce::Rectangle<float>)>& extraTransform)
{
    const auto square = centredIconSquare (button);
    // On a 40 x 30 button the square is 30 wide at (5, 0), the margin 1.5 and the area 27 x 27 at
    // (6.5, 1.5).
    const auto margin = square.getWidth() * 0.05f;
    const juce::Rectangle<float> area (square.getX() + margin, square.getY() + margin,
        juce::jmax (0.0f, square.getWidth() - 2.0f * margin), juce::jmax (0.0f, square.getHeight() - 2.0f * margin));

    // The caller's icon is const, and a recoloured original would have no black left to replace
    // next time.
    auto copy = icon.createCopy();
    copy->replaceColour (juce::Colour (0xFF000000), colour);
    copy->setTransformToFit (area, juce::RectanglePlacement::centred);

    // Appended after the fit, so the extra transform works in the button's coordinates.
    if (extraTransform)
        copy->setTransform (copy->getTransform().followedBy (extraTransform (area)));

    copy->draw (g, 1.0f);
}

std::unique_ptr<juce::Drawable> readSvgDrawable (const juce::String& svgText)
{
    const auto utf8 = svgText.toRawUTF8();
    return juce::Drawable::createFromImageData (utf8, std::strlen (utf8));
}
