/*
 * Routes the mouse over one button among its left zones, its right slots and the pill itself. The
 * mouse handlers ask zoneAt, which compares the point with rectangles stored in the zones and
 * slots; a hit goes to the owner's callbacks and a miss to juce::Button. The setters change stored
 * state and repaint, and only the zone toggles can call back. Separately, a timer scrolls the text
 * while the marquee is active and the bar is showing.
 */
#include "ui/foundation/widgets/HorizontalButtonWDualToggle.h"

#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/foundation/widgets/WidgetColours.h"
#include "ui/foundation/widgets/WidgetIcons.h"

HorizontalButtonWDualToggle::HorizontalButtonWDualToggle (const juce::String& name)
    : juce::Button (name)
{
    // The SVG texts must be in place before refreshTheme below, which builds the icons from them.
    // Slots A to D are given none.
    zones[leadingZone].iconSvg = WidgetIcons::chevronDown();
    zones[upZone].iconSvg = WidgetIcons::arrowUp();
    zones[downZone].iconSvg = WidgetIcons::arrowDown();
    slots[Copy].iconSvg = WidgetIcons::copy();
    slots[Undo].iconSvg = WidgetIcons::undo();
    slots[Redo].iconSvg = WidgetIcons::redo();

    setClickingTogglesState (true);
    setBufferedToImage (true);
    refreshTheme();
}

HorizontalButtonWDualToggle::~HorizontalButtonWDualToggle()
{
    // Stops the ticks before the members they use are destroyed.
    stopTimer();
}

// Any index other than the leading or up zone gives the down callback, so callers must pass 0 to
// 2.
std::function<void (bool)>& HorizontalButtonWDualToggle::callbackFor (size_t zone) noexcept
{
    return zone == leadingZone ? onLeadingToggle : (zone == upZone ? onUpToggle : onDownToggle);
}

void HorizontalButtonWDualToggle::setZoneOn (size_t zone, bool shouldBeOn, juce::NotificationType notification)
{
    auto& z = zones[zone];

    // Also ends the exchange when an owner sets the same state again from its callback.
    if (z.on == shouldBeOn)
        return;

    // Stored before the callback runs, so an owner asking isZoneOn there gets the new state. Any
    // notification type except dontSendNotification calls back at once, the asynchronous one
    // included.
    z.on = shouldBeOn;
    repaint();

    // Last, and through a copy: the owner may delete this bar from its callback.
    if (notification != juce::dontSendNotification)
        if (auto callback = callbackFor (zone))
            callback (shouldBeOn);
}

void HorizontalButtonWDualToggle::setUpToggleOn (bool on, juce::NotificationType n) { setZoneOn (upZone, on, n); }
void HorizontalButtonWDualToggle::setDownToggleOn (bool on, juce::NotificationType n) { setZoneOn (downZone, on, n); }
void HorizontalButtonWDualToggle::setLeadingToggleOn (bool on, juce::NotificationType n) { setZoneOn (leadingZone, on, n); }

// A disabled zone keeps its on state, but zoneAt passes over it, so a press there goes to whatever
// else lies at that point, in the end the pill.
void HorizontalButtonWDualToggle::setZoneEnabled (size_t zone, bool shouldBeEnabled)
{
    zones[zone].enabled = shouldBeEnabled;
    repaint();
}

void HorizontalButtonWDualToggle::setUpToggleEnabled (bool e) { setZoneEnabled (upZone, e); }
void HorizontalButtonWDualToggle::setDownToggleEnabled (bool e) { setZoneEnabled (downZone, e); }
void HorizontalButtonWDualToggle::setLeadingToggleEnabled (bool e) { setZoneEnabled (leadingZone, e); }

void HorizontalButtonWDualToggle::setSlotRowEnabled (bool shouldBeEnabled)
{
    slotRowEnabled = shouldBeEnabled;
    repaint();
}

void HorizontalButtonWDualToggle::setSelectedSlot (int slot)
{
    selectedSlot = slot;
    repaint();
}

void HorizontalButtonWDualToggle::setCopyActive (bool shouldBeActive)
{
    copyActive = shouldBeActive;
    repaint();
}

void HorizontalButtonWDualToggle::setTextDimmed (bool shouldBeDimmed)
{
    textDimmed = shouldBeDimmed;
    repaint();
}

void HorizontalButtonWDualToggle::setSlotFilled (int index, bool isFilled)
{
    // Only slots A to D have a filled mark: the array holds 4 entries against 7 slots, so index 4
    // (copy) is ignored.
    if (! juce::isPositiveAndBelow (index, (int) slotFilled.size()))
        return;

    slotFilled[(size_t) index] = isFilled;
    repaint();
}

bool HorizontalButtonWDualToggle::isSlotFilled (int index) const noexcept
{
    // The range test must come first, as it guards the array access; an index outside gives false.
    return juce::isPositiveAndBelow (index, (int) slotFilled.size()) && slotFilled[(size_t) index];
}

void HorizontalButtonWDualToggle::setSlotTooltip (int index, const juce::String& tooltip)
{
    // Needs no repaint, because getTooltip reads the text when asked.
    if (juce::isPositiveAndBelow (index, numSlots))
        slots[(size_t) index].tooltip = tooltip;
}

