#pragma once

#include "ui/meters/MeterPanelBase.h"
#include "ui/meters/MeterRowSectionWithSlider.h"

#include <functional>
#include <memory>

/** The row form of the main meters: the same three meters, sliders and locks as the column
    form, as three equal sections side by side with horizontal bars (the DRIVE section absorbs
    the division's remainder). Its DRIVE section's arrow switches the editor back to the column.

    Every row registers in the processor for its reset; the editor refreshes its row only while
    the row shows (refreshSections). Message thread only.
*/
class MeterRowWithSliders : public MeterPanelBase
{
public:
    MeterRowWithSliders (const juce::String& name, YSRALimiterAudioProcessor& processor,
        juce::AudioProcessorValueTreeState& parameters, juce::LookAndFeel* lookAndFeel, Source source);
    ~MeterRowWithSliders() override;

    /** The DRIVE section's arrow runs it (the editor switches to the column form). */
    void setRowDismissCallback (std::function<void()> callback);
    const std::function<void()>& getRowDismissCallback() const noexcept { return rowDismissCallback; }

    /** Refreshes the levels, then each section (the editor's timer, while the row shows). */
    void refreshSections();

    MeterRowSectionWithSlider& getSection (int index) noexcept { return *sections[(size_t) juce::jlimit (0, 2, index)]; }

    void resized() override;

private:
    MeterSectionBase& getSectionBase (int index) override { return getSection (index); }
    void applySectionTexts (int index, const juce::String& title, const juce::String& tooltip) override;
    void refreshSectionsOnly() override;

    std::array<std::unique_ptr<MeterRowSectionWithSlider>, 3> sections;
    std::function<void()> rowDismissCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRowWithSliders)
};
