/*
 * Turns SVG text into a drawable and paints it over a background picked by iconMode. setIconSvg
 * stores the text and rebuildIconDrawable builds the drawable; paintButton combines it with the
 * mode, padding, toggle state and disc progress. The painted result is cached as an image, so a
 * change shows only after a repaint, which the setters and the timer request. The timer runs
 * between setAnimating (true) and setAnimating (false) and advances disc, whose progress the paint
 * code only reads.
 */
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/foundation/widgets/WidgetIcons.h"

namespace
{
// Replaces the alpha the colour already carries, where withAlphaTimes scales it.
juce::Colour withAlphaFraction (juce::Colour c, float fraction)
{
    return c.withAlpha (alphaByteFromFraction (fraction));
}

/** The alpha byte times k, rounded and capped at 255. */
juce::Colour withAlphaTimes (juce::Colour c, float k)
{
    return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * k)));
}
} // namespace

ToggleIconButtonComponent::ToggleIconButtonComponent()
    : juce::Button ("PowerToggle")
{
    setClickingTogglesState (true);
    // The button is drawn from a cached image, so new state that affects the look needs a
    // repaint() to show. Button does that itself for hover, press and toggle changes.
    setBufferedToImage (true);
    setIconSvg (WidgetIcons::power());
}

ToggleIconButtonComponent::~ToggleIconButtonComponent()
{
    // Timer's own destructor runs only after disc and the other members are gone, so the ticks end
    // here first.
    stopTimer();
}

void ToggleIconButtonComponent::setIconSvg (const juce::String& svgText)
{
    if (svgText == iconSvg)
        return;

    // The rebuild reads iconSvg, so it is stored first. After an empty text, getIconSvg returns
    // empty while hasIcon can still be true.
    iconSvg = svgText;
    rebuildIconDrawable();
}

void ToggleIconButtonComponent::rebuildIconDrawable()
{
    if (iconSvg.isEmpty())
        return;

    icon = createIconFromSvg (iconSvg, WidgetColours::icon);

    if (icon != nullptr)
        repaint();
}

void ToggleIconButtonComponent::setIconMode (int mode)
{
    // Stored as given: getIconMode returns an out-of-range value unchanged, and only the switch in
    // paintButton treats it as standard.
    iconMode = mode;
    repaint();
}

void ToggleIconButtonComponent::setIconPadding (float padding)
{
    // Not clamped here; drawIcon copes with a padding too large for the button.
    iconPadding = padding;
    repaint();
}

void ToggleIconButtonComponent::setAnimating (bool shouldAnimate)
{
    if (shouldAnimate == animating)
        return;

    animating = shouldAnimate;
    // The unchanged case has returned above, so a repeated setAnimating (true) leaves a running
    // disc alone.
    disc.restart();

    if (animating)
    {
        startTimer (16);
    }
    else
    {
        stopTimer();
        // No further tick will repaint, so without this the last disc would stay in the cached
        // image.
        repaint();
    }
}

void ToggleIconButtonComponent::refreshTheme()
{
    rebuildIconDrawable();
    // The rebuild repaints only when it ends with a drawable, but the background needs the new
    // colours even without one.
    repaint();
}

void ToggleIconButtonComponent::timerCallback()
{
    if (disc.advance())
        repaint();
}

