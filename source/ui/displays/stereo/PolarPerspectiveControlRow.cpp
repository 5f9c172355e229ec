/*
 * Keeps a slider, its value text and an optional host parameter in step. User changes arrive in
 * sliderValueChanged, which refreshes the text, calls onValueChange and then writes to the
 * attachment. Parameter changes come in through the attachment's callback, take the same way
 * through the slider, and are stopped before the write by ignoreCallbacks. inGesture decides
 * whether a write joins the open drag or forms a gesture of its own. connectToParameter doesn't
 * touch the slider's range, so configure has to set it first.
 */
#include "ui/displays/stereo/PolarPerspectiveControlRow.h"

#include "ui/displays/common/DisplayColours.h"
#include "ui/displays/common/TypedValueCommit.h"

PolarPerspectiveControlRow::PolarPerspectiveControlRow (const juce::String& name, juce::LookAndFeel& sliderLook)
{
    const juce::Font bold (11.0f, juce::Font::bold);
    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setFont (bold);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setInterceptsMouseClicks (false, false);

    valueLabel.setFont (bold);
    valueLabel.setJustificationType (juce::Justification::centredRight);
    // A single click opens the editor, and losing focus keeps the typed text instead of discarding
    // it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    valueLabel.onTextChange = [this]
    { applyTypedValue(); };

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setBufferedToImage (true);
    slider.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    slider.setLookAndFeel (&sliderLook);
    slider.onValueChange = [this]
    { sliderValueChanged(); };
    slider.onDragStart = [this]
    {
        inGesture = true;
        if (attachment != nullptr)
            attachment->beginGesture();
    };
    slider.onDragEnd = [this]
    {
        inGesture = false;
        if (attachment != nullptr)
            attachment->endGesture();
    };

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (valueLabel);
    addAndMakeVisible (slider);
    refreshTheme();
}

PolarPerspectiveControlRow::~PolarPerspectiveControlRow()
{
    // A view closed mid-drag closes the host's gesture while the attachment can still say so;
    // the slider's own end of the drag comes later and must find nobody to call.
    if (inGesture && attachment != nullptr)
        attachment->endGesture();
    // The callbacks capture this and use the attachment, so they are cleared before it goes. The
    // look belongs to the caller and is detached last.
    inGesture = false;
    slider.onDragStart = nullptr;
    slider.onDragEnd = nullptr;
    slider.onValueChange = nullptr;
    valueLabel.onTextChange = nullptr;
    attachment.reset();
    slider.setLookAndFeel (nullptr);
}

void PolarPerspectiveControlRow::configure (double minimum, double maximum, double interval, double value, int places, bool centred)
{
    slider.setRange (minimum, maximum, interval);
    slider.setNumDecimalPlacesToDisplay (juce::jmax (0, places));
    decimals = places;
    resetValue = value;
    slider.setDoubleClickReturnValue (true, value);
    // Passing false doesn't undo a centre set by an earlier call.
    if (centred)
        MiniSliderLnF::setCentreValue (slider, 0.0);
    slider.setValue (value, juce::dontSendNotification);
    updateValueText();
}

void PolarPerspectiveControlRow::connectToParameter (juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager)
{
    // Dropped before the null check, so passing null unbinds the row; the slider's value and
    // double-click value then stay as they were.
    attachment.reset();
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // getDefaultValue is normalised, so it is converted to real units and snapped to a legal step.
    // On a linear 0.5 to 2.5 range, 0.325 becomes 0.5 + 0.325 * 2 = 1.15.
    resetValue = (double) range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue())));
    slider.setDoubleClickReturnValue (true, resetValue);

    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float v)
        {
        const juce::ScopedValueSetter<bool> quiet (ignoreCallbacks, true);
        // Must be synchronous: sliderValueChanged has to run while ignoreCallbacks is still true,
        // or the value would be written back to the parameter.
        slider.setValue ((double) v, juce::sendNotificationSync);
        // The slider doesn't notify when its value is unchanged, so the text is refreshed here as
        // well.
        updateValueText(); },
        undoManager);
    attachment->sendInitialUpdate();
}

void PolarPerspectiveControlRow::setValueQuietly (double value)
{
    slider.setValue (value, juce::dontSendNotification);
    updateValueText();
}

void PolarPerspectiveControlRow::setPlaceholder()
{
    slider.setEnabled (false);
    valueLabel.setEditable (false, false, false);
    valueLabel.setWantsKeyboardFocus (false);
    valueLabel.setMouseCursor (juce::MouseCursor::NormalCursor);
    // The dimming is component alpha, not a colour, so refreshTheme doesn't undo it.
    nameLabel.setAlpha (0.42f);
    valueLabel.setAlpha (0.42f);
}

void PolarPerspectiveControlRow::sliderValueChanged()
{
    updateValueText();
    const auto v = slider.getValue();
    if (onValueChange)
        onValueChange ((float) v);
    if (attachment == nullptr || ignoreCallbacks)
        return;
    // During a drag onDragStart has already opened the gesture and onDragEnd will close it;
    // outside one, the write has to open and close its own.
    if (inGesture)
        attachment->setValueAsPartOfGesture ((float) v);
    else
        attachment->setValueAsCompleteGesture ((float) v);
}

void PolarPerspectiveControlRow::applyTypedValue()
{
    // Text without a number is refused (it used to read as 0): the value text comes back.
    if (! commitTypedValue (slider, valueLabel.getText()))
        updateValueText();
}

void PolarPerspectiveControlRow::updateValueText()
{
    // Leaves the text alone while the user is typing, even if the parameter moves meanwhile.
    if (valueLabel.isBeingEdited())
        return;
    valueLabel.setText (juce::String (slider.getValue(), juce::jmax (0, decimals)), juce::dontSendNotification);
}

void PolarPerspectiveControlRow::refreshTheme()
{
    using namespace DisplayColours;
    nameLabel.setColour (juce::Label::textColourId, textPrimary.withAlpha ((juce::uint8) 209));
    valueLabel.setColour (juce::Label::textColourId, textPrimary.withAlpha ((juce::uint8) 240));
    valueLabel.setColour (juce::Label::textWhenEditingColourId, valueEditText);
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, valueEditBackground);
    valueLabel.setColour (juce::Label::outlineWhenEditingColourId, valueEditOutline);
    nameLabel.repaint();
    valueLabel.repaint();
    slider.repaint();
}

void PolarPerspectiveControlRow::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The value takes half the width, at least 30 and at most 40, or 44 with two decimals. A 94 px
    // row with one decimal gives it 40 and the name 54.
    auto c = juce::jmin (juce::jmax (30, w / 2), decimals >= 2 ? 44 : 40);
    // Keeps the name's width from going negative in a row narrower than 30.
    c = juce::jmin (c, w);
    const auto lh = juce::jmin (h, 15);
    valueLabel.setBounds (w - c, 0, c, lh);
    nameLabel.setBounds (0, 0, w - c, lh);
    slider.setBounds (0, lh + 1, juce::jmax (0, w), juce::jmax (0, h - lh - 2));
}
