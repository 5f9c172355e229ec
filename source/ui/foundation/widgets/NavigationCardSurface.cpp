/*
 * Paints a navigation card from the content snapshot last handed to it. Setting the content stores
 * the copy, refreshes the cached upper-case title and asks for a repaint; painting takes its state
 * from that copy, except for the selection, which it reads live from the owning button. Highlights
 * go down first, then the card's mode decides which text or dot lands on top.
 */
#include "ui/foundation/widgets/NavigationCardButton.h"

#include "ui/foundation/widgets/UpperCaseText.h"
#include "ui/foundation/widgets/WidgetColours.h"

namespace
{
constexpr float horizontalPadding = 12.0f;
constexpr float verticalPadding = 7.0f;
constexpr float titleRowHeight = 20.0f;
constexpr float titleGap = 3.0f;
constexpr float toggleReserve = 25.0f + 6.0f;
// Equals the 15.0 given to RoundedPanelBase less the 1.6 px inset used in paintContent; change
// them together.
constexpr float maxCorner = 13.4f;

juce::Rectangle<int> rounded (juce::Rectangle<float> r)
{
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}

// The size stops at zero, so a tiny card gives an empty rectangle rather than a negative one.
juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float by)
{
    return { r.getX() + by, r.getY() + by, juce::jmax (0.0f, r.getWidth() - 2.0f * by), juce::jmax (0.0f, r.getHeight() - 2.0f * by) };
}
} // namespace

NavigationCardButton::CardSurface::CardSurface (NavigationCardButton& o)
    : RoundedPanelBase (15.0f)
    , owner (o)
{
    setBorderThickness (1.4f);
    setLayerEffectEnabled (true);
    setFillAlphas (0.8f, 0.3f);
    // Clicks fall through to the button, which the surface would otherwise keep them from.
    setInterceptsMouseClicks (false, false);
}

void NavigationCardButton::CardSurface::setContent (const Content& newContent)
{
    content = newContent;

    // Pulse and hover changes also arrive here, so an unchanged title skips the conversion. An
    // empty result is converted again on every push.
    if (content.title != titleForUpper || upperTitle.isEmpty())
    {
        titleForUpper = content.title;
        upperTitle = toDisplayUpperCase (content.title);
    }

    repaint();
}

void NavigationCardButton::CardSurface::refreshTheme()
{
    repaint();
}

void NavigationCardButton::CardSurface::paintContent (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> r (1.6f, 1.6f, juce::jmax (w - 3.2f, 0.0f), juce::jmax (h - 3.2f, 0.0f));
    // Half the shorter side limits the radius: a wide card 20 px high leaves 16.8 px and gets 8.4,
    // one 62 px high gets the full 13.4.
    const auto corner = juce::jmin (juce::jmin (r.getWidth(), r.getHeight()) * 0.5f, maxCorner);

    paintGlowAndHover (g, r, corner);

    // The mode is a plain int; a value outside the enum, such as 2, shows the highlights without
    // text.
    switch (content.mode)
    {
        case full:
            paintTitleAndDescription (g, true);
            break;
        case condensed:
            paintTitleAndDescription (g, false);
            break;
        case compactTile:
            paintCompactTile (g);
            break;
        case railIcon:
            paintRailDot (g);
            break;
        default:
            break;
    }
}

void NavigationCardButton::CardSurface::paintGlowAndHover (juce::Graphics& g, juce::Rectangle<float> r, float corner) const
{
    using namespace WidgetColours;

    const auto p = content.pulse;
    const auto selected = owner.getToggleState();

    // A running pulse replaces the selection highlight instead of adding to it. The fill starts
    // near 0.14 alpha and reaches 0.32 at a pulse of 1.
    if (p > 0.0f)
    {
        // The 2 px outline is centred on its path, so 1 px of inset keeps its outer edge on r.
        const auto pulseArea = shrunk (r, 1.0f);
        const auto pulseCorner = juce::jmin (juce::jmin (pulseArea.getWidth(), pulseArea.getHeight()) * 0.5f, maxCorner);
        const auto fillAlpha = 0.14f + 0.18f * p;
        g.setGradientFill (makeLinearGradient (primaryAccent.withAlpha (fillAlpha), pulseArea.getTopLeft(),
            secondaryAccent.withAlpha (fillAlpha), pulseArea.getBottomRight()));
        g.fillRoundedRectangle (pulseArea, pulseCorner);
        g.setColour (highlightAccent.withAlpha (0.10f + 0.18f * p));
        g.drawRoundedRectangle (pulseArea, pulseCorner, 2.0f);
    }
    else if (selected)
    {
        g.setColour (primaryAccent.withAlpha ((juce::uint8) 0x1A));
        g.fillRoundedRectangle (r, corner);
        // The gradient starts transparent at the centre, so only the lower half glows, strongest
        // at the bottom edge.
        g.setGradientFill (makeLinearGradient (primaryAccent.withAlpha ((juce::uint8) 0), r.getCentre(),
            primaryAccent.withAlpha ((juce::uint8) 0x8C), { r.getCentreX(), r.getBottom() }));
        g.fillRoundedRectangle (r, corner);

        const auto barHeight = juce::jmin (r.getHeight(), 2.6f);
        g.setColour (highlightAccent.withAlpha ((juce::uint8) 0xD9));
        g.fillRoundedRectangle ({ r.getX() + 0.35f * corner, r.getBottom() - barHeight, juce::jmax (r.getWidth() - 0.7f * corner, 0.0f), barHeight }, 1.3f);
    }

    if (content.hovered)
    {
        const auto alpha = (selected || p > 0.0f) ? 0.06f : 0.12f;
        g.setGradientFill (makeLinearGradient (primaryAccent.withAlpha (alpha), { 1.6f, 1.6f },
            secondaryAccent.withAlpha (alpha), { r.getWidth() + 1.6f, r.getHeight() + 1.6f }));
        g.fillRoundedRectangle (r, corner);
    }
}

