/*
 * Parses SVG text into drawables and swaps their known colours for one colour. Parsing failures
 * and missing input come out as null, so callers test the result before drawing.
 */
#include "ui/foundation/widgets/IconHelpers.h"

#include "ui/foundation/widgets/WidgetColours.h"

std::unique_ptr<juce::Drawable> createIconFromSvg (const juce::String& svgText, juce::Colour colour)
{
    if (svgText.isEmpty())
        return {};

    const auto xml = juce::parseXML (svgText);

    if (xml == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);

    if (drawable != nullptr)
        recolourIcon (*drawable, colour);

    return drawable;
}

void recolourIcon (juce::Drawable& drawable, juce::Colour colour)
{
    // The theme colours are read at each call, so an icon coloured earlier can be recoloured again
    // as long as its colour is still one of these four.
    const juce::Colour replaced[] = { juce::Colour (0xFF000000), juce::Colour (0xFFFFFFFF), WidgetColours::text.get(),
        WidgetColours::icon.get() };

    for (auto original : replaced)
        if (original != colour)
            drawable.replaceColour (original, colour);
}

std::unique_ptr<juce::Drawable> copyRecolouredIcon (const juce::Drawable* drawable, juce::Colour colour)
{
    if (drawable == nullptr)
        return {};

    // Works on a copy so the caller's drawable keeps its colours for the next paint.
    auto copy = drawable->createCopy();
    recolourIcon (*copy, colour);
    return copy;
}

juce::String makeIconSvg (const juce::String& pathData, const juce::String& backgroundPath)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
           "<path d=\""
           + backgroundPath + "\" fill=\"none\"/><path d=\"" + pathData + "\" fill=\"white\"/></svg>";
}
