/*
 * Shows a tooltip window for the components under an attached one. The hover handlers look up the
 * text, remember it with its target and start a one-shot timer; when it fires, the window is
 * measured, placed by the target and put on the desktop. While the window is up, a move onto
 * another component with text updates it at once. Hovering where there is no text, a mouse press
 * or detaching hides it and clears what was remembered.
 */
#include "ui/foundation/EventDrivenTooltip.h"

#include "ui/theme/ThemeColours.h"

namespace
{
constexpr float fontHeight = 14.0f;
constexpr float wrapWidth = 376.0f;
constexpr int padding = 24;
constexpr int minWidth = 100;
constexpr int maxWidth = 400;
constexpr int minHeight = 30;
constexpr int gap = 5;
constexpr float cornerRadius = 6.0f;

float hsbBrightness (juce::Colour c)
{
    // The largest channel alone decides, so pure blue counts as bright as white.
    return (float) juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) / 255.0f;
}

juce::TextLayout layoutText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (fontHeight), colour);

    juce::TextLayout layout;
    layout.createLayout (s, wrapWidth);
    return layout;
}
} // namespace

EventDrivenTooltip::Palette EventDrivenTooltip::getPalette()
{
    // The theme's text colour, primary accent and black base follow every theme change.
    return { Theme::Colours::textPrimary, Theme::Colours::accentPrimary, Theme::Colours::surfaceBlack };
}

EventDrivenTooltip::EventDrivenTooltip()
{
    // The window must not take the mouse away from the component it describes.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlwaysOnTop (true);
}

EventDrivenTooltip::~EventDrivenTooltip()
{
    // A living component would keep a pointer to the destroyed listener, so it is detached first.
    // If it has already gone, only the window is left to hide.
    if (auto* c = attachedComponent.get())
        detachFrom (c);
    else
        hide();
}

std::unique_ptr<EventDrivenTooltip> makeEventDrivenTooltip()
{
    return std::make_unique<EventDrivenTooltip>();
}

void EventDrivenTooltip::attachTo (juce::Component* component)
{
    if (component == nullptr)
        return;

    // One component at a time: a listener left on the previous one would still drive the
    // tooltip, and would dangle there once the tooltip goes.
    if (auto* previous = attachedComponent.get(); previous != nullptr && previous != component)
        detachFrom (previous);

    attachedComponent = component;
    // The true flag also delivers events from all nested children, so one listener serves the
    // whole tree.
    component->addMouseListener (&mouseListener, true);
}

void EventDrivenTooltip::detachFrom (juce::Component* component)
{
    if (component != nullptr)
        component->removeMouseListener (&mouseListener);

    // Detaching from another component must not forget the one still listened to, or the
    // destructor would leave the listener there.
    if (attachedComponent.get() == component)
        attachedComponent = nullptr;
    hide();
}

void EventDrivenTooltip::hide()
{
    if (showing)
    {
        setVisible (false);
        removeFromDesktop();
        showing = false;
        stopTimer();
    }

    // Cleared even when nothing shows yet: a timer still waiting then fires, finds no text and
    // shows nothing.
    tipText.clear();
    currentTarget = nullptr;
    // Forgetting the hovered component lets a new enter on it start the delay again.
    lastHovered = nullptr;
}

void EventDrivenTooltip::mouseDown (const juce::MouseEvent&)
{
    hide();
}

juce::String EventDrivenTooltip::findTooltipFor (juce::Component* component)
{
    // The nearest client with text wins; one with an empty tooltip passes the search on to its
    // parents.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            if (auto text = client->getTooltip(); text.isNotEmpty())
                return text;

    return {};
}

void EventDrivenTooltip::handleMove (juce::Component* component)
{
    if (component == nullptr)
        return;

    const auto text = findTooltipFor (component);

    if (text.isEmpty())
    {
        hide();
        return;
    }

    // Without this return every small movement over the same component would restart the delay,
    // and the tooltip would appear only once the mouse rested.
    if (text == tipText && currentTarget.get() != nullptr && component == currentTarget.get())
        return;

    tipText = text;
    currentTarget = component;
    lastHovered = component;

    if (showing)
        showFor (text, component);
    else
        startTimer (showDelayMs);
}

void EventDrivenTooltip::handleEnter (juce::Component* component)
{
    // Entering the component already noted changes nothing, so a running delay is not restarted.
    if (component == nullptr || component == lastHovered.get())
        return;

    lastHovered = component;
    const auto text = findTooltipFor (component);

    if (text.isEmpty())
    {
        hide();
        return;
    }

    tipText = text;
    currentTarget = component;
    startTimer (showDelayMs);
}

