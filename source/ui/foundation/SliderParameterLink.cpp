/*
 * Couples a slider to a ParameterLink. Parameter changes arrive through setSliderValue, user
 * changes leave through the listener methods, and ignoreCallbacks keeps the first from turning
 * into the second. The constructor must set the range before the value and start listening last.
 */
#include "ui/foundation/SliderParameterLink.h"

SliderParameterLink::SliderParameterLink (juce::RangedAudioParameter& parameter, juce::Slider& s, juce::UndoManager* undoManager)
    : slider (s)
    , link (parameter, [this] (float f)
          { setSliderValue (f); },
          undoManager)
{
    // These functions stay on the slider after the link is gone, so they capture the parameter and
    // not this.
    auto* p = &parameter;
    slider.valueFromTextFunction = [p] (const juce::String& text)
    { return (double) p->convertFrom0to1 (p->getValueForText (text)); };
    slider.textFromValueFunction = [p] (double value)
    { return p->getText (p->convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider's range follows the parameter's mapping, whatever ends the slider is given.
    auto range = parameter.getNormalisableRange();

    // mutable, because each call writes the ends it is given into its own copy of the range; skew,
    // interval and mapping stay the parameter's.
    auto from0To1 = [range] (double start, double end, double normalised) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertFrom0to1 ((float) normalised);
    };
    auto to0To1 = [range] (double start, double end, double plain) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.convertTo0to1 ((float) plain);
    };
    auto snap = [range] (double start, double end, double plain) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return (double) range.snapToLegalValue ((float) plain);
    };

    juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end, std::move (from0To1), std::move (to0To1),
        std::move (snap) };
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;

    // Moves the value into the new range without notification.
    slider.setNormalisableRange (sliderRange);

    link.sendInitialUpdate();
    // Runs the slider's own hook even if the update above left the value as it was.
    slider.valueChanged();
    slider.addListener (this);
}

SliderParameterLink::~SliderParameterLink()
{
    slider.removeListener (this);
}

void SliderParameterLink::setSliderValue (float plainValue)
{
    // The synchronous notification reaches sliderValueChanged while the flag is still set, so the
    // parameter's value isn't written back to it.
    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    slider.setValue (plainValue, juce::sendNotificationSync);
}

void SliderParameterLink::sliderValueChanged (juce::Slider*)
{
    // With an update pending, the parameter is newer than the slider; applying it replaces the
    // slider's value and this write is dropped.
    if (ignoreCallbacks || link.applyPendingUpdate())
        return;

    link.setValueAsPartOfGesture ((float) slider.getValue());
}

void SliderParameterLink::sliderDragStarted (juce::Slider*)
{
    link.beginGesture();
}

void SliderParameterLink::sliderDragEnded (juce::Slider*)
{
    link.endGesture();
}
