/*
 * Pins the content to the left edge and reports vertical scrolling through callbacks. Each change
 * of the visible area marks scrolling as active, which switches off drag scrolling in the nearest
 * ordinary viewport around it, until the timer ends it.
 */
#include "ui/settings/VerticalOnlyViewport.h"

VerticalOnlyViewport::~VerticalOnlyViewport()
{
    stopTimer();
}

void VerticalOnlyViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    if (auto* content = getViewedComponent(); content != nullptr && newVisibleArea.getX() != 0)
    {
        const auto lowest = juce::jmin (0, getHeight() - content->getHeight());
        // Keeps the vertical position while x returns to 0: a 1000 high content in a 300 high
        // viewport may lie from -700 to 0.
        content->setTopLeftPosition (0, juce::jlimit (lowest, 0, content->getY()));
    }

    if (! scrollingActive)
        setScrollingActive (true);
    // Restarted at each change, so the end is reported 200 ms after the last one.
    startTimer (200);

    if (onScroll && ! inScrollCallback)
    {
        // Keeps a callback that scrolls this viewport from calling itself again.
        const juce::ScopedValueSetter<bool> guard (inScrollCallback, true);
        onScroll (getViewPositionY());
    }
}

void VerticalOnlyViewport::timerCallback()
{
    stopTimer();
    setScrollingActive (false);
    if (onScrollEnd)
        onScrollEnd (getViewPositionY());
}

void VerticalOnlyViewport::setScrollingActive (bool active)
{
    if (active == scrollingActive)
        return;
    scrollingActive = active;

    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
    {
        auto* viewport = dynamic_cast<juce::Viewport*> (parent);
        if (viewport != nullptr && dynamic_cast<VerticalOnlyViewport*> (parent) == nullptr)
        {
            viewport->setScrollOnDragMode (active ? juce::Viewport::ScrollOnDragMode::never : juce::Viewport::ScrollOnDragMode::all);
            return;
        }
    }
}
