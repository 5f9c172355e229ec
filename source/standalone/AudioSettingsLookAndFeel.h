#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The device settings' look: pill combo boxes with a gradient outline and chevron, plain menu
    items, 13 px fonts, group outlines with a gradient, all in the current theme's colours
    (applyThemeColours again after a theme change). Message thread. */
class CompactAudioLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CompactAudioLookAndFeel();

    void applyThemeColours();

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
        int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
        bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
        const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
        const juce::Justification&, juce::GroupComponent&) override;
};

/** The round close button with a cross. */
class CircleButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

/** Gives the root and every component below it the look-and-feel (null clears it). */
void applyLookAndFeelToTree (juce::Component* root, juce::LookAndFeel* lookAndFeel);

/** Colours the device selector's labels, toggles, combo boxes, lists, buttons and groups in the
    current theme. */
void applyDeviceSelectorColours (juce::Component* root);
