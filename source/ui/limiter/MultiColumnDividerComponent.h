#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The thin divider row of the multiband column: a 2 px bar across the row's middle, 12 px in
    from each side, shading from the secondary to the primary accent. Message thread only. */
class MultiColumnDividerComponent : public juce::Component
{
public:
    MultiColumnDividerComponent() = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiColumnDividerComponent)
};
