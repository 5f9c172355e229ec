/*
 * A card-shaped button that passes its texts and state as one snapshot to a child surface, with an
 * optional side toggle and icon on top. Setters store their value and then refresh the parts that
 * depend on it: tooltip, icon, child bounds, snapshot. Hovering is tracked by mouse events
 * together with a timer that checks the real pointer position, since the pointer can move onto a
 * child without leaving the card. In modes that expand automatically, the same timer opens the
 * card after a delay and closes it after another; the owner learns of both through
 * onExpandedChanged.
 */
#include "ui/foundation/widgets/NavigationCardButton.h"

#include "ui/foundation/widgets/IconHelpers.h"
#include "ui/foundation/widgets/UpperCaseText.h"

namespace
{
constexpr int toggleSize = 25;
constexpr int toggleMargin = 8;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 7;
constexpr int titleRowHeight = 20;
constexpr float iconPadding = 6.0f;
// The rail toggle is 18 px wide instead of 25, so setMode gives it less padding.
constexpr float railIconPadding = 4.0f;
} // namespace

NavigationCardButton::NavigationCardButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setOpaque (false);

    surface = std::make_unique<CardSurface> (*this);
    // The surface covers the card, so it must let clicks through for the button to receive them.
    surface->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*surface);

    sideToggle = std::make_unique<ToggleIconButtonComponent>();
    sideToggle->setIconMode (ToggleIconButtonComponent::glossy);
    sideToggle->setIconPadding (iconPadding);
    sideToggle->setClickingTogglesState (true);
    sideToggle->onClick = [this]
    {
        if (onToggleChanged)
            onToggleChanged (sideToggle->getToggleState());
    };
    sideToggle->onStateChange = [this]
    { sideToggleStateChanged(); };
    addChildComponent (*sideToggle);
    sideToggle->setVisible (showToggle);
}

NavigationCardButton::~NavigationCardButton()
{
    stopTimer();
    // Both callbacks capture this card, so they are cleared before its members are destroyed.
    sideToggle->onClick = nullptr;
    sideToggle->onStateChange = nullptr;
}

void NavigationCardButton::setTexts (const juce::String& newTitle, const juce::String& newDescription, const juce::String& newEyebrow,
    const juce::String& newStatus)
{
    title = newTitle;
    description = newDescription;
    eyebrow = newEyebrow;
    status = newStatus;
    setButtonText (title);
    updateTooltip();
    updateLayout();
}

void NavigationCardButton::updateTooltip()
{
    if (mode == railIcon)
        updateSubtitle();
    else
        setTooltip (description);
}

void NavigationCardButton::setActive (bool shouldShowToggle)
{
    // The flag only permits the toggle: in rail mode it stays hidden until the card is hovered.
    showToggle = shouldShowToggle;
    updateSideToggle();
    resized();
    updateTooltip();
    updateLayout();
}

void NavigationCardButton::setSideToggleState (bool on, juce::NotificationType notification)
{
    if (sideToggle->getToggleState() == on)
        return;

    // The toggle is switched without notification; the owner is called here instead, and only when
    // the caller asked for it. An unchanged state returns earlier and calls nobody.
    sideToggle->setToggleState (on, juce::dontSendNotification);

    if (notification != juce::dontSendNotification && onToggleChanged)
        onToggleChanged (on);

    updateLayout();
}

void NavigationCardButton::setMode (int newMode)
{
    if (newMode == mode)
        return;

    mode = newMode;

    // These modes never expand by hovering, so an open card closes at once and the owner is told
    // while the new mode is already stored. A mode named in neither branch leaves autoExpand as it
    // was.
    if (mode == condensed || mode == compactTile || mode == railIcon)
    {
        autoExpand = false;
        pendingCollapse = false;

        setExpanded (false);
    }
    else if (mode == full)
    {
        autoExpand = true;
    }

    // A hovered card goes back to the polling interval, so the next tick applies the new mode's
    // rules; any expand or collapse delay under way is replaced.
    if (hovered)
        startTimer (hoverPollMs);
    else
        stopTimer();

    sideToggle->setIconPadding (mode == railIcon ? railIconPadding : iconPadding);
    updateSideToggle();
    updateIcon();
    updateTooltip();
    resized();
    updateLayout();
}

void NavigationCardButton::setCardIconSvg (const juce::String& pathData)
{
    cardIconPath = pathData;
    updateIcon();
}

void NavigationCardButton::setIconSvg (const juce::String& pathData)
{
    railIconPath = pathData;
    updateIcon();
}