// At 62 px high, 48 px remain inside the padding: 20 for the title, 3 for the gap and 25 for the
// description. The toggle's 31 px come off the title row only, so the description keeps the full
// inner width.
void NavigationCardButton::CardSurface::paintTitleAndDescription (juce::Graphics& g, bool withDescription) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto innerW = juce::jmax (w - 2.0f * horizontalPadding, 0.0f);
    const auto innerH = juce::jmax (h - 2.0f * verticalPadding, 0.0f);
    const auto titleHeight = juce::jmin (innerH, titleRowHeight);
    const auto reserve = content.showToggle ? toggleReserve : 0.0f;
    const juce::Colour textColour = WidgetColours::text;

    g.setColour (textColour);
    g.setFont (titleFont);
    g.drawFittedText (upperTitle, rounded ({ horizontalPadding, verticalPadding, innerW - juce::jmin (innerW, reserve), titleHeight }),
        juce::Justification::centredLeft, 1, 0.78f);

    const auto rest = innerH - titleHeight;
    const auto gap = juce::jmin (rest, titleGap);

    // With 4 px or less left the description is dropped; that happens up to a height of 41 px.
    if (! withDescription || content.description.isEmpty() || rest - gap <= 4.0f)
        return;

    g.setColour (textColour.withAlpha (0.62f));
    g.setFont (descriptionFont);
    g.drawFittedText (content.description, rounded ({ horizontalPadding, verticalPadding + titleHeight + gap, innerW, rest - gap }),
        juce::Justification::topLeft, content.expandedDisplay ? 3 : 1, 0.85f);
}

void NavigationCardButton::CardSurface::paintCompactTile (juce::Graphics& g) const
{
    juce::Rectangle<float> box (6.0f, 3.5f, juce::jmax ((float) getWidth() - 12.0f, 0.0f), juce::jmax ((float) getHeight() - 7.0f, 0.0f));

    // The toggle and the icon share one 27 px strip at the top; without either, the title is
    // centred in the whole box.
    if (content.showToggle || content.iconPresent)
        box.removeFromTop (juce::jmin (box.getHeight(), 27.0f));

    g.setColour (WidgetColours::text);
    g.setFont (compactFont);
    g.drawFittedText (upperTitle, rounded (box), juce::Justification::centred, 1, 0.6f);
}

void NavigationCardButton::CardSurface::paintRailDot (juce::Graphics& g) const
{
    using namespace WidgetColours;

    const auto dot = content.railDot.toFloat();

    if (! content.showToggle || content.hovered || dot.getWidth() <= 0.0f || dot.getHeight() <= 0.0f)
        return;

    if (! content.sideToggleOn)
    {
        g.setColour (WidgetColours::text.withAlpha ((juce::uint8) 0x61));
        g.drawEllipse ({ dot.getX() + 0.5f, dot.getY() + 0.5f, dot.getWidth() - 1.0f, dot.getHeight() - 1.0f }, 1.0f);
        return;
    }

    const auto p = content.pulse;
    // A steady dot has full brightness. A pulse just above 0 drops it to about 0.55, and it climbs
    // back to 1 as the pulse reaches 1.
    const auto brightness = p > 0.0f ? 0.55f + 0.45f * p : 1.0f;
    const auto k = secondaryAccent.interpolatedWith (primaryAccent, 0.35f);
    const auto dw = dot.getWidth();
    const auto centre = dot.getCentre();

    // The halo reaches 0.9 of the dot's width beyond each side, inside the gradient's radius of
    // 1.6 widths: a 10 px dot gets a 14 px halo radius and a 16 px gradient.
    g.setGradientFill (juce::ColourGradient (k.withAlpha (0.45f * brightness), centre, k.withAlpha ((juce::uint8) 0),
        centre.translated (1.6f * dw, 0.0f), true));
    g.fillEllipse ({ dot.getX() - 0.9f * dw, dot.getY() - 0.9f * dw, dw + 1.8f * dw, dot.getHeight() + 1.8f * dw });
    g.setColour (k.withAlpha (brightness));
    g.fillEllipse (dot);
}
