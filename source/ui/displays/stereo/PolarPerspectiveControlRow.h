#pragma once

#include "ui/displays/common/MiniSliderLnF.h"
#include "ui/displays/common/RelativeDragSlider.h"
#include "ui/theme/ThemeRefreshable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The perspective rows' slider: the shared relative-drag slider. */
using PolarRelativeDragSlider = RelativeDragSlider;
/** The perspective rows' look: the shared thin slider look. */
using PolarPerspectiveSliderLookAndFeel = MiniSliderLnF;

/** One labelled row of the perspective panel: name, a value label the user can type into, and
    a relative-drag slider, optionally bound to a parameter. A drag is one gesture; a typed value
    or double-click (back to the parameter's default) one complete gesture; a parameter change
    from outside moves the slider and reaches onValueChange without being written back.
    Message thread. */
class PolarPerspectiveControlRow : public juce::Component
{
public:
    PolarPerspectiveControlRow (const juce::String& name, juce::LookAndFeel& sliderLook);
    ~PolarPerspectiveControlRow() override;

    /** Called with the slider value on every change (user or parameter). */
    std::function<void (float)> onValueChange;

    /** Range, step, shown decimals, value (also the double-click value) and a centred fill about 0. */
    void configure (double minimum, double maximum, double interval, double value, int decimals, bool centred);

    /** Binds the row to the parameter (null: unbound); the slider takes its value at once and its
        default becomes the double-click value. */
    void connectToParameter (juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager);

    /** Sets the slider without notification and refreshes the value text. */
    void setValueQuietly (double value);

    /** Makes the row a disabled placeholder. */
    void setPlaceholder();

    void updateValueText();
    void refreshTheme();
    void resized() override;

    RelativeDragSlider& getSlider() noexcept { return slider; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    double getResetValue() const noexcept { return resetValue; }
    bool isBound() const noexcept { return attachment != nullptr; }

private:
    void sliderValueChanged();
    void applyTypedValue();

    juce::Label nameLabel, valueLabel;
    RelativeDragSlider slider;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool ignoreCallbacks = false;
    bool inGesture = false;
    double resetValue = 0.0;
    int decimals = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarPerspectiveControlRow)
};
