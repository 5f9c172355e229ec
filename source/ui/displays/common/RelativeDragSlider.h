#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A linear slider that moves by the distance the pointer travels, not to where it points:
    180 px of horizontal drag sweep the whole range (818 px with shift held).

    Every change is bracketed as a gesture for whatever listens to the slider's drag
    notifications (a parameter link, onDragStart/onDragEnd): a drag from mouse-down to
    mouse-up is one gesture with its values written synchronously inside it; a double-click
    reset or a typed value (setValueAsCompleteGesture) is one complete gesture of its own.
    Message thread.
*/
class RelativeDragSlider : public juce::Slider
{
public:
    static constexpr float fullRangePixels = 180.0f;
    static constexpr float shiftFactor = 0.22f;

    RelativeDragSlider();
    ~RelativeDragSlider() override;

    /** Sets the value inside a gesture of its own (inside the running drag, when one is). */
    void setValueAsCompleteGesture (double newValue);

    /** True from an accepted mouse-down until its mouse-up. */
    bool isDragGestureActive() const noexcept { return gesture != nullptr; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    bool canResetOnDoubleClick() const;

    std::unique_ptr<juce::Slider::ScopedDragNotification> gesture;
    float dragStartX = 0.0f;
    double valueAtDragStart = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RelativeDragSlider)
};
