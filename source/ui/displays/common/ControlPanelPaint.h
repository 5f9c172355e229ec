#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints a floating view-control card over (0, 0, width, height): the card gradient at 0.76 of
    its alpha, then the glass rim at 0.78, 1.4 px, corner 15. Nothing for an empty size.
    Shared by the spectrogram's view controls and the polar perspective panel. Message thread
    (reads the colour table). */
void paintControlPanel (juce::Graphics& g, float width, float height);
