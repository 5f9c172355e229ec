#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace WaveformYAxis
{
/** The invisible mouse zone over a waveform plot's dB labels: the wheel zooms the dB range and
    hovering lights the axis strip. Shows the up-down resize cursor. Message thread. */
class InteractionZone : public juce::Component
{
public:
    InteractionZone();

    std::function<void (const juce::MouseWheelDetails&)> onWheel;
    std::function<void (bool)> onHover;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractionZone)
};
} // namespace WaveformYAxis
