#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rectangle showing where a dragged graph tile would land: in the text colour over a
    place that takes it, red over one that does not. The panel places and shows it; it takes
    no clicks. Message thread only. */
class GraphDropIndicator : public juce::Component
{
public:
    GraphDropIndicator();

    void setValid (bool shouldBeValid);
    bool isValid() const noexcept { return valid; }

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 invalidRgb = 0xE05555;

private:
    bool valid = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphDropIndicator)
};
