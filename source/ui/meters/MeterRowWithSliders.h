#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <functional>

/** The row form of the main meters: the same three meters as horizontal bars side by side.

    The card stands in its place until the sections exist; the editor's hooks are in place:
    the row-dismiss callback, the activity flag and the refresh its 16 ms timer drives.
    Message thread only.
*/
class MeterRowWithSliders : public RoundedPanelBase
{
public:
    enum class Source
    {
        editor = 0,
        window = 1
    };

    MeterRowWithSliders (const juce::String& name, YSRALimiterAudioProcessor& processor,
        juce::AudioProcessorValueTreeState& parameters, juce::LookAndFeel* lookAndFeel, Source source);
    ~MeterRowWithSliders() override;

    /** The DRIVE section's arrow runs it (the editor switches to the column form). */
    void setRowDismissCallback (std::function<void()> callback);
    const std::function<void()>& getRowDismissCallback() const noexcept { return rowDismissCallback; }

    void setMetersActive (bool shouldBeActive);
    bool areMetersActive() const noexcept { return metersActive; }

    /** Refreshes the levels and the three sections (the editor's timer, while the row shows). */
    void refreshSections();

private:
    YSRALimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    const Source source;
    std::function<void()> rowDismissCallback;
    bool metersActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRowWithSliders)
};
