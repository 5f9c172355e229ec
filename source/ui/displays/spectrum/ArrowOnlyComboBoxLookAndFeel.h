#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the spectrum's range box and the spectrogram's floor box: a thin pill outline and
    a chevron, no text; a black menu with grey highlights. Colours from the table at each paint.
    Message thread. */
class ArrowOnlyComboBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
        juce::ComboBox&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
        bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon,
        const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
};
