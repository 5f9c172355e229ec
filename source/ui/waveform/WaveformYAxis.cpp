/*
 * Passes wheel and hover events to two optional callbacks; while one is unset, its events are
 * dropped.
 */
#include "ui/waveform/WaveformYAxis.h"

namespace WaveformYAxis
{
InteractionZone::InteractionZone()
{
    setName ("WaveformYAxisZone");
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setInterceptsMouseClicks (true, false);
}

void InteractionZone::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The base handler is not called, so the wheel does not travel on to the parent component.
    if (onWheel)
        onWheel (wheel);
}

void InteractionZone::mouseEnter (const juce::MouseEvent&)
{
    if (onHover)
        onHover (true);
}

void InteractionZone::mouseExit (const juce::MouseEvent&)
{
    if (onHover)
        onHover (false);
}
} // namespace WaveformYAxis
