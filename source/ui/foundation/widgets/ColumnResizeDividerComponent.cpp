/*
 * Turns mouse gestures on a thin divider into start, distance and end callbacks, and draws its
 * line. A press sets the dragging flag that mouseDrag and mouseUp check, so distances are reported
 * only between a press and its release. The same flag makes the line more opaque, which is why
 * both ends of a drag repaint.
 */
#include "ui/foundation/widgets/ColumnResizeDividerComponent.h"

#include "ui/foundation/widgets/WidgetColours.h"

#include <cmath>

ColumnResizeDividerComponent::~ColumnResizeDividerComponent() = default;

void ColumnResizeDividerComponent::updateMouseCursor()
{
    setMouseCursor (orientation == Orientation::Horizontal ? juce::MouseCursor::UpDownResizeCursor
                                                           : juce::MouseCursor::LeftRightResizeCursor);
}

juce::Rectangle<float> ColumnResizeDividerComponent::lineBounds (Orientation o, int width, int height)
{
    // The line is 2 px thick and centred: for a width of 10, (10 - 4) * 0.5 + 1 puts it at x = 4,
    // with 4 px free on both sides. A height of 28 or less gives a length of zero, not a negative
    // one.
    if (o == Orientation::Vertical)
        return { (float) juce::jmax (width - 4, 0) * 0.5f + 1.0f, 14.0f, 2.0f, (float) juce::jmax (height - 28, 0) };

    return { 14.0f, (float) juce::jmax (height - 4, 0) * 0.5f + 1.0f, (float) juce::jmax (width - 28, 0), 2.0f };
}

void ColumnResizeDividerComponent::paint (juce::Graphics& g)
{
    g.setColour (WidgetColours::text.withAlpha ((juce::uint8) (dragging ? 0x52 : 0x29)));
    g.fillRoundedRectangle (lineBounds (orientation, getWidth(), getHeight()), 1.0f);
}

void ColumnResizeDividerComponent::mouseExit (const juce::MouseEvent&)
{
    if (! dragging)
        updateMouseCursor();
}

void ColumnResizeDividerComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = true;

    if (onDragStart)
        onDragStart();

    repaint();
}

void ColumnResizeDividerComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! onDrag)
        return;

    const auto delta = orientation == Orientation::Horizontal ? e.position.y - e.mouseDownPosition.y
                                                              : e.position.x - e.mouseDownPosition.x;

    // Halves round to even.
    onDrag ((int) std::nearbyint (delta));
}

void ColumnResizeDividerComponent::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // Cleared before the callback runs, so isDragging() already returns false inside onDragEnd.
    dragging = false;

    if (onDragEnd)
        onDragEnd();

    repaint();
}
