/*
 * Draws a pill button with a second on/off switch inside it and splits mouse input between the
 * two. paintButton computes toggleBounds and the mouse handlers test against it, so the switch
 * cannot be hit before the first paint. Presses outside it go to juce::Button, which toggles the
 * pill; presses inside go through setSwitch, the one place where toggleOn changes. The component
 * is buffered to an image, so a state change needs repaint() to show.
 */
#include "ui/foundation/widgets/HorizontalButtonWToggle.h"

#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/foundation/widgets/WidgetIcons.h"

HorizontalButtonWToggle::HorizontalButtonWToggle (const juce::String& name)
    : juce::Button (name)
    , onText (name)
    , offText (name)
    , toggleIconSvgs { WidgetIcons::power(), WidgetIcons::chevronDown() }
{
    setClickingTogglesState (true);
    setBufferedToImage (true);
    refreshTheme();
}

HorizontalButtonWToggle::~HorizontalButtonWToggle() = default;

void HorizontalButtonWToggle::setToggleTexts (const juce::String& newOffText, const juce::String& newOnText)
{
    offText = newOffText;
    onText = newOnText;
    refreshText();
}

// Uses the toggle state of this moment; the text does not follow a later toggle until this is
// called again.
void HorizontalButtonWToggle::refreshText()
{
    setButtonText (getToggleState() ? onText : offText);
}

void HorizontalButtonWToggle::setIconSvg (const juce::String& svgText)
{
    // The text is kept because refreshTheme builds the drawable from it again. Empty text gives a
    // null icon, and paintButton then centres the text alone.
    iconSvg = svgText;
    icon = createIconFromSvg (iconSvg, WidgetColours::text);
    repaint();
}

void HorizontalButtonWToggle::setFontHeight (float height)
{
    fontHeight = height;
    repaint();
}

void HorizontalButtonWToggle::setToggleVisible (bool shouldBeVisible)
{
    toggleVisible = shouldBeVisible;
    repaint();
}

void HorizontalButtonWToggle::useSecondaryToggle()
{
    toggleVisible = true;
    toggleIconPair = 1;
    repaint();
}

// Returning on an unchanged value also stops recursion: a callback that sets the same state again
// ends there. Every notification type but dontSendNotification calls back at once, before this
// returns.
void HorizontalButtonWToggle::setSwitch (bool shouldBeOn, juce::NotificationType notification, const std::function<void (bool)>& callback)
{
    if (shouldBeOn == toggleOn)
        return;

    toggleOn = shouldBeOn;
    repaint();

    // Last, and through a copy: the owner may delete this button from its callback.
    if (notification != juce::dontSendNotification)
        if (auto call = callback)
            call (toggleOn);
}

void HorizontalButtonWToggle::setToggleOn (bool shouldBeOn, juce::NotificationType notification)
{
    setSwitch (shouldBeOn, notification, onToggleChanged);
}

void HorizontalButtonWToggle::setSecondaryToggleOn (bool shouldBeOn, juce::NotificationType notification)
{
    setSwitch (shouldBeOn, notification, onSecondaryToggleChanged);
}

void HorizontalButtonWToggle::refreshTheme()
{
    const juce::Colour textColour = WidgetColours::text;

    // Rebuilt from the SVG text, not recoloured: recolourIcon knows only black, white and the
    // current theme's colours, and would miss the previous theme's text colour that the old
    // drawables carry.
    for (size_t i = 0; i < toggleIcons.size(); ++i)
        toggleIcons[i] = createIconFromSvg (toggleIconSvgs[i], textColour);

    icon = createIconFromSvg (iconSvg, textColour);
    repaint();
}

// toggleBounds keeps its last value when the switch is hidden, so the visibility test is needed.
bool HorizontalButtonWToggle::isInToggle (juce::Point<float> p) const noexcept
{
    return toggleVisible && toggleBounds.contains (p);
}

