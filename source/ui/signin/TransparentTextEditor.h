#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The single-line field of the sign-in forms: a translucent pill with an outline that turns
    brighter with the focus. It draws its own text, placeholder and caret so that the text sits
    vertically centred in the pill; with a password character it draws that character once per
    character of the text. Message thread only.
*/
class TransparentTextEditor : public juce::TextEditor
{
public:
    /** The pill background and outline, and the rounded context menu of the field. */
    class PillShapedTextEditorLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        PillShapedTextEditorLookAndFeel();

        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height, const juce::PopupMenu::Options&) override;
    };

    /** passwordCharacter 0 gives a plain field. */
    TransparentTextEditor (const juce::String& componentName, juce::juce_wchar passwordCharacter);
    ~TransparentTextEditor() override;

    /** Stores the placeholder and its colour and hands both to the base editor. */
    void setPlaceholder (const juce::String& text, juce::Colour colour);
    const juce::String& getPlaceholder() const noexcept { return placeholder; }
    juce::Colour getPlaceholderColour() const noexcept { return placeholderColour; }

    /** Re-applies the field's colours from the colour table. */
    void applyThemeColours();

    /** Whether the caret is drawn: focused, editable and enabled with its parents. */
    bool isCaretShown() const;

    /** The text the field shows: the text, or one password character per character. */
    juce::String getDisplayedText() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The colour the field draws its text in (the base editor's own is transparent). */
    juce::Colour textColour { juce::Colours::white };

private:
    juce::String placeholder;
    juce::Colour placeholderColour { 0x99ffffff };
    PillShapedTextEditorLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentTextEditor)
};
