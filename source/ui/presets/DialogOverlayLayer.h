#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A transparent layer over the whole preset browser that hosts its dialogs. While it holds a
    dialog it takes every click outside it (the dialogs are modal within the browser); empty,
    it lets every click through. Message thread only. */
class DialogOverlayLayer : public juce::Component
{
public:
    DialogOverlayLayer();

    void childrenChanged() override;
    /** Re-centres every child, shrunk to keep 16 px from each edge. */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogOverlayLayer)
};
