/*
 * Lays out and links a name, an editable value and a slider, with the slider holding the real
 * value. Slider changes flow to the label through updateValueText, and typed text flows back
 * through commitTypedValue, which then rewrites the label from the slider. The label's width
 * follows its text, so a changed text also lays the row out again. The range, default and decimals
 * come from configure.
 */
#include "ui/displays/spectrogram/SpectrogramViewControlRow.h"

#include "ui/displays/common/DisplayColours.h"
#include "ui/displays/common/TypedValueCommit.h"

SpectrogramViewControlRow::SpectrogramViewControlRow (const juce::String& name, MiniSliderLnF& lookAndFeel)
{
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (nameLabel);

    valueLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    valueLabel.setJustificationType (juce::Justification::centredRight);
    // One click opens the editor, and losing the focus keeps the typed text instead of discarding
    // it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    valueLabel.onTextChange = [this]
    { commitTypedValue(); };
    addAndMakeVisible (valueLabel);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBufferedToImage (true);
    slider.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    slider.setLookAndFeel (&lookAndFeel);
    slider.onValueChange = [this]
    { updateValueText(); };
    addAndMakeVisible (slider);

    applyThemeColours();
}

SpectrogramViewControlRow::~SpectrogramViewControlRow()
{
    // Both callbacks capture this, and the look-and-feel belongs to the caller, so the links are
    // cut before the members go.
    slider.onValueChange = nullptr;
    valueLabel.onTextChange = nullptr;
    slider.setLookAndFeel (nullptr);
}

void SpectrogramViewControlRow::configure (const juce::String& text, double minimum, double maximum, double step, double initial,
    int places)
{
    nameLabel.setText (text, juce::dontSendNotification);
    // The range has to be set before the value, because the slider limits a value to the range it
    // has at that moment.
    slider.setRange (minimum, maximum, step);
    decimals = places;
    slider.setNumDecimalPlacesToDisplay (juce::jmax (places, 0));
    slider.setValue (initial, juce::dontSendNotification);
    // Limited the same way as the slider's value, so an initial 12 in a range of 0 to 10 makes
    // both the value and the double-click target 10.
    defaultValue = juce::jlimit (minimum, maximum, initial);
    slider.setDoubleClickReturnValue (true, defaultValue);
    // The value was set without notification, so onValueChange does not refresh the label.
    updateValueText();
    setTooltip (text);
}

void SpectrogramViewControlRow::setTooltip (const juce::String& text)
{
    SettableTooltipClient::setTooltip (text);
    nameLabel.setTooltip (text);
    valueLabel.setTooltip (text);
    slider.setTooltip (text);
}

void SpectrogramViewControlRow::applyThemeColours()
{
    const juce::Colour text = DisplayColours::textPrimary;
    // The cast picks the overload that takes 0 to 255; 0xD1 is 209 of 255, about 82 % opaque.
    nameLabel.setColour (juce::Label::textColourId, text.withAlpha ((juce::uint8) 0xD1));
    valueLabel.setColour (juce::Label::textColourId, text.withAlpha ((juce::uint8) 0xF0));
    valueLabel.setColour (juce::Label::textWhenEditingColourId, DisplayColours::valueEditText);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, DisplayColours::valueEditBackground);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, DisplayColours::valueEditOutline);
    slider.repaint();
    valueLabel.repaint();
    repaint();
}

void SpectrogramViewControlRow::updateValueText()
{
    if (valueLabel.isBeingEdited())
        return;
    const auto v = slider.getValue();
    const auto text = decimals > 0 ? juce::String (v, decimals) : juce::String (juce::roundToInt (v));
    if (text != valueLabel.getText())
    {
        valueLabel.setText (text, juce::dontSendNotification);
        // The split between name and value depends on the text's width, so new text needs a new
        // layout.
        resized();
    }
}

void SpectrogramViewControlRow::commitTypedValue()
{
    ::commitTypedValue (slider, valueLabel.getText());
    // Replaces what was typed with the value the slider really holds, in the row's own number
    // format.
    updateValueText();
}

void SpectrogramViewControlRow::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto labelHeight = juce::jmin (h, 15);
    const auto text = valueLabel.getText().isEmpty() ? juce::String ("0000") : valueLabel.getText();
    const auto tw = (int) std::ceil (valueLabel.getFont().getStringWidthFloat (text));
    // In a row 100 wide, text 30 wide gets min (max (30, 50), 38) = 38 pixels. Text under 20 wide
    // gets a fixed 28, so short values do not shift the split.
    auto valueWidth = tw < 20 ? 28 : juce::jmin (juce::jmax (30, w / 2), tw + 8);
    valueWidth = juce::jmin (w, valueWidth);
    valueLabel.setBounds (w - valueWidth, 0, valueWidth, labelHeight);
    nameLabel.setBounds (0, 0, w - valueWidth, labelHeight);
    // The slider starts one pixel below the labels and leaves one free at the bottom; a row too
    // low for it gets height 0, not a negative one.
    slider.setBounds (0, labelHeight + 1, juce::jmax (w, 0), juce::jmax (0, h - labelHeight - 2));
}

void SpectrogramViewControlRow::mouseDoubleClick (const juce::MouseEvent&)
{
    slider.setValueAsCompleteGesture (defaultValue);
}
