#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The save dialog's type drop-down and its menu: dark rounded menu, items whose text begins
    and ends with "---" drawn as headings, and the menu opened inside the editor window. */
class PresetTypeDropdownLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static bool isHeading (const juce::String& text) { return text.startsWith ("---") && text.endsWith ("---"); }

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
        bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
        const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override { return juce::Font (14.0f); }
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override { return 5; }
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
        juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
};
