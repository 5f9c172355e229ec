#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The category filter menu's look: a dark rounded menu with an accent gradient outline,
    rounded item fills, a drawn tick and a drawn sub-menu arrow. Its fills are the default
    palette's, so they stay put across theme changes; only the text follows the theme. */
class FilterMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FilterMenuLookAndFeel();

    /** The process-wide instance, made on first use and released at the framework's shutdown.
        Message thread. */
    static FilterMenuLookAndFeel& getShared();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
        bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
        const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    /** Where an item's text goes, for its area and tick. */
    static juce::Rectangle<int> textAreaFor (juce::Rectangle<int> area, bool isTicked);
};
