#pragma once

#include "ui/displays/common/MiniSliderLnF.h"
#include "ui/displays/common/RelativeDragSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of the spectrogram's view controls: a name and a typed-in value above a thin
    relative-drag slider. A typed value or a double-click on the row is one complete gesture.
    Message thread. */
class SpectrogramViewControlRow : public juce::Component,
                                  public juce::SettableTooltipClient
{
public:
    SpectrogramViewControlRow (const juce::String& name, MiniSliderLnF& lookAndFeel);
    ~SpectrogramViewControlRow() override;

    /** Name, range and step, first value (also the double-click value) and decimal places. */
    void configure (const juce::String& text, double minimum, double maximum, double step, double initial, int decimals);

    void setTooltip (const juce::String& text) override;
    void setCentreValue (double centre) { MiniSliderLnF::setCentreValue (slider, centre); }
    void applyThemeColours();
    /** Shows the slider's value unless the value is being typed. */
    void updateValueText();
    /** Applies the value label's text; text without a digit, or not finite, only restores it. */
    void commitTypedValue();

    RelativeDragSlider& getSlider() noexcept { return slider; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::Label nameLabel, valueLabel;
    RelativeDragSlider slider;
    double defaultValue = 0.0;
    int decimals = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramViewControlRow)
};
