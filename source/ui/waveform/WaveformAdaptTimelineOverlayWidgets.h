#pragma once

#include "ui/waveform/TimelineCard.h"
#include "ui/waveform/WaveformAdaptTimelineOverlay.h"

/** The strip's card: gradient fill, analysing glow, band separators and border. */
class WaveformAdaptTimelineOverlay::ControlStripPanel : public juce::Component,
                                                       public juce::SettableTooltipClient
{
public:
    ControlStripPanel();
    void setSquareTop (bool shouldBeSquare);
    /** Glow strength 0..1; changes under 0.001 are ignored. */
    void setPulse (float level);
    bool isSquareTop() const noexcept { return squareTop; }
    float getPulse() const noexcept { return pulse; }
    void paint (juce::Graphics&) override;

private:
    bool squareTop = false;
    float pulse = 0.0f;
};

/** A labelled mini slider: name and value on one line (the value text can be typed), the
    slider below. The label switches to its compact form when the full one does not fit. */
class WaveformAdaptTimelineOverlay::ControlSliderRow : public juce::Component,
                                                      public juce::SettableTooltipClient
{
public:
    ControlSliderRow (const juce::String& labelText, juce::LookAndFeel& sliderLook);
    ~ControlSliderRow() override;

    void setLabels (const juce::String& full, const juce::String& compact);
    void setDefaultValue (double value);
    void setCenteredFill (double centre);
    void refreshValueText();
    void applyColours();
    void setTooltip (const juce::String& text) override;

    juce::Label nameLabel, valueLabel;
    juce::Slider slider;
    std::function<juce::String (double)> format;
    double defaultValue = 0.0;
    juce::String fullLabel, compactLabel;

    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void valueTextEdited();
};

/** A drop-down whose items read "LABEL: item". */
class WaveformAdaptTimelineOverlay::AdvancedDropdownRow : public juce::Component,
                                                         public juce::SettableTooltipClient
{
public:
    AdvancedDropdownRow (const juce::String& labelText, juce::StringArray items, std::vector<float> values, juce::String parameterId);
    void setLabel (const juce::String& text);
    void setItems (juce::StringArray newItems) { items = std::move (newItems); }
    void setTooltip (const juce::String& text) override;
    void resized() override;

    juce::Label label;
    std::unique_ptr<RoundedDropDownContainer> dropDown;
    juce::StringArray items;
    std::vector<float> values;
    juce::String parameterId;
};

/** The state and drive readout; with the finished timeline folded, a marker of the drive. */
class WaveformAdaptTimelineOverlay::SummaryReadout : public juce::Component,
                                                    public juce::SettableTooltipClient
{
public:
    explicit SummaryReadout (WaveformAdaptTimelineOverlay& owner);
    void paint (juce::Graphics&) override;
    bool isMarkerShown() const;

private:
    WaveformAdaptTimelineOverlay& owner;
};
