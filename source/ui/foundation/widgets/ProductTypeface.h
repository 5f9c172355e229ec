#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The sans-serif family the product draws its texts in. */
inline constexpr const char* productTypefaceName = "DejaVu Sans";

/** Of the installed families, the one that draws characters the product's family lacks
    (Japanese texts, preset names typed in any script); empty when none is installed. */
juce::String chooseFallbackTypefaceName (const juce::StringArray& installedFamilies);

/** Makes the product's family the default sans-serif typeface of the process when the system
    has it, so that text widths, and with them every font that fits itself to its space, agree
    on every machine, and sets the family that draws what it lacks. Fonts already measured keep
    their sizes until they are measured again. Message thread; calling it again changes nothing. */
void useProductTypeface();
