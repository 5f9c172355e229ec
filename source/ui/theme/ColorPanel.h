#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The colour panel: the theme's seeds, palettes and user slots, shown in the editor's colour
    drawer. An empty page until its rows exist; it keeps the drawer flags its owner sets.
    Message thread only.
*/
class ColorPanel : public juce::Component
{
public:
    explicit ColorPanel (juce::AudioProcessorValueTreeState& parameters);
    ~ColorPanel() override;

    /** Set by the drawer that hosts the panel (no frame of its own). */
    bool hostedInDrawer = false;

    /** The short form for editors under 700 px; re-lays out and repaints when it changes. */
    void setCompactLayout (bool shouldBeCompact);
    bool isCompactLayout() const noexcept { return compactLayout; }

    /** Run by the panel's close control. */
    std::function<void()> onCloseRequested;

private:
    juce::AudioProcessorValueTreeState& parameters;
    bool compactLayout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPanel)
};
