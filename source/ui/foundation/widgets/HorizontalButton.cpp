/*
 * Keeps a toggle button's texts, icon and style flags, and draws them as a pill. The setters store
 * a value and ask for a repaint; paintButton then splits off the underline if that style is set
 * and leaves the rest to drawBody, which reads the flags, the toggle state and the sweep progress
 * afresh. While animating, a timer advances the sweep and triggers the repaints.
 * getShownFontHeight supplies the caption size to the drawing code and to callers alike.
 */
#include "ui/foundation/widgets/HorizontalButton.h"

#include "ui/foundation/EasingAndContrast.h"
#include "ui/foundation/widgets/CaptionLines.h"
#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/foundation/widgets/WidgetColours.h"

HorizontalButton::HorizontalButton (const juce::String& name)
    : juce::Button (name)
    , onText (name)
    , offText (name)
{
    setClickingTogglesState (true);
    // The drawing is kept in an image until the next repaint(), so a change to anything drawn must
    // call it to become visible.
    setBufferedToImage (true);
}

HorizontalButton::~HorizontalButton()
{
    // No tick may arrive while the members are being destroyed.
    stopTimer();
}

void HorizontalButton::setToggleTexts (const juce::String& newOffText, const juce::String& newOnText)
{
    offText = newOffText;
    onText = newOnText;
    refreshText();
}

// A click flips the toggle state without running this, so the caption follows at the next call.
void HorizontalButton::refreshText()
{
    setButtonText (getToggleState() ? onText : offText);
}

void HorizontalButton::setSelected (bool shouldBeOn, juce::NotificationType notification)
{
    // The state comes first because refreshText reads it. Listeners told synchronously run inside
    // this call, before the caption changes.
    setToggleState (shouldBeOn, notification);
    refreshText();
    repaint();
}

void HorizontalButton::setFontHeight (float newHeight)
{
    if (juce::approximatelyEqual (newHeight, fontHeight))
        return;

    fontHeight = newHeight;
    repaint();
}

void HorizontalButton::setIconSvg (const juce::String& svgText)
{
    iconSvg = svgText;
    rebuildIcon();
    repaint();
}

// The colour is handed over when the icon is built, so the SVG text is kept and refreshTheme
// builds the icon again.
void HorizontalButton::rebuildIcon()
{
    icon = createIconFromSvg (iconSvg, WidgetColours::text);
}

void HorizontalButton::setUnderlineStyle()
{
    if (underlineStyle)
        return;

    underlineStyle = true;
    repaint();
}

void HorizontalButton::setFlatStyle()
{
    flatStyle = true;
    repaint();
}

void HorizontalButton::setAccentTextColour()
{
    accentTextColour = true;
    repaint();
}

void HorizontalButton::setToggleHighlightAsText()
{
    toggleHighlightAsText = true;
    repaint();
}

void HorizontalButton::setAnimating (bool shouldAnimate)
{
    // A repeated call must not restart a sweep that is under way.
    if (shouldAnimate == animating)
        return;

    animating = shouldAnimate;
    sweep.restart();

    if (animating)
    {
        // At a step of 0.02 a sweep takes about 50 ticks, or 0.8 s, and the rest of 120 ticks
        // about 1.9 s.
        startTimer (16);
    }
    else
    {
        stopTimer();
        // Clears the last sweep frame, since no further tick will repaint.
        repaint();
    }
}

void HorizontalButton::refreshTheme()
{
    rebuildIcon();
    repaint();
}

void HorizontalButton::timerCallback()
{
    // Ticks for which advance() returns false cost no drawing.
    if (sweep.advance())
        repaint();
}

float HorizontalButton::getShownFontHeight() const
{
    // A caption that does not fit shrinks to the floor before it is cut with "…".
    const auto width = (float) getWidth();
    // Must agree with the icon size in drawBody. That one uses the body's height, which is at most
    // the button's, so the room reserved here is never too small.
    const auto iconSize = icon != nullptr ? juce::jmin ((float) getHeight() * 0.64f, fontHeight + 2.0f) : 0.0f;
    const auto gap = icon != nullptr && textBesideIcon && getButtonText().isNotEmpty() ? 4.0f : 0.0f;
    // A button 100 wide and 24 high with font height 14, an icon and text leaves 100 - 8 - 15.36 -
    // 4 = 72.64 for the caption. The floor is lowered to the set height when that is below 9, so a
    // caption is never enlarged.
    return fittedCaptionHeight (getButtonText(), width - 8.0f - iconSize - gap, fontHeight, juce::jmin (fontHeight, captionFloorHeight));
}

void HorizontalButton::showTextBesideIcon()
{
    textBesideIcon = true;
    repaint();
}

void HorizontalButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (! underlineStyle)
    {
        drawBody (g, { 0.0f, 0.0f, w, h }, highlighted, down);
        return;
    }

    auto bodyHeight = juce::jmax (h - 6.0f, 0.0f);

    // At a height of 30 the body takes 24 and the underline the last 2, with 4 between them. A
    // button too low for this gives the body its full height, and the line is drawn over it.
    if (bodyHeight <= 1.0f)
        bodyHeight = h;

    {
        // The body's opacity must not reach the underline.
        juce::Graphics::ScopedSaveState state (g);
        drawBody (g, { 0.0f, 0.0f, w, bodyHeight }, highlighted, down);
    }

    if (getToggleState())
    {
        // A width of 100 gives an inset of 15 and a line of 70; a width of 30 uses the minimum of
        // 6 and a line of 18.
        const auto inset = juce::jmax (0.15f * w, 6.0f);
        const auto lineHeight = juce::jmin (h, 2.0f);
        g.setColour (WidgetColours::primaryAccent);
        g.fillRoundedRectangle ({ inset, h - lineHeight, juce::jmax (w - 2.0f * inset, 0.0f), lineHeight }, 1.0f);
    }
}

