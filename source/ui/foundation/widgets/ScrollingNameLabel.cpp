/*
 * Shows one line of text and scrolls it when it is wider than the space between the insets.
 * Changes of text or font go through measureText and then updateScrolling, which compares the
 * stored width with the area and starts or stops the timer; size, inset and visibility changes
 * need only the second step. Each timer tick advances the marquee and repaints the text area. The
 * text can be set directly or follow a bound value, and the colour can be fixed or come from a
 * callback whose last answer is kept for painting.
 */
#include "ui/foundation/widgets/ScrollingNameLabel.h"

#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

ScrollingNameLabel::ScrollingNameLabel()
    : textColour (WidgetColours::text)
{
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

ScrollingNameLabel::~ScrollingNameLabel()
{
    stopTimer();
    // The listener goes first, because pointing the value at another source would otherwise call
    // valueChanged during destruction.
    value.removeListener (this);
    value.referTo (juce::Value());
    valueFormatter = nullptr;
}

ScrollingNameLabel* ScrollingNameLabel::getOrCreateForCell (juce::Component* existing, const juce::String& text, const juce::Font& font,
    std::function<juce::Colour()> textColourProvider, int justification)
{
    auto* label = dynamic_cast<ScrollingNameLabel*> (existing);

    if (label == nullptr)
    {
        // Deleting null is harmless, so an empty cell needs no check. After this the caller's old
        // pointer is dead and only the returned one may be used.
        delete existing;
        label = new ScrollingNameLabel();
    }

    label->setTextInsets (10, 10);
    label->setJustification (justification);
    label->setFont (font);
    // Callbacks cannot be compared, so this one is replaced and asked on every call, while the
    // other setters return early when nothing changed. Refreshing a row therefore does not disturb
    // a running marquee.
    label->setTextColourProvider (std::move (textColourProvider));
    label->setText (text);
    return label;
}

juce::Rectangle<int> ScrollingNameLabel::getTextArea() const noexcept
{
    // Clamped so that a narrow cell gives an empty area, not a negative width: 50 px with insets
    // of 10 and 10 leaves 30, and 15 px leaves 0.
    const auto width = juce::jmax (0, juce::jmax (0, getWidth() - leftInset) - rightInset);
    return { leftInset, 0, width, getHeight() };
}

void ScrollingNameLabel::setText (const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    measureText();
    updateScrolling();
    repaint();
}

void ScrollingNameLabel::setFont (const juce::Font& newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    measureText();
    updateScrolling();
    repaint();
}

void ScrollingNameLabel::setJustification (int justificationFlags)
{
    if (justificationFlags == justification)
        return;

    justification = justificationFlags;

    // Scrolling text ignores the justification, so there is nothing to redraw until it is still
    // again.
    if (! marquee.active)
        repaint();
}

void ScrollingNameLabel::setTextInsets (int left, int right)
{
    if (left == leftInset && right == rightInset)
        return;

    leftInset = left;
    rightInset = right;
    updateScrolling();
    repaint();
}

void ScrollingNameLabel::setTextColour (juce::Colour colour)
{
    // Dropped before the comparison, so that setting the colour already shown still ends the
    // callback's control.
    textColourProvider = nullptr;

    if (colour == textColour)
        return;

    textColour = colour;
    repaint();
}

void ScrollingNameLabel::setTextColourProvider (std::function<juce::Colour()> provider)
{
    textColourProvider = std::move (provider);
    refreshTheme();
}

void ScrollingNameLabel::refreshTheme()
{
    if (! textColourProvider)
        return;

    if (const auto colour = textColourProvider(); colour != textColour)
    {
        textColour = colour;
        repaint();
    }
}

// Gives no colour while a callback is set, since refreshTheme already takes the new one from
// there.
std::optional<juce::Colour> ScrollingNameLabel::getRemappableTextColour() const
{
    if (textColourProvider)
        return std::nullopt;

    return textColour;
}

void ScrollingNameLabel::setRemappedTextColour (juce::Colour colour)
{
    textColour = colour;
    repaint();
}

void ScrollingNameLabel::bindToValue (const juce::Value& source, std::function<juce::String (const juce::String&)> formatter)
{
    // Removed before the source is switched, so that the switch cannot call valueChanged with the
    // previous formatter still in place. The direct call at the end then shows the current text
    // once, without waiting for a change.
    value.removeListener (this);
    value.referTo (source);
    valueFormatter = std::move (formatter);
    value.addListener (this);
    valueChanged (value);
}

void ScrollingNameLabel::valueChanged (juce::Value& changed)
{
    // Compares sources, not addresses, because the framework hands listeners a copy of the value
    // object.
    if (! changed.refersToSameSourceAs (value))
        return;

    const auto raw = value.toString();
    setText (valueFormatter ? valueFormatter (raw) : raw);
}

void ScrollingNameLabel::measureText()
{
    // Rounded up so that a fraction of a pixel counts: 80.2 becomes 81 and scrolls in an 80 px
    // area, while exactly 80 stays still.
    marquee.textWidth = text.isEmpty() ? 0 : (int) std::ceil (font.getStringWidthFloat (text));
}

// Relies on an up-to-date text width, so measureText has to run first after a text or font change.
// A label that is too wide but hidden keeps its marquee active with the timer stopped. A running
// timer is left alone, as restarting it would put off the next step.
void ScrollingNameLabel::updateScrolling()
{
    const auto areaWidth = getTextArea().getWidth();
    marquee.setActive (areaWidth > 0 && marquee.textWidth > areaWidth);

    if (marquee.active && isShowing())
    {
        if (! isTimerRunning())
            startTimer (marquee.getTimerIntervalMs());
    }
    else if (isTimerRunning())
    {
        stopTimer();
    }
}

void ScrollingNameLabel::paint (juce::Graphics& g)
{
    const auto area = getTextArea();

    if (text.isEmpty() || area.getWidth() < 1 || area.getHeight() < 1)
        return;

    g.setFont (font);
    g.setColour (textColour);

    // A label painted before it knew it was showing catches up here.
    if (marquee.active && ! isTimerRunning())
        startTimer (marquee.getTimerIntervalMs());

    marquee.draw (g, text, area, justification);
}

void ScrollingNameLabel::timerCallback()
{
    // Hiding a parent does not trigger this label's visibilityChanged, so the timer finds out here
    // and stops itself; the next paint starts it again.
    if (! marquee.active || ! isShowing())
    {
        stopTimer();
        return;
    }

    if (marquee.advance())
        repaint (getTextArea());
}

void ScrollingNameLabel::resized()
{
    updateScrolling();
}

void ScrollingNameLabel::visibilityChanged()
{
    updateScrolling();
}

// Being added to or removed from a window changes whether the label is showing, even though its
// own visibility flag stays the same.
void ScrollingNameLabel::parentHierarchyChanged()
{
    updateScrolling();
}
