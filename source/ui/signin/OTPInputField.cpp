/*
 * A text editor that listens to itself and passes its whole content to one callback. The
 * constructor sets up filtering, colours and its own look-and-feel, then registers the listener;
 * the destructor undoes the last two. Edits and Return both end in onTextChange, which may be
 * empty, while Escape bypasses it.
 */
#include "ui/signin/OTPInputField.h"

#include "ui/signin/SignInColours.h"

void OTPInputField::OTPInputLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setGradientFill (SignInColours::borderGradient ({ 0.5f, 0.5f }, { (float) width - 0.5f, (float) height - 0.5f }));
    // The half-pixel inset keeps the stroke's centre line inside the bounds; the corner radius
    // follows the height, so 51 pixels give a radius of 5.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 0.1f * ((float) height - 1.0f), 1.5f);
}

OTPInputField::OTPInputField (std::function<void (const juce::String&)> callback)
    : onTextChange (std::move (callback))
{
    setName ("OTPInputField");
    applyThemeColours();
    setJustification (juce::Justification::centred);
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setReadOnly (false);
    setScrollbarsShown (false);
    setCaretVisible (true);
    setPopupMenuEnabled (false);
    setInputRestrictions (6, "0123456789");
    setKeyboardType (juce::TextInputTarget::numericKeyboard);
    setFont (juce::Font (30.0f, juce::Font::bold));
    setLookAndFeel (&look);
    addListener (this);
}

OTPInputField::~OTPInputField()
{
    removeListener (this);
    // The look member is destroyed before the TextEditor base, so the base must stop pointing at
    // it here.
    setLookAndFeel (nullptr);
}

void OTPInputField::applyThemeColours()
{
    look.setColour (juce::TextEditor::backgroundColourId, SignInColours::darkField.get());
    look.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    look.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    look.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::backgroundColourId, SignInColours::darkField.get());
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    // Setting the text colour affects only text inserted later; digits already in the field need
    // this call.
    applyColourToAllText (juce::Colours::white, true);
}

void OTPInputField::focusGained (juce::Component::FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    moveCaretToEnd();
}

void OTPInputField::textEditorTextChanged (juce::TextEditor&)
{
    if (onTextChange)
        onTextChange (getText());
}

void OTPInputField::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Repeats the unchanged text, so the receiver can act on the same code again.
    if (onTextChange)
        onTextChange (getText());
}

void OTPInputField::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    setText ({}, false);
}
