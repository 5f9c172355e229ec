#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The one-time-code field: at most six digits (typed or pasted text is filtered before it
    lands), large centred figures in a dark box with the dialog's gradient outline. Return does
    not submit; Escape clears the field without a change notification. Message thread only.
*/
class OTPInputField : public juce::TextEditor,
                      private juce::TextEditor::Listener
{
public:
    class OTPInputLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    };

    explicit OTPInputField (std::function<void (const juce::String&)> onTextChange);
    ~OTPInputField() override;

    /** Called with the whole text after every edit and on Return. */
    std::function<void (const juce::String&)> onTextChange;

    void applyThemeColours();
    void focusGained (juce::Component::FocusChangeType) override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    OTPInputLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OTPInputField)
};
