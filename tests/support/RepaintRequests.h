#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Records every repaint a component asks for (repaint() invalidates its cached image). Given
    the component, it paints it as usual; without, it paints nothing, which suits a window's top
    component that the peer paints directly. Installed with setCachedComponentImage, which hands
    the component its ownership. */
struct RepaintRequests : juce::CachedComponentImage
{
    RepaintRequests() = default;
    explicit RepaintRequests (juce::Component& c) : owner (&c) {}

    void paint (juce::Graphics& g) override
    {
        if (owner != nullptr)
            owner->paint (g);
    }
    bool invalidateAll() override { return record (owner != nullptr ? owner->getLocalBounds() : juce::Rectangle<int> (0, 0, 1 << 16, 1 << 16)); }
    bool invalidate (const juce::Rectangle<int>& area) override { return record (area); }
    void releaseResources() override {}

    bool record (juce::Rectangle<int> area)
    {
        ++asked;
        last = area;
        requested = requested.getUnion (area);
        areas.push_back (area);
        return true;
    }

    void clear()
    {
        asked = 0;
        last = {};
        requested = {};
        areas.clear();
    }

    juce::Component* owner = nullptr;
    int asked = 0;
    juce::Rectangle<int> last;      // the last area asked for
    juce::Rectangle<int> requested; // all areas asked for since the last clear
    std::vector<juce::Rectangle<int>> areas;
};
