#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A setting card's description: 12 px plain, top-left, never squeezed, deaf to the mouse.
    Message thread only. */
class SettingDescriptionLabel : public juce::Label
{
public:
    SettingDescriptionLabel();

    /** The height the text needs at that width: borders plus up to three lines (one at least);
        0 for an empty text or no room. */
    int getHeightForWidth (int width) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingDescriptionLabel)
};
