#pragma once

#include <juce_graphics/juce_graphics.h>

/** The pixels of an area of the X display's root window, as the screen shows them (child
    windows of other clients included); an invalid image when there is no display. */
juce::Image captureScreenArea (juce::Rectangle<int> area);
