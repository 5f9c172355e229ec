#pragma once

#include "ui/foundation/widgets/ArrowButtonComponent.h"
#include "ui/meters/MeterSectionBase.h"

/** One section of the meters' row form: a card with the title and the typed dB value side by
    side in its header, the two bars of the meter one above the other (horizontal in the editor)
    with their readouts at the left, and a horizontal line slider between the bars.

    The DRIVE section also shows the adaptive-drive readout beside the value and an arrow
    (pointing up) that switches the editor back to the column form. Message thread only.
*/
class MeterRowSectionWithSlider : public MeterSectionBase
{
public:
    /** `inverted` selects the 0 to 20 dB reduction scale (else -100 to +6 dB); `horizontal`
        lays the bars left to right. The meter always shows its readouts. */
    MeterRowSectionWithSlider (const juce::String& title, YSRALimiterAudioProcessor& processor, std::function<float()> leftPrimary,
        std::function<float()> rightPrimary, std::function<float()> leftSecondary, std::function<float()> rightSecondary,
        std::function<float()> leftReadout, std::function<float()> rightReadout, juce::AudioProcessorValueTreeState* parameters,
        const juce::String& parameterId, bool reductionStyle, bool inverted, bool horizontal);
    ~MeterRowSectionWithSlider() override;

    void setTitle (const juce::String& text);
    /** The adaptive-drive readout's sources; the text is kept, never shown. */
    void setCallbacks (std::function<bool()> enabled, std::function<float()> value, const juce::String& text);
    void setSecondaryCaption (const juce::String& text);
    /** Shows the arrow (pointing up) that runs the callback; an empty callback hides it. */
    void setRowDismissCallback (std::function<void()> callback);

    /** The owner's refresh tick: the throttled readout update, then a repaint of the meter. */
    void refresh() { refreshTick(); }
    /** The value display's update (the column section's updateValueDisplay). */
    void updateValueLabel (bool force) { updateValueDisplay (force); }

    ArrowButtonComponent& getDismissButton() noexcept { return dismissButton; }
    bool isDismissButtonShown() const noexcept { return showDismissButton; }
    const juce::String& getSecondaryCaption() const noexcept { return secondaryCaption; }

    void resized() override;

private:
    void repaintExtras() override { dismissButton.repaint(); }

    bool showDismissButton = false;
    ArrowButtonComponent dismissButton;
    std::function<void()> dismissCallback;
    juce::String secondaryCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRowSectionWithSlider)
};
