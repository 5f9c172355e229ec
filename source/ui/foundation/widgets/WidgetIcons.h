#pragma once

#include <juce_core/juce_core.h>

/*  The SVG texts of the widgets' built-in icons, 24 by 24 units each. Icons drawn white or
    black take any colour through the icon helpers. */
namespace WidgetIcons
{
/** A power symbol: a bar down from the top centre inside a ring open at the top. */
juce::String power();
/** A downward chevron. */
juce::String chevronDown();
/** The preset bar's up and down arrows. */
juce::String arrowUp();
juce::String arrowDown();
/** The product-state actions. */
juce::String copy();
juce::String undo();
juce::String redo();
/** An outlined padlock drawn in black (no fill attribute). */
juce::String padlock();
/** An arrow pointing right, drawn in black. */
juce::String arrowRight();
/** A circle crossed by a diagonal bar (bypass). */
juce::String block();
/** A gear (settings). */
juce::String settings();
/** A globe (interface language). */
juce::String language();
/** A head and shoulders in a circle (account). */
juce::String accountCircle();
/** A painter's palette (colours). */
juce::String palette();
/** A question mark in a ring (help, manual). */
juce::String helpOutline();
/** A cross (close). */
juce::String close();
} // namespace WidgetIcons
