#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the navigation rail's overflow menu: a dark rounded menu with an accent
    gradient outline, bold upper-case items, an accent fill under the highlighted item, ticks
    and a two-line separator. One instance serves the whole process; the owner installs it on
    the menu and calls applyThemeColours before every show. Message thread only.
*/
class YsraPopupMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** The shared instance, made (with the theme's colours) on first use. */
    static YsraPopupMenuLookAndFeel& getInstance();

    /** Copies the current theme into the menu's colour ids. */
    void applyThemeColours();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height, const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
        bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
        const juce::Colour* textColour) override;
    /** Bold, 14 px. */
    juce::Font getPopupMenuFont() override;
    /** Wide enough for the upper-case text beside a tick and a sub-menu arrow: the framework
        would measure the text as given, without either. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
        int& idealHeight) override;
    /** A menu inside the editor lets the editor show outside its rounded corners. */
    void preparePopupMenuWindow (juce::Component& menuWindow) override;
    /** Nothing: the framework would frame a menu inside the editor with a square dark edge
        around the rounded background. */
    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}

private:
    YsraPopupMenuLookAndFeel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YsraPopupMenuLookAndFeel)
};