void ToggleIconButtonComponent::drawIcon (juce::Graphics& g, juce::Colour colour) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // A 40 px wide button with padding 5 leaves 30 px for the icon. At 10 px nothing is left, the
    // width becomes 0 and the icon is skipped.
    const juce::Rectangle<float> area (iconPadding, iconPadding, juce::jmax (w - 2.0f * iconPadding, 0.0f),
        juce::jmax (h - 2.0f * iconPadding, 0.0f));

    if (icon == nullptr || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // The stored drawable stays as built; each paint colours a copy, since the tint can change
    // with hover and toggle state.
    if (auto copy = copyRecolouredIcon (icon.get(), colour))
        copy->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

void ToggleIconButtonComponent::drawExpandingDisc (juce::Graphics& g) const
{
    // Switching the button on only hides the disc. The timer keeps ticking, and the disc shows
    // again once the button is off.
    if (! animating || getToggleState())
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto p = disc.getProgress();
    // Subtracting 1.4, the ring's stroke width, makes the full-grown disc end at the ring's inner
    // edge: at a width of 40 the radius reaches 18.6.
    const auto r = (w * 0.5f - 1.4f) * p;
    // Alpha holds at 0.85 for the first quarter, then falls in a straight line to 0 at full size.
    // At p = 0.625 it is 0.85 * 0.5 = 0.425.
    const auto alpha = p < 0.25f ? 0.85f : 0.85f * (1.0f - (p - 0.25f) / 0.75f);
    const juce::Point<float> c (w * 0.5f, h * 0.5f);

    g.setGradientFill (WidgetColours::makeLinearGradient (withAlphaFraction (WidgetColours::onGradientStart, alpha), { c.x - r, c.y - r },
        withAlphaFraction (WidgetColours::onGradientEnd, alpha), { c.x + r, c.y + r }));
    g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
}

void ToggleIconButtonComponent::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace WidgetColours;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto on = getToggleState();
    // Inset by half of the 1.4 stroke, so a ring drawn on this edge spans 0 to 1.4 and is not cut
    // off by the bounds.
    const juce::Rectangle<float> inner (0.7f, 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));
    const juce::Rectangle<float> full (0.0f, 0.0f, w, h);
    const juce::Point<float> from (0.0f, 0.0f), to (w, h);
    // The qualifier is needed: inside this method a plain icon means the member drawable, despite
    // the using directive.
    const juce::Colour iconColour = WidgetColours::icon;

    auto gradient = [&] (juce::Colour a, juce::Colour b)
    { return makeLinearGradient (a, from, b, to); };
    auto ringGradient = [&] (bool isOn)
    { return isOn ? gradient (borderOnStart, borderOnEnd) : gradient (borderOffStart, borderOffEnd); };
    auto discOverlay = [&] (juce::Colour hoverColour)
    {
        // Tested first because JUCE reports a pressed button as highlighted too.
        if (down)
        {
            g.setColour (pressedOverlay);
            g.fillEllipse (full);
        }
        else if (highlighted)
        {
            g.setColour (hoverColour);
            g.fillEllipse (full);
        }
    };

    switch (iconMode)
    {
        case glossy:
        {
            // Both gradient ends share this x, so the sphere shades straight from top to bottom.
            // This mode lays no buttonBase below it, so what lies behind the button can show
            // through.
            const auto cx = 0.7f + inner.getWidth() * 0.5f;
            juce::ColourGradient sphere (withAlphaFraction (nearBlack, 0.94f), { cx, 0.7f },
                withAlphaFraction (nearBlack, 0.58f), { cx, 0.7f + inner.getHeight() }, false);
            sphere.addColour (0.4, withAlphaFraction (deepPurple, 0.12f));
            sphere.addColour (1.0, withAlphaFraction (nearBlack, 0.74f));
            g.setGradientFill (sphere);
            g.fillEllipse (inner);

            if (on)
            {
                g.setGradientFill (gradient (onGradientStart, onGradientEnd));
                g.fillEllipse (inner);
                g.setGradientFill (ringGradient (true));
                g.drawEllipse (inner, 1.4f);
            }
            else
            {
                if (highlighted)
                {
                    g.setGradientFill (gradient (withAlphaFraction (primaryAccent, 0.16f), withAlphaFraction (secondaryAccent, 0.12f)));
                    g.fillEllipse (inner);
                }

                g.setGradientFill (gradient (withAlphaFraction (grey, 0.76f), withAlphaFraction (primaryAccent, highlighted ? 0.52f : 0.30f)));
                g.drawEllipse (inner, 1.4f);
                g.setColour (withAlphaFraction (grey, 0.22f));
                // A second, fainter ring 2.7 px in from each side: at a width of 40 it is 38.6 - 4
                // = 34.6 wide and ends at 37.3.
                g.drawEllipse ({ 2.7f, 2.7f, juce::jmax (inner.getWidth() - 4.0f, 0.0f), juce::jmax (inner.getHeight() - 4.0f, 0.0f) }, 0.7f);
            }

            // The icon comes before the disc and the overlay, so both are painted over it.
            drawIcon (g, on ? iconColour : withAlphaFraction (iconColour, highlighted ? 0.82f : 0.58f));
            drawExpandingDisc (g);
            discOverlay (withAlphaTimes (hoverOverlay, 0.55f));
            break;
        }

        case roundedSquare:
        {
            const juce::Point<float> innerFrom (0.7f, 0.7f);
            g.setGradientFill (makeLinearGradient (cardFillStart, innerFrom, cardFillEnd, inner.getBottomRight()));
            g.fillRoundedRectangle (inner, 15.0f);
            g.setGradientFill (makeGlassBorderGradient (innerFrom, inner.getBottomRight()));
            g.drawRoundedRectangle (inner, 15.0f, 1.4f);
            drawIcon (g, iconColour);

            if (down || highlighted)
            {
                g.setColour (down ? pressedOverlay.get() : hoverOverlay.get());
                g.fillRoundedRectangle (full, 15.0f);
            }
            break;
        }

        case outline:
        {
            // The toggle state is not read in this mode. 0x59 is about 35 % alpha; the plates
            // below use about 15 % when pressed and 8 % when hovered.
            g.setColour (WidgetColours::text.withAlpha ((juce::uint8) 0x59));
            g.drawEllipse (inner, 1.4f);
            drawIcon (g, iconColour);

            if (down || highlighted)
            {
                g.setColour (WidgetColours::text.withAlpha ((juce::uint8) (down ? 0x26 : 0x14)));
                g.fillEllipse (full);
            }
            break;
        }

        case filled:
        {
            g.setColour (buttonBase);
            g.fillEllipse (inner);
            g.setGradientFill (gradient (onGradientStart, onGradientEnd));
            g.fillEllipse (inner);

            if (on)
            {
                g.setColour (WidgetColours::text);
                g.drawEllipse (inner, 2.5f);
            }
            else
            {
                // Off also takes the on-state ring colours, so the states differ by the ring's
                // width and its plain text colour.
                g.setGradientFill (ringGradient (true));
                g.drawEllipse (inner, 1.4f);
            }

            drawIcon (g, iconColour);
            discOverlay (hoverOverlay);
            break;
        }

        case plain:
        {
            g.setColour (buttonBase);
            g.fillEllipse (inner);
            g.setGradientFill (ringGradient (false));
            g.drawEllipse (inner, 1.4f);
            drawIcon (g, iconColour);
            discOverlay (hoverOverlay);
            break;
        }

        case bare:
        {
            if (down || highlighted)
            {
                // Scales the overlays' own alpha, so the plate stays fainter than in the other
                // modes yet follows the theme.
                g.setColour (down ? withAlphaTimes (pressedOverlay, 0.6f) : withAlphaTimes (hoverOverlay, 0.45f));
                g.fillRoundedRectangle (full, 15.0f);
            }

            drawIcon (g, iconColour);
            break;
        }

        case standard:
        default:
        {
            g.setColour (buttonBase);
            g.fillEllipse (inner);

            // On wins over hover here, so hovering an on button shows only through discOverlay,
            // while an off button gets both the hover gradient and the overlay.
            if (on)
            {
                g.setGradientFill (gradient (onGradientStart, onGradientEnd));
                g.fillEllipse (inner);
            }
            else if (highlighted)
            {
                g.setGradientFill (gradient (roundHoverStart, roundHoverEnd));
                g.fillEllipse (inner);
            }

            g.setGradientFill (ringGradient (on));
            g.drawEllipse (inner, 1.4f);
            drawIcon (g, iconColour);
            drawExpandingDisc (g);
            discOverlay (hoverOverlay);
            break;
        }
    }
}
