#pragma once

#include "ui/meters/MeterPanelBase.h"
#include "ui/meters/MeterSectionWithSlider.h"

#include <functional>
#include <memory>

/** The column form of the main meters: INPUT, OUTPUT and DRIVE side by side, 101 px wide and
    6 px apart, each with its gain slider ("input", "output", "drive") and a lock in its
    top-left corner; the DRIVE section shows gain reduction on the 0 to 20 dB scale, the
    adaptive-drive readout and, in the editor, the arrow to the row form.

    The editor's panel (registered in the processor for its reset) is refreshed by the editor's
    16 ms timer; the graph tile's and the metering window's ("METERS") run their own while
    showing and keep 10 px of padding. Message thread only.
*/
class MeterContainerWithSliders : public MeterPanelBase
{
public:
    MeterContainerWithSliders (const juce::String& name, YSRALimiterAudioProcessor& processor,
        juce::AudioProcessorValueTreeState& parameters, juce::LookAndFeel* lookAndFeel, Source source);
    ~MeterContainerWithSliders() override;

    /** The DRIVE section's arrow runs it (the editor switches to the row form). */
    void setRowToggleCallback (std::function<void()> callback);
    const std::function<void()>& getRowToggleCallback() const noexcept { return rowToggleCallback; }

    /** Repaints the three sections' meters (the editor's timer, after refreshMeterValues). */
    void repaintMeterSections() { refreshSectionsOnly(); }

    MeterSectionWithSlider& getSection (int index) noexcept { return *sections[(size_t) juce::jlimit (0, 2, index)]; }

    void resized() override;

private:
    MeterSectionBase& getSectionBase (int index) override { return getSection (index); }
    void applySectionTexts (int index, const juce::String& title, const juce::String& tooltip) override;
    void refreshSectionsOnly() override;

    std::array<std::unique_ptr<MeterSectionWithSlider>, 3> sections;
    std::function<void()> rowToggleCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterContainerWithSliders)
};
