/*
 * Assembles a complete SVG text on each call by wrapping path data. Most of the shapes go through
 * makeIconSvg, while the padlock and right arrow use the local blackIconSvg.
 */
#include "ui/foundation/widgets/WidgetIcons.h"

#include "ui/foundation/widgets/IconHelpers.h"

namespace
{
// The second path has no fill attribute, and SVG then paints it black. pathData goes in unescaped,
// so it must not contain a double quote.
juce::String blackIconSvg (const char* pathData)
{
    return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
                         "<path d=\"M0 0h24v24H0z\" fill=\"none\"/><path d=\"")
           + pathData + "\"/></svg>";
}
} // namespace

namespace WidgetIcons
{
juce::String power()
{
    return makeIconSvg ("M13 3h-2v10h2V3zm4.83 2.17l-1.42 1.42C17.99 7.86 19 9.81 19 12c0 3.87-3.13 7-7 7s-7-3.13-7-7"
                        "c0-2.19 1.01-4.14 2.58-5.42L6.17 5.17C4.23 6.82 3 9.26 3 12c0 4.97 4.03 9 9 9s9-4.03 9-9"
                        "c0-2.74-1.23-5.18-3.17-6.83z");
}

juce::String chevronDown()
{
    return makeIconSvg ("M20.13 7.67L21.9 9.44 12 19.34l-9.9-9.9 1.77-1.77L12 15.8z");
}

juce::String arrowUp()
{
    return makeIconSvg ("M7.41 15.41L12 10.83l4.59 4.58L18 14l-6-6-6 6z");
}

juce::String arrowDown()
{
    return makeIconSvg ("M7.41 8.59L12 13.17l4.59-4.58L18 10l-6 6-6-6 1.41-1.41z", "M0 0h24v24H0V0z");
}

juce::String copy()
{
    // The last subpath runs opposite to the sheet's outline, which leaves the sheet hollow under
    // SVG's default nonzero fill rule.
    return makeIconSvg ("M16 1H4c-1.1 0-2 .9-2 2v14h2V3h12V1zm3 4H8c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h11c1.1 0 2-.9 2-2V7"
                        "c0-1.1-.9-2-2-2zm0 16H8V7h11v14z");
}

juce::String undo()
{
    // The space ending the first literal matters: joined without it, 2.31 and 7.6 would read as
    // 2.317 and .6.
    return makeIconSvg ("M12.5 8c-2.65 0-5.05.99-6.9 2.6L2 7v9h9l-3.62-3.62c1.39-1.16 3.16-1.88 5.12-1.88 3.54 0 6.55 2.31 "
                        "7.6 5.5l2.37-.78C21.08 11.03 17.15 8 12.5 8z");
}

juce::String redo()
{
    return makeIconSvg ("M18.4 10.6C16.55 8.99 14.15 8 11.5 8c-4.65 0-8.58 3.03-9.96 7.22L3.9 16c1.05-3.19 4.05-5.5 7.6-5.5 "
                        "1.95 0 3.73.72 5.12 1.88L13 16h9V7l-3.6 3.6z");
}

juce::String padlock()
{
    return blackIconSvg ("M12 17c1.1 0 2-.9 2-2s-.9-2-2-2-2 .9-2 2 .9 2 2 2zm6-9h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6"
                         "c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-1.1-.9-2-2-2zM8.9 6c0-1.71 1.39-3.1 "
                         "3.1-3.1s3.1 1.39 3.1 3.1v2H8.9V6zM18 20H6V10h12v10z");
}

juce::String arrowRight()
{
    return blackIconSvg ("M16.01 11H4v2h12.01v3L20 12l-3.99-4z");
}
} // namespace WidgetIcons