void EventDrivenTooltip::timerCallback()
{
    // Stopped first, since a juce::Timer repeats until told otherwise.
    stopTimer();

    // The target may have been deleted, or the text cleared by hide(), during the delay.
    if (tipText.isNotEmpty() && currentTarget.get() != nullptr)
        showFor (tipText, currentTarget.get());
}

juce::Point<int> EventDrivenTooltip::measureTooltipSize (const juce::String& text)
{
    const auto layout = layoutText (text, juce::Colours::white);
    // Text 40 wide gives 64 and is raised to 100. The wrap width of 376 plus the padding is
    // exactly the 400 maximum.
    const auto w = juce::jlimit (minWidth, maxWidth, (int) layout.getWidth() + padding);
    const auto h = juce::jmax (minHeight, (int) layout.getHeight() + padding);
    return { w, h };
}

juce::Rectangle<int> EventDrivenTooltip::placeTooltip (juce::Point<int> size, juce::Rectangle<int> t,
    std::optional<juce::Rectangle<int>> topLevel)
{
    const auto w = size.x, h = size.y;
    // Centred under the target: a tooltip 120 wide for a target at x 100, width 50, starts at 100
    // - 35 = 65.
    auto x = t.getX() + (t.getWidth() - w) / 2;
    auto y = t.getBottom() + gap;

    if (topLevel.has_value() && topLevel->getWidth() > 0 && topLevel->getHeight() > 0)
    {
        const auto& r = *topLevel;

        if (x < r.getX())
            x = r.getX() + gap;
        else if (x + w > r.getRight())
            x = r.getRight() - w - gap;

        // Flips above the target when there is no room below: with the window's bottom at 600, a
        // target from 560 to 580 and height 40, 585 + 40 is too low, so y becomes 560 - 40 - 5 =
        // 515.
        if (y + h > r.getBottom())
            y = t.getY() - h - gap;

        // Comes after the flip, which may have pushed the tooltip past the top edge.
        if (y < r.getY())
            y = r.getY() + gap;
    }

    return { x, y, w, h };
}

void EventDrivenTooltip::showFor (const juce::String& text, juce::Component* target)
{
    if (text.isEmpty() || target == nullptr)
        return;

    tipText = text;
    currentTarget = target;

    std::optional<juce::Rectangle<int>> topLevelBounds;

    // With nothing attached there are no limits, and the tooltip simply stays centred below its
    // target.
    if (auto* attached = attachedComponent.get())
        topLevelBounds = attached->getTopLevelComponent()->getScreenBounds();

    const auto bounds = placeTooltip (measureTooltipSize (text), target->getScreenBounds(), topLevelBounds);

    if (! isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);

    // Bounds of a component on the desktop are screen coordinates, the same space as the target's
    // screen bounds used for placing.
    setBounds (bounds);
    setVisible (true);
    showing = true;
}

juce::Colour EventDrivenTooltip::textColourFor (juce::Colour c)
{
    const auto background = juce::Colour (backgroundArgb);
    const auto fallback = hsbBrightness (background) < 0.5f ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
    const auto bb = hsbBrightness (background);

    // Keeps the colour only if its brightness is at least as far from the background's as the
    // fallback's is. On a background of 0.1, white is 0.9 away, so a text of 0.8, only 0.7 away,
    // is replaced.
    if (std::abs (hsbBrightness (c) - bb) >= std::abs (hsbBrightness (fallback) - bb))
        return c;

    return fallback.withAlpha (c.getAlpha());
}

void EventDrivenTooltip::paint (juce::Graphics& g)
{
    const auto palette = getPalette();
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (palette.blackBase.withAlpha ((juce::uint8) 0x4C));
    g.fillRoundedRectangle (2.0f, 2.0f, w, h, cornerRadius);

    g.setColour (juce::Colour (backgroundArgb));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);

    g.setColour (palette.primaryAccent);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and
    // inside the window.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), cornerRadius, 1.0f);

    const auto area = juce::Rectangle<int> (8, 8, juce::jmax (getWidth() - 16, 0), juce::jmax (getHeight() - 16, 0));
    g.setColour (textColourFor (palette.text));
    g.setFont (juce::Font (fontHeight));
    // The line limit follows from the height: 70 leaves 54 inside the margins, and 54 / 14 allows
    // 3 lines. A scale of 1.0 forbids squeezing the text horizontally.
    g.drawFittedText (tipText, area, juce::Justification::centredLeft, area.getHeight() / 14, 1.0f);
}
