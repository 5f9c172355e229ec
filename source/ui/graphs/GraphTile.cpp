/*
 * Frames a graph in a card with a header, and reports what the user does there through callbacks
 * without acting on it. A click on lock only calls onLockChanged; the tile counts as locked once
 * setLocked is called. A drag runs through mouseDown, which arms it, mouseDrag, which starts it
 * past a threshold and reports positions, and mouseUp, which reports the drop. The positions are
 * in the parent's coordinates, and moving the tile is left to the owner.
 */
#include "ui/graphs/GraphTile.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/theme/ThemeColours.h"

namespace
{
juce::String text (const char* key) { return LocaleManager::getInstance().getText (key); }
} // namespace

GraphTile::GraphTile (GraphKind graphKind, const juce::String& title, std::unique_ptr<juce::Component> graphContent)
    : RoundedPanelBase (15.0f)
    , kind (graphKind)
    , content (std::move (graphContent))
{
    setName ("GraphTile");
    setBorderThickness (1.4f);
    // The display inside repaints every frame and is not opaque, so the card under it is
    // repainted as often: kept as an image, its gradient is not worked out each time.
    setCardCached (true);

    titleLabel.setFont (juce::Font (12.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    // Lets presses on the title through to the tile, so a drag can start there too.
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    // This button flips its own state before onClick runs, so the callback below reads the new
    // state. The other two are plain actions and keep none.
    lockButton.setClickingTogglesState (true);
    openButton.setClickingTogglesState (false);
    removeButton.setClickingTogglesState (false);
    for (auto* b : { &lockButton, &openButton, &removeButton })
    {
        b->setFontHeight (10.0f);
        addAndMakeVisible (b);
    }
    removeButton.setToggleTexts ("X", "X");

    lockButton.onClick = [this]
    {
        if (onLockChanged)
            onLockChanged (lockButton.getToggleState());
    };
    openButton.onClick = [this]
    {
        if (onOpenInWindow)
            onOpenInWindow();
    };
    removeButton.onClick = [this]
    {
        if (onRemove)
            onRemove();
    };

    // A tile may have no content; resized and refreshTheme allow for that as well.
    if (content != nullptr)
        addAndMakeVisible (*content);

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    refreshTexts (title);
    refreshTheme();
}

GraphTile::~GraphTile()
{
    for (auto* b : { &lockButton, &openButton, &removeButton })
        b->onClick = nullptr;
}

// Sets the button without a notification, so a change made from code does not come back through
// onLockChanged.
void GraphTile::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    lockButton.setSelected (locked, juce::dontSendNotification);
    setMouseCursor (locked ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void GraphTile::refreshTexts (const juce::String& title)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setTooltip (text ("graphpanel_move_tooltip"));
    const auto open = text ("graphpanel_open_button");
    openButton.setToggleTexts (open, open);
    openButton.setTooltip (text ("graphpanel_open_tooltip"));
    const auto lock = text ("graphpanel_lock_button");
    lockButton.setToggleTexts (lock, lock);
    lockButton.setTooltip (text ("graphpanel_lock_tooltip"));
    removeButton.setTooltip (text ("graphpanel_remove_tooltip"));
}

void GraphTile::refreshTheme()
{
    titleLabel.setColour (juce::Label::textColourId, Theme::Colours::textPrimary.get());
    for (auto* b : { &lockButton, &openButton, &removeButton })
        b->refreshTheme();
    // Content that is missing or has no theme support gives a null pointer here and is passed
    // over.
    if (auto* refreshable = dynamic_cast<Theme::ThemeRefreshable*> (content.get()))
        refreshable->refreshTheme();
    repaint();
}

void GraphTile::resized()
{
    // In a low tile the header takes its height first, then the gap of up to 4 px, and the content
    // gets the rest, possibly 0.
    const int ih = juce::jmax (getHeight() - 2 * frame, 0);
    const int hh = juce::jmin (ih, headerHeight);
    const int gap = juce::jmin (ih - hh, 4);
    const int contentHeight = ih - hh - gap;
    const int iw = juce::jmax (getWidth() - 2 * frame, 0);

    // From the right end of the header: remove, open, lock, each cut to what is left.
    int right = frame + iw;
    int left = iw;
    // Cuts a piece off the right end of the free width; a bare call just leaves a space. With 200
    // px inside, the buttons and spaces use 140 and the title gets 60. With 50 px, remove gets 26,
    // open the last 20, and lock and title nothing.
    auto take = [&] (int wanted)
    {
        const int w = juce::jlimit (0, left, wanted);
        left -= w;
        right -= w;
        return w;
    };
    auto place = [&] (juce::Component& c, int wanted)
    {
        const int w = take (wanted);
        c.setBounds (right, frame, w, hh);
    };
    place (removeButton, 26);
    take (4);
    place (openButton, 52);
    take (4);
    place (lockButton, 48);
    take (6);
    titleLabel.setBounds (frame, frame, left, hh);

    if (content != nullptr)
        content->setBounds (frame, frame + hh + gap, iw, contentHeight);
}

void GraphTile::paintContent (juce::Graphics& g)
{
    if (! locked)
        return;
    g.setColour (Theme::Colours::textPrimary.get().withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (2.5f), 13.0f, 1.5f);
}

bool GraphTile::isInHeader (juce::Point<int> p) const noexcept
{
    return p.y >= frame && p.y < frame + headerHeight;
}

// The tile may be moved while it is dragged, so its own coordinates would be no steady base for
// the owner. Without a parent the tile's position is added by hand.
juce::Point<int> GraphTile::toParent (const juce::MouseEvent& e) const
{
    return getParentComponent() != nullptr ? e.getEventRelativeTo (getParentComponent()).getPosition()
                                           : e.getPosition() + getPosition();
}

// A press on a locked tile or below the header stays unarmed, so mouseDrag ignores the whole
// gesture, even if the mouse enters the header later.
void GraphTile::mouseDown (const juce::MouseEvent& e)
{
    dragArmed = ! locked && isInHeader (e.getPosition());
    dragging = false;
}

void GraphTile::mouseMove (const juce::MouseEvent& e)
{
    // The hand shows just where a press could start a drag.
    const bool plain = locked || ! isInHeader (e.getPosition());
    setMouseCursor (plain ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
}

void GraphTile::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragArmed)
        return;
    // Small movements during a click do not count as a drag. Once started, it goes on even if the
    // mouse returns to where it was pressed, and the first onDragMoved follows in the same event.
    if (! dragging && juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) >= dragThreshold)
    {
        dragging = true;
        if (onDragStarted)
            onDragStarted();
    }
    if (dragging && onDragMoved)
    {
        const auto p = toParent (e);
        onDragMoved (p.x, p.y);
    }
}

void GraphTile::mouseUp (const juce::MouseEvent& e)
{
    // Remembered first, so the flags are already cleared when onDropped runs. A press that never
    // passed the threshold drops nothing.
    const bool wasDragging = dragging;
    dragArmed = false;
    dragging = false;
    if (wasDragging && onDropped)
    {
        const auto p = toParent (e);
        onDropped (p.x, p.y);
    }
}