void HorizontalButtonWDualToggle::setZoneTooltip (Zone zone, const juce::String& tooltip)
{
    zones[(size_t) zone].tooltip = tooltip;
}

void HorizontalButtonWDualToggle::setFontHeight (float height)
{
    fontHeight = height;
    repaint();
}

// Gives the first match, zones before slots. Zones return 0 to 2 and slots 10 upwards, so undo,
// slot 5, returns 15 and the two ranges cannot collide. Until rectangles are laid out they are
// empty and contain no point, so everything counts as the pill.
int HorizontalButtonWDualToggle::zoneAt (juce::Point<float> p) const noexcept
{
    for (size_t i = 0; i < zones.size(); ++i)
        if (zones[i].enabled && zones[i].bounds.contains (p))
            return (int) i;

    if (slotRowEnabled)
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].bounds.contains (p))
                return slotZoneBase + (int) i;

    return noZone;
}

// Does not use zoneAt, because a zone or slot without a tooltip must be passed over here so that
// the bar's own text can appear.
juce::String HorizontalButtonWDualToggle::getTooltip()
{
    const auto p = getMouseXYRelative().toFloat();

    for (const auto& z : zones)
        if (z.enabled && z.tooltip.isNotEmpty() && z.bounds.contains (p))
            return z.tooltip;

    if (slotRowEnabled)
        for (const auto& s : slots)
            if (s.tooltip.isNotEmpty() && s.bounds.contains (p))
                return s.tooltip;

    return juce::Button::getTooltip();
}

// Icons are built for one text colour, so all of them are rebuilt when the theme changes; the
// constructor uses this for the first build.
void HorizontalButtonWDualToggle::refreshTheme()
{
    const juce::Colour textColour = WidgetColours::text;

    for (auto& z : zones)
        z.icon = createIconFromSvg (z.iconSvg, textColour);

    for (auto& s : slots)
        s.icon = createIconFromSvg (s.iconSvg, textColour);

    repaint();
}

void HorizontalButtonWDualToggle::updateMarqueeTimer()
{
    if (marquee.active && isShowing())
    {
        // Starting a running timer again would reset its countdown, and frequent calls could then
        // hold back the next tick.
        if (! isTimerRunning())
            startTimer (marquee.getTimerIntervalMs());
    }
    else if (isTimerRunning())
    {
        stopTimer();
    }
}

void HorizontalButtonWDualToggle::timerCallback()
{
    // Hiding a parent does not call this component's visibilityChanged, so each tick checks for
    // itself and stops the timer.
    if (! marquee.active || ! isShowing())
    {
        stopTimer();
        return;
    }

    // Only the text strip is redrawn, and only when advance() returns true.
    if (marquee.advance())
        repaint (textArea);
}

void HorizontalButtonWDualToggle::visibilityChanged()
{
    juce::Button::visibilityChanged();
    updateMarqueeTimer();
}

void HorizontalButtonWDualToggle::parentHierarchyChanged()
{
    // isShowing() depends on the parents too, so moving the bar to another parent can start or
    // stop the scrolling.
    juce::Button::parentHierarchyChanged();
    updateMarqueeTimer();
}

void HorizontalButtonWDualToggle::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.position);

    // Repaints only on crossing into another zone, not on every mouse movement.
    if (zone != hoveredZone)
    {
        hoveredZone = zone;
        repaint();
    }
}

void HorizontalButtonWDualToggle::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    if (hoveredZone != noZone)
    {
        hoveredZone = noZone;
        repaint();
    }
}

// Zones and slots act on the press, not on the release, and juce::Button never hears of it, so the
// pill is neither pressed nor toggled.
void HorizontalButtonWDualToggle::mouseDown (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.position);

    if (zone == noZone)
    {
        juce::Button::mouseDown (e);
        return;
    }

    if (zone < slotZoneBase)
    {
        // Nothing may touch the members after this call, as the callback may have deleted the bar.
        setZoneOn ((size_t) zone, ! zones[(size_t) zone].on, juce::sendNotificationSync);
        return;
    }

    // Zone 14 becomes action 4, Copy. The slot's own look is unchanged here; setSelectedSlot,
    // setCopyActive and setSlotFilled do that.
    if (onSlotAction)
        onSlotAction ((ProductStateActionButton) (zone - slotZoneBase));
}

// Tests where the press began, not where the mouse is now, so a pill press dragged across a zone
// still reaches juce::Button.
void HorizontalButtonWDualToggle::mouseDrag (const juce::MouseEvent& e)
{
    // A press that began on a zone never reached the pill, so its drag must not press it either.
    if (zoneAt (e.mouseDownPosition) == noZone)
        juce::Button::mouseDrag (e);
}

void HorizontalButtonWDualToggle::mouseUp (const juce::MouseEvent& e)
{
    // A press that began on a zone and ends on the pill does not click either: juce::Button saw no
    // press and clicks only if it was down.
    if (zoneAt (e.position) == noZone)
    {
        juce::Button::mouseUp (e);
        return;
    }

    // A pill press released over a zone does not click, but must not stay drawn pressed.
    if (isDown())
        setState (isMouseOver() ? buttonOver : buttonNormal);
}

// The full rectangle takes the mouse, including the corners outside the rounded shape.
bool HorizontalButtonWDualToggle::hitTest (int x, int y)
{
    return getLocalBounds().contains (x, y);
}
