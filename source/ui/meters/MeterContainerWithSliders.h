#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <functional>

/** The column form of the main meters: INPUT, OUTPUT and DRIVE with their gain sliders.

    The card stands in its place until the sections exist; the editor's hooks are in place:
    the row-toggle callback, the activity flag and the refresh its 16 ms timer drives.
    Message thread only.
*/
class MeterContainerWithSliders : public RoundedPanelBase
{
public:
    enum class Source
    {
        editor = 0,
        window = 1
    };

    MeterContainerWithSliders (const juce::String& name, YSRALimiterAudioProcessor& processor,
        juce::AudioProcessorValueTreeState& parameters, juce::LookAndFeel* lookAndFeel, Source source);
    ~MeterContainerWithSliders() override;

    /** The DRIVE section's arrow runs it (the editor switches to the row form). */
    void setRowToggleCallback (std::function<void()> callback);
    const std::function<void()>& getRowToggleCallback() const noexcept { return rowToggleCallback; }

    /** An inactive panel skips its meter repaints. */
    void setMetersActive (bool shouldBeActive);
    bool areMetersActive() const noexcept { return metersActive; }

    /** Copies the published levels (the editor's timer, every 16 ms). */
    void refreshMeterValues();
    /** Repaints the three sections' meters (the editor's timer, after refreshMeterValues). */
    void repaintMeterSections();

private:
    YSRALimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const Source source;
    std::function<void()> rowToggleCallback;
    bool metersActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterContainerWithSliders)
};
