#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The glass popup item that the drop-downs and the navigation menu share: a rounded item
    fill, the accent fill with a glass outline while highlighted, a tick, a sub-menu arrow, the
    text on one line and the shortcut in the right half. A separator is a dark line over a light
    one, 5 px in from each side. */
struct PopupMenuItemPainter
{
    juce::Font font;
    /** The colours of an active and of an inactive item's text and marks. */
    juce::Colour textColour, inactiveTextColour;
    /** Item fill, and the fill of the highlighted active item. */
    juce::Colour itemFill, highlightFill;
    /** Texts and shortcuts drawn in upper case. */
    bool upperCase = false;

    void drawItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
        bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText) const;

    /** For a look's preparePopupMenuWindow: a menu shown inside the editor is never opaque, so
        that the editor shows outside the menu's rounded corners. */
    static void prepareMenuWindow (juce::Component& menuWindow);
};
