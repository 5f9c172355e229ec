#pragma once

#include "ui/foundation/widgets/ArrowButtonComponent.h"
#include "ui/meters/MeterSectionBase.h"

/** One column of the meter panels: a card with a centred title, a two-channel vertical meter
    and, when bound to a gain parameter, a vertical line slider between the bars with a dB value
    above them that can be clicked and typed into.

    The loudness panel builds sections without a parameter but with a caption under the bars
    ("True Peak") instead of the meter's readouts. The DRIVE section of the meter panel also
    shows the adaptive-drive readout ("A -1.5") and an arrow that switches the editor between
    the column and the row form of the meters. Message thread only.
*/
class MeterSectionWithSlider : public MeterSectionBase
{
public:
    /** `inverted` selects the 0 to 20 dB reduction scale (else -100 to +6 dB); the meter shows
        its readouts only without a caption. */
    MeterSectionWithSlider (const juce::String& title, YSRALimiterAudioProcessor& processor, std::function<float()> leftPrimary,
        std::function<float()> rightPrimary, std::function<float()> leftSecondary, std::function<float()> rightSecondary,
        std::function<float()> leftReadout, std::function<float()> rightReadout, juce::AudioProcessorValueTreeState* parameters,
        const juce::String& parameterId, bool reductionStyle, bool inverted, const juce::String& caption);
    ~MeterSectionWithSlider() override;

    void setTitleText (const juce::String& text);
    /** Shows the caption, in a section built with one (a section built without has no caption
        label, and an empty text leaves the shown caption as it is). */
    void setCaptionText (const juce::String& text);
    /** The adaptive-drive readout: shown while `enabled` answers true, with `value` in dB. */
    void setAdaptiveDriveSources (std::function<bool()> enabled, std::function<float()> value);
    /** Shows the arrow (pointing down) that runs the callback; an empty callback hides it. */
    void setRowToggleCallback (std::function<void()> callback);

    /** The owner's refresh tick: the throttled readout update, then a repaint of the meter's
        levels when they moved. */
    void repaintMeter() { refreshTick(); }

    bool hasCaptionLabel() const noexcept { return captionLabel.getParentComponent() == this; }
    juce::Label& getCaptionLabel() noexcept { return captionLabel; }
    ArrowButtonComponent& getRowToggle() noexcept { return rowToggle; }
    bool isRowToggleEnabled() const noexcept { return rowToggleEnabled; }

    void resized() override;

private:
    void applyThemeColours() override;
    void repaintExtras() override { rowToggle.repaint(); }

    juce::String caption;
    juce::Label captionLabel;
    bool rowToggleEnabled = false;
    ArrowButtonComponent rowToggle;
    std::function<void()> rowToggleCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSectionWithSlider)
};
