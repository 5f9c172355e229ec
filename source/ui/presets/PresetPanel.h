#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"

#include <functional>

/** The preset browser, the library's preset page.

    Until its tables, search and buttons exist it is a titled card that keeps the browser's
    state the editor and the top bar use: whether it is shown and the source filter.
    Message thread only.
*/
class PresetPanel : public RoundedPanelBase,
                    public LocaleListener
{
public:
    PresetPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~PresetPanel() override;

    /** Which presets the browser lists (and the top bar steps through): 0 all, 1 factory
        only, 2 user only. */
    int sourceFilter = 0;

    /** Run after the browser has hidden itself (its close button, loads that close it). */
    std::function<void()> onCloseRequested;

    /** Hidden at once, without a slide. */
    void resetToHidden();
    /** Shown from the start of a slide in until the start of a slide out. */
    void showAnimated();
    void hideAnimated();
    bool isShown() const noexcept { return shown; }

    void paintContent (juce::Graphics&) override;
    void localeChanged() override;

private:
    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    bool shown = false;
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
