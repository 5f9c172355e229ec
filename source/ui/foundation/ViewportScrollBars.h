#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A viewport that still scrolls vertically with the mouse wheel but shows no scroll bars: both
    bars hidden, deaf to the mouse and fully transparent; the bar thickness is the look-and-feel's.
    Message thread. */
void hideViewportScrollBars (juce::Viewport& viewport);

/** One bar made invisible, transparent and deaf to the mouse. */
void hideScrollBar (juce::ScrollBar& bar);
