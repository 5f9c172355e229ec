#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the bars' popup menus (the preset categories, the languages): a dark rounded
    card with a gradient outline that follows the theme at every paint, and a bold 14 px font.
    The four menu colours are copied from the colour table when applyMenuColours runs (at
    construction; owners that follow theme changes call it again). Message thread only.
*/
class BarMenuLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BarMenuLookAndFeel();
    ~BarMenuLookAndFeel() override;

    /** Background transparent, text and highlighted text textPrimary, highlight accentPrimary. */
    void applyMenuColours();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    /** A menu inside the editor is not opaque, so the editor shows outside its corners. */
    void preparePopupMenuWindow (juce::Component& menuWindow) override;
    /** Nothing: the framework would frame a menu inside the editor with a square edge. */
    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}

    /** The card's corner radius and outline thickness. */
    static constexpr float cornerRadius = 8.0f;
    static constexpr float outlineThickness = 1.4f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarMenuLookAndFeel)
};
