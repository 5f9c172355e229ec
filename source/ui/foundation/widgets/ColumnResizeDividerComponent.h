#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The thin handle between two columns (or rows) of tiles: a short line, a resize cursor and
    drag distances reported to the owner, who moves what needs moving. Message thread only. */
class ColumnResizeDividerComponent : public juce::Component
{
public:
    enum class Orientation
    {
        Vertical, // a vertical line between columns, dragged left and right
        Horizontal // a horizontal line between rows, dragged up and down
    };

    ColumnResizeDividerComponent() = default;
    ~ColumnResizeDividerComponent() override;

    std::function<void()> onDragStart;
    /** The distance in whole pixels from the press, along the drag direction. */
    std::function<void (int)> onDrag;
    std::function<void()> onDragEnd;

    Orientation orientation = Orientation::Vertical;

    /** Sets the resize cursor of the orientation; the owner calls it after changing it. */
    void updateMouseCursor();

    bool isDragging() const noexcept { return dragging; }

    /** The line drawn for a divider of this size. */
    static juce::Rectangle<float> lineBounds (Orientation orientation, int width, int height);

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColumnResizeDividerComponent)
};
