#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A viewport that only ever scrolls vertically, and that keeps an enclosing viewport from
    scrolling on drag while it scrolls itself. Message thread only. */
class VerticalOnlyViewport : public juce::Viewport,
                             private juce::Timer
{
public:
    VerticalOnlyViewport() = default;
    ~VerticalOnlyViewport() override;

    std::function<void (int)> onScroll;
    std::function<void (int)> onScrollEnd;

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

private:
    void timerCallback() override;
    void setScrollingActive (bool active);

    bool inScrollCallback = false;
    bool scrollingActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalOnlyViewport)
};
