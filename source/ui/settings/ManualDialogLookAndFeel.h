#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the manual window's search box, language box and its menu: dark pills with a
    two-accent gradient outline that swaps its direction while focused or hovered. Message
    thread; applyThemeColours again after a theme change.
*/
class ManualDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ManualDialogLookAndFeel();

    void applyThemeColours();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
        juce::ComboBox&) override;

private:
    static void paintPill (juce::Graphics&, int width, int height, bool active);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManualDialogLookAndFeel)
};