void NavigationCardButton::updateIcon()
{
    // Rail mode has its own icon path, so a mode change can show, hide or replace the icon.
    const auto& path = mode == railIcon ? railIconPath : cardIconPath;

    if (path.isEmpty())
    {
        iconPresent = false;

        if (icon != nullptr)
            icon->setVisible (false);

        updateLayout();
        return;
    }

    if (icon == nullptr)
    {
        // Created on first need and then kept: an empty path only hides it. It ignores the mouse
        // so that clicks reach the card.
        icon = std::make_unique<ToggleIconButtonComponent>();
        icon->setIconMode (ToggleIconButtonComponent::bare);
        icon->setClickingTogglesState (false);
        icon->setInterceptsMouseClicks (false, false);
        icon->setIconPadding (iconPadding);
        addChildComponent (*icon);
    }

    icon->setIconSvg (makeIconSvg (path));
    icon->setVisible (true);
    iconPresent = true;
    // A newly created icon has no bounds yet, so the children are laid out again.
    resized();
    updateLayout();
}

// Builds the rail tooltip from up to three parts joined by a middle dot: the upper-case title, the
// toggle's on or off text if the toggle is enabled, and the status text if there is one.
void NavigationCardButton::updateSubtitle()
{
    auto text = toDisplayUpperCase (title);

    const juce::String separator (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    auto append = [&] (const juce::String& part)
    { text = text + separator + part; };

    if (showToggle)
        append (sideToggle->getToggleState() ? toggleOnText : toggleOffText);

    if (railStatusText.isNotEmpty())
        append (railStatusText);

    setTooltip (text);
}

void NavigationCardButton::sideToggleStateChanged()
{
    const auto state = sideToggle->getToggleState();

    // Notifications that leave the on/off state as it was stop here, so the tooltip is rebuilt
    // only for a real switch.
    if (state == lastSideToggleState)
        return;

    lastSideToggleState = state;

    if (mode == railIcon)
    {
        updateSubtitle();
        updateLayout();
    }
}

void NavigationCardButton::updateSideToggle()
{
    const auto shouldShow = showToggle && (mode != railIcon || hovered);

    if (shouldShow && ! sideToggle->isVisible())
        sideToggle->setBounds (getToggleBounds());

    sideToggle->setVisible (shouldShow);
}

// Leaves 3 px free at the top and right, into which the side toggle can reach. A 60 x 60 card
// gives x 0, y 3 and 57 x 57; the clamps keep sizes from going negative on tiny cards.
juce::Rectangle<int> NavigationCardButton::getRailContentArea() const
{
    const auto w = getWidth(), h = getHeight();
    const auto top = juce::jmin (h, 3);
    return { 0, top, juce::jmax (w - juce::jmin (w, 3), 0), juce::jmax (h - top, 0) };
}

juce::Rectangle<int> NavigationCardButton::getToggleBounds() const
{
    if (! showToggle)
        return {};

    const auto w = getWidth();

    if (mode == railIcon)
    {
        const auto a = getRailContentArea();
        // On a 60 x 60 card the centre is (51, 9), so the 18 px toggle spans x 42 to 60 and y 0 to
        // 18, flush with the card's top right corner.
        return juce::Rectangle<int> (18, 18).withCentre ({ a.getRight() - 6, a.getY() + 6 });
    }

    // The same square that resized gives the icon in this mode.
    if (mode == compactTile)
        return { w / 2 - 12, 7, toggleSize, toggleSize };

    return juce::Rectangle<int> (toggleSize, toggleSize)
        .withCentre ({ w - horizontalPadding - toggleMargin, verticalPadding + titleRowHeight / 2 });
}

void NavigationCardButton::resized()
{
    const auto w = getWidth();

    if (mode == railIcon)
    {
        const auto a = getRailContentArea();
        surface->setBounds (a);

        if (icon != nullptr)
            icon->setBounds (a.getWidth() / 2 - 16, a.getY() + a.getHeight() / 2 - 16, 32, 32);
    }
    else
    {
        surface->setBounds (getLocalBounds());

        if (icon != nullptr)
            icon->setBounds (w / 2 - 12, 7, toggleSize, toggleSize);
    }

    sideToggle->setBounds (getToggleBounds());
    updateLayout();
}

// Rebuilds the whole snapshot from the current members, so it has to run after any change to what
// it reads.
void NavigationCardButton::updateLayout()
{
    if (surface == nullptr)
        return;

    Content c;
    c.eyebrow = eyebrow;
    c.title = title;
    c.description = description;
    c.status = status;
    c.showToggle = showToggle;
    c.hovered = hovered;
    c.iconPresent = iconPresent;
    // The expanded flag alone is not enough: the card must also be taller than its collapsed
    // height. The expanded display therefore waits until the owner has enlarged the card, and
    // resized then brings it in.
    c.expandedDisplay = autoExpand && expanded && collapsedHeight < getHeight();
    c.sideToggleOn = sideToggle->getToggleState();
    c.mode = mode;
    c.pulse = juce::jlimit (0.0f, 1.0f, activityPulse);

    if (mode == railIcon)
        c.railDot = { juce::jmax (getWidth() - juce::jmin (getWidth(), 3), 0) - 10, 5, 5, 5 };

    surface->setContent (c);

    // In rail mode a switched-off toggle is hidden without hover, so the dimmed icon shows that
    // state.
    if (icon != nullptr)
        icon->setAlpha (mode == railIcon && showToggle && ! c.sideToggleOn ? 0.55f : 1.0f);
}

// The free strip at the top and right belongs to the card only where a visible toggle covers it.
// On a 60 x 60 card the point (59, 2) hits only while the toggle is shown.
bool NavigationCardButton::hitTestRail (int x, int y) const
{
    if (getRailContentArea().contains (x, y))
        return true;

    return sideToggle->isVisible() && getToggleBounds().contains (x, y);
}

bool NavigationCardButton::hitTest (int x, int y)
{
    return mode == railIcon ? hitTestRail (x, y) : juce::Button::hitTest (x, y);
}

bool NavigationCardButton::isMouseOverCard() const
{
    // Already in the desktop's scaled coordinates, as the card's screen bounds are: dividing by
    // the global scale again would put the pointer off every card once the editor is zoomed.
    const auto position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();

    // Other modes fill their bounds, so the screen rectangle is enough; rail mode needs the finer
    // test in local coordinates.
    if (mode != railIcon)
        return getScreenBounds().toFloat().contains (position);

    const auto local = getLocalPoint (nullptr, position.roundToInt());
    return hitTestRail (local.x, local.y);
}

void NavigationCardButton::setHovered (bool shouldBeHovered)
{
    if (shouldBeHovered == hovered)
        return;

    hovered = shouldBeHovered;
    // In rail mode this also enlarges the hit area, so the pointer can travel onto the toggle's
    // overhang and still count as over the card.
    updateSideToggle();
    updateLayout();
}

void NavigationCardButton::setExpanded (bool shouldBeExpanded)
{
    if (shouldBeExpanded == expanded)
        return;

    expanded = shouldBeExpanded;
    updateLayout();

    // Called last, so an owner that queries the card sees the new state.
    if (onExpandedChanged)
        onExpandedChanged (expanded);
}

void NavigationCardButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);

    if (mode == railIcon)
        toFront (false);

    setHovered (true);
    enterTime = juce::Time::getMillisecondCounter();
    collapseStart = 0;
    startTimer (hoverPollMs);

    // Restarting a timer replaces its interval, so here the polling started above gives way to a
    // single wait for the expand delay, or to no timer if the card is already open.
    if (autoExpand)
    {
        pendingCollapse = false;

        if (expanded)
            stopTimer();
        else
            startTimer (expandDelayMs);
    }
}

void NavigationCardButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    // The pointer may only have moved onto the side toggle or the icon.
    const auto over = isMouseOverCard();
    setHovered (over);

    if (! over)
        collapseStart = juce::Time::getMillisecondCounter();

    startTimer (hoverPollMs);

    if (autoExpand)
    {
        // An open card waits for the collapse delay, and the timer callback cancels the collapse
        // if the pointer is back by then. A closed card has nothing to wait for.
        if (expanded)
        {
            pendingCollapse = true;
            startTimer (collapseDelayMs);
        }
        else
        {
            stopTimer();
        }
    }
}

// Decides from the actual pointer position, not from which mouse event came last. Cards without
// automatic expansion only poll until the pointer has gone; the others run the expand or collapse
// delay.
void NavigationCardButton::timerCallback()
{
    const auto over = isMouseOverCard();
    const auto now = juce::Time::getMillisecondCounter();
    setHovered (over);

    if (! autoExpand)
    {
        if (! over)
            stopTimer();

        return;
    }

    if (over)
    {
        pendingCollapse = false;
        collapseStart = 0;

        if (! expanded)
        {
            // A tick can come before the delay is over, for instance after a mode change, so only
            // the remainder is scheduled: were the delay 300 ms with 120 waited, the next tick
            // would come in 180.
            const auto waited = (int) (now - enterTime);

            if (waited >= expandDelayMs)
                setExpanded (true);
            else
                startTimer (juce::jmax (1, expandDelayMs - waited));
        }

        return;
    }

    // The pointer left before the card opened, so there is nothing to collapse.
    if (! expanded)
    {
        pendingCollapse = false;
        stopTimer();
        return;
    }

    // No collapse is pending yet, so the delay counts from this tick.
    if (! pendingCollapse)
    {
        pendingCollapse = true;
        collapseStart = now;
    }

    const auto waited = (int) (now - collapseStart);

    if (waited >= collapseDelayMs)
    {
        // Idle before telling the owner, which may delete the card in its callback.
        pendingCollapse = false;
        stopTimer();
        setExpanded (false);
    }
    else
    {
        startTimer (juce::jmax (1, collapseDelayMs - waited));
    }
}

void NavigationCardButton::refreshTheme()
{
    surface->refreshTheme();
    sideToggle->refreshTheme();

    if (icon != nullptr)
        icon->refreshTheme();

    repaint();
}