// Paints from back to front: base, sweep, state fill, border, then icon and text. There must be no
// early return, because a transparency layer opened at the start has to be closed at the end.
void HorizontalButton::drawBody (juce::Graphics& g, juce::Rectangle<float> b, bool highlighted, bool down)
{
    using namespace WidgetColours;

    const auto radius = b.getHeight() * 0.5f;
    const auto on = getToggleState();
    const auto hover = highlighted && isEnabled();
    const auto opacity = ! isEnabled() ? 0.5f : (down ? 0.8f : 1.0f);

    // The layer fades the finished body as one picture, so overlapping fills do not show through
    // each other. Being disabled takes precedence over being pressed.
    if (opacity < 1.0f)
        g.beginTransparencyLayer (opacity);

    // Inset by half of the 1.4 border stroke, so the stroke's outer edge falls on the body's edge
    // and is not cut off.
    const auto inner = juce::Rectangle<float> (b.getX() + 0.7f, b.getY() + 0.7f,
        juce::jmax (0.0f, b.getWidth() - 1.4f), juce::jmax (0.0f, b.getHeight() - 1.4f));

    g.setColour (buttonBase);
    g.fillRoundedRectangle (inner, radius);

    if (animating && ! on)
    {
        // The sweep widens from the centre while it fades: at progress 0.5 it covers half the
        // width at alpha 0.35, and at 1 it is fully transparent.
        const auto p = sweep.getProgress();
        const auto sweepWidth = (b.getWidth() - 2.8f) * p;
        const auto sweepHeight = b.getHeight() - 2.8f;
        const auto left = b.getCentreX() - sweepWidth * 0.5f;
        const auto top = b.getY() + 1.4f;
        const auto alpha = alphaByteFromFraction ((1.0f - p) * 0.7f);

        g.setGradientFill (makeLinearGradient (onGradientStart.withAlpha (alpha), { left, top },
            onGradientEnd.withAlpha (alpha), { left + sweepWidth, top + sweepHeight }));
        g.fillRoundedRectangle ({ left, top, sweepWidth, sweepHeight }, radius * 0.8f);
    }

    // The order decides between styles: flat wins over on, and on wins over hover. The flat fill
    // goes over the sweep, and toggleHighlightAsText holds back both the on and the hover fill.
    if (flatStyle)
    {
        g.setColour (buttonBase);
        g.fillRoundedRectangle (inner, radius);
    }
    else if (on && ! toggleHighlightAsText)
    {
        g.setGradientFill (makeLinearGradient (onGradientStart, b.getTopLeft(), onGradientEnd, b.getBottomRight()));
        g.fillRoundedRectangle (inner, radius);
    }
    else if (hover && ! toggleHighlightAsText)
    {
        g.setGradientFill (makeLinearGradient (pillHoverStart, b.getTopLeft(), pillHoverEnd, b.getBottomRight()));
        g.fillRoundedRectangle (inner, radius);
    }

    g.setGradientFill (on ? makeLinearGradient (borderOnStart, b.getTopLeft(), borderOnEnd, b.getBottomRight())
                          : makeLinearGradient (borderOffStart, b.getTopLeft(), borderOffEnd, b.getBottomRight()));
    g.drawRoundedRectangle (inner, radius, 1.4f);

    const auto accent = accentTextColour || (flatStyle ? ! on : (on && toggleHighlightAsText));
    juce::Colour textColour = accent ? accentText.get() : buttonText.get();
    const auto text = getButtonText();
    // Taken from the set font height, not the shown one, so the icon keeps its size when the
    // caption shrinks.
    const auto iconSize = icon != nullptr ? juce::jmin (b.getHeight() * 0.64f, fontHeight + 2.0f) : 0.0f;
    const auto gap = icon != nullptr && textBesideIcon && text.isNotEmpty() ? 4.0f : 0.0f;
    const juce::Font font (getShownFontHeight(), juce::Font::bold);

    g.setColour (textColour);
    g.setFont (font);

    if (icon != nullptr)
    {
        const auto hasText = textBesideIcon && text.isNotEmpty();
        const auto textWidth = hasText ? font.getStringWidthFloat (text) : 0.0f;
        // Icon, gap and text are centred as one group: in a body 100 wide, 16 + 4 + 40 starts at
        // 20. Without text beside it, only the icon counts.
        const auto startX = b.getCentreX() - (iconSize + gap + textWidth) * 0.5f;

        if (iconSize > 0.0f)
            if (auto copy = copyRecolouredIcon (icon.get(), textColour))
                copy->drawWithin (g, { startX, b.getCentreY() - iconSize * 0.5f, iconSize, iconSize }, juce::RectanglePlacement::centred, 1.0f);

        // The 4 spare pixels keep rounding to whole pixels from cutting a caption that just fits.
        if (hasText)
            g.drawText (text, juce::Rectangle<float> (startX + iconSize + gap, b.getY(), textWidth + 4.0f, b.getHeight()).toNearestInt(),
                juce::Justification::centredLeft, true);
    }
    else
    {
        g.drawText (text, b.toNearestInt(), juce::Justification::centred, true);
    }

    if (opacity < 1.0f)
        g.endTransparencyLayer();
}
