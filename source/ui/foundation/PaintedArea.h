#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether a paint of `c` through `g` draws all of `area` (in c's coordinates) that can reach
    the screen. What c's ancestors cut off is never painted, so a paint that leaves only that
    out still shows the whole area; one clipped to a button's hover does not. */
inline bool paintShowsAllOf (juce::Graphics& g, const juce::Component& c, juce::Rectangle<int> area)
{
    for (auto* child = &c; auto* parent = child->getParentComponent(); child = parent)
        area = area.getIntersection (c.getLocalArea (parent, parent->getLocalBounds()));
    return area.isEmpty() || g.getClipBounds().contains (area);
}
