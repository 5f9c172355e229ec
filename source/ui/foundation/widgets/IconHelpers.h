#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/*  Icons of the widgets: SVG text made into a drawable in one colour. Icons may be drawn in
    black or white in their SVG; recolouring replaces opaque black, opaque white, the theme's
    text colour and the icon colour of the colour table. Message thread (they read the theme).
*/

/** The drawable of the SVG text in the colour, or null for empty or unreadable text. */
std::unique_ptr<juce::Drawable> createIconFromSvg (const juce::String& svgText, juce::Colour colour);

/** Replaces the four icon colours of the drawable by the colour, in place. */
void recolourIcon (juce::Drawable& drawable, juce::Colour colour);

/** A recoloured copy, or null for a null drawable. */
std::unique_ptr<juce::Drawable> copyRecolouredIcon (const juce::Drawable* drawable, juce::Colour colour);

/** A 24 by 24 SVG document in the standard namespace: a transparent square, then the path
    filled white. */
juce::String makeIconSvg (const juce::String& pathData, const juce::String& backgroundPath = "M0 0h24v24H0z");