void HorizontalButtonWToggle::mouseMove (const juce::MouseEvent& e)
{
    const auto over = isInToggle (e.position);

    if (over != mouseOverToggle)
    {
        mouseOverToggle = over;
        repaint();
    }
}

void HorizontalButtonWToggle::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    if (mouseOverToggle)
    {
        mouseOverToggle = false;
        repaint();
    }
}

void HorizontalButtonWToggle::mouseDown (const juce::MouseEvent& e)
{
    if (! isInToggle (e.position))
    {
        juce::Button::mouseDown (e);
        return;
    }

    // The base class is not told of this press, so the pill neither looks pressed nor toggles.
    // Nothing may follow this call, since the callback can delete the button.
    setSwitch (! toggleOn, juce::sendNotificationSync, toggleIconPair == 1 ? onSecondaryToggleChanged : onToggleChanged);
}

void HorizontalButtonWToggle::mouseDrag (const juce::MouseEvent& e)
{
    // A press that began on the switch never reached the pill, so its drag must not press it.
    if (! isInToggle (e.mouseDownPosition))
        juce::Button::mouseDrag (e);
}

void HorizontalButtonWToggle::mouseUp (const juce::MouseEvent& e)
{
    // A press on the switch released over the pill also comes here, but juce::Button saw no press
    // and does not click.
    if (! isInToggle (e.position))
    {
        juce::Button::mouseUp (e);
        return;
    }

    // A pill press released over the switch does not click, but must not stay drawn pressed.
    if (isDown())
        setState (isMouseOver() ? buttonOver : buttonNormal);
}

// Takes the whole rectangle, so the corners outside the rounded pill are clickable too.
bool HorizontalButtonWToggle::hitTest (int x, int y)
{
    return getLocalBounds().contains (x, y);
}

float HorizontalButtonWToggle::fittedFontHeight (const juce::String& text, float availableWidth, float startHeight)
{
    // From 16 this tries 16, 15.5 and so on to 9.5, then gives 9 unmeasured; a start of 9 or less
    // gives 9 at once. Text too wide even at 9 is shortened with an ellipsis by drawText.
    for (auto height = startHeight; height > 9.0f; height -= 0.5f)
        if (juce::Font (height, juce::Font::bold).getStringWidthFloat (text) <= availableWidth)
            return height;

    return 9.0f;
}

void HorizontalButtonWToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace WidgetColours;

    juce::Graphics::ScopedSaveState state (g);

    const juce::Rectangle<float> b (0.0f, 0.0f, (float) getWidth(), (float) getHeight());

    // Must come before the hit test below. In a 200 by 40 button the switch lands at x 172, y 8,
    // and the content area spans 4 to 172, ending where the switch begins.
    if (toggleVisible)
        toggleBounds = { b.getRight() - 28.0f, b.getCentreY() - 12.0f, 24.0f, 24.0f };

    const auto mouse = getMouseXYRelative().toFloat();
    const auto mouseInToggle = toggleVisible && toggleBounds.contains (mouse);
    const auto content = toggleVisible ? juce::Rectangle<float> (b.getX() + 4.0f, b.getY(), b.getWidth() - 32.0f, b.getHeight()) : b;
    const auto opacity = ! isEnabled() ? 0.5f : ((down && ! mouseInToggle) ? 0.8f : 1.0f);

    if (opacity < 1.0f)
        g.beginTransparencyLayer (opacity);

    const auto radius = b.getHeight() * 0.5f;
    const auto inner = b.reduced (0.7f);
    const auto on = getToggleState();

    if (on)
        g.setGradientFill (makeLinearGradient (onGradientStart, b.getTopLeft(), onGradientEnd, b.getBottomRight()));
    else if (highlighted && isEnabled())
        g.setGradientFill (makeLinearGradient (pillHoverStart, b.getTopLeft(), pillHoverEnd, b.getBottomRight()));
    else
        g.setColour (buttonBase);

    g.fillRoundedRectangle (inner, radius);

    g.setGradientFill (on ? makeLinearGradient (borderOnStart, b.getTopLeft(), borderOnEnd, b.getBottomRight())
                          : makeLinearGradient (borderOffStart, b.getTopLeft(), borderOffEnd, b.getBottomRight()));
    g.drawRoundedRectangle (inner, radius, 1.4f);

    const auto text = getButtonText();
    g.setColour (buttonText);

    if (icon == nullptr)
    {
        g.setFont (juce::Font (fittedFontHeight (text, content.getWidth() - 4.0f, fontHeight), juce::Font::bold));
        g.drawText (text, content.toNearestInt(), juce::Justification::centred, true);
    }
    else
    {
        // The 6 px are the icon's extra 2 and the gap of 4. With fitted 16, text 80 wide and
        // content centred on 88, the group is 18 + 4 + 80 = 102 wide, so the icon starts at 37 and
        // the text at 59.
        const auto fitted = fittedFontHeight (text, content.getWidth() - fontHeight - 6.0f, fontHeight);
        const juce::Font font (fitted, juce::Font::bold);
        const auto iconSize = fitted + 2.0f;
        const auto textWidth = font.getStringWidthFloat (text);
        const auto startX = content.getCentreX() - (iconSize + 4.0f + textWidth) * 0.5f;

        if (auto copy = copyRecolouredIcon (icon.get(), buttonText))
            copy->drawWithin (g, { startX, b.getCentreY() - iconSize * 0.5f, iconSize, iconSize }, juce::RectanglePlacement::centred, 1.0f);

        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (startX + iconSize + 4.0f, b.getY(), textWidth + 4.0f, b.getHeight()).toNearestInt(),
            juce::Justification::centredLeft, true);
    }

    if (toggleVisible)
        drawSwitch (g, highlighted && mouseInToggle);

    if (opacity < 1.0f)
        g.endTransparencyLayer();
}

void HorizontalButtonWToggle::drawSwitch (juce::Graphics& g, bool overToggle)
{
    using namespace WidgetColours;

    juce::Graphics::ScopedSaveState state (g);

    const auto r = toggleBounds;
    // For the 24 px switch m is 1: a 26 px disc in the base colour makes a rim that sets the
    // switch off from the pill.
    const auto m = (26.0f - r.getWidth()) * 0.5f;
    g.setColour (buttonBase);
    g.fillEllipse (r.expanded (m));

    const auto from = r.getTopLeft(), to = r.getBottomRight();
    const auto disc = r.reduced (0.7f);

    if (toggleOn)
        g.setGradientFill (makeLinearGradient (onGradientStart, from, onGradientEnd, to));
    else if (overToggle)
        g.setGradientFill (makeLinearGradient (roundHoverStart, from, roundHoverEnd, to));
    else
        g.setColour (buttonBase);

    g.fillEllipse (disc);

    if (toggleOn)
        g.setGradientFill (makeLinearGradient (borderOnStart, from, borderOnEnd, to));
    else if (overToggle)
        g.setGradientFill (makeLinearGradient (switchHoverRingStart, from, switchHoverRingEnd, to));
    else
        g.setGradientFill (makeLinearGradient (borderOffStart, from, borderOffEnd, to));

    g.drawEllipse (disc, 1.4f);

    // Qualified because the member icon hides the colour of the same name. The 6 px inset leaves a
    // 12 px symbol.
    if (auto copy = copyRecolouredIcon (toggleIcons[(size_t) toggleIconPair].get(), WidgetColours::icon))
        copy->drawWithin (g, { r.getX() + 6.0f, r.getY() + 6.0f, juce::jmax (r.getWidth() - 12.0f, 0.0f), juce::jmax (r.getHeight() - 12.0f, 0.0f) },
            juce::RectanglePlacement::centred, 1.0f);
}
