/*
 * Hides a viewport's scroll bars in two layers: the viewport is told to show none, then each bar
 * is made invisible and inert by itself.
 */
#include "ui/foundation/ViewportScrollBars.h"

void hideViewportScrollBars (juce::Viewport& viewport)
{
    // The third argument keeps vertical scrolling alive without a bar; the fourth leaves
    // horizontal scrolling off.
    viewport.setScrollBarsShown (false, false, true, false);
    viewport.setScrollBarThickness (viewport.getLookAndFeel().getDefaultScrollbarWidth());
    hideScrollBar (viewport.getVerticalScrollBar());
    hideScrollBar (viewport.getHorizontalScrollBar());
}

void hideScrollBar (juce::ScrollBar& bar)
{
    bar.setAutoHide (true);
    bar.setVisible (false);
    bar.setInterceptsMouseClicks (false, false);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.repaint();
}
