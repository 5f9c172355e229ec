#pragma once

#include "ui/foundation/widgets/SquareIconToggleComponent.h"

#include <memory>

/** The open/close handle of panels and rows: a framework toggle button filling the component,
    drawn as an arrow pointing up or down. Until setArrowDirection is called the arrow points
    up while the toggle is on; from then on it shows the stored direction. Message thread only.
*/
class ArrowButtonComponent : public SquareIconToggleComponent
{
public:
    /** Draws the toggle of one arrow. */
    class ArrowButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit ArrowButtonLookAndFeel (ArrowButtonComponent& owner);
        ~ArrowButtonLookAndFeel() override;

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        static juce::Colour colourFor (bool highlighted);

    private:
        ArrowButtonComponent& owner;
        std::unique_ptr<juce::Drawable> icon;
    };

    ArrowButtonComponent();
    ~ArrowButtonComponent() override;

    /** 0 points up, any other value down; from now on the toggle state no longer decides. */
    void setArrowDirection (int direction);
    bool isPointingUp() const;

private:
    ArrowButtonComponent (std::unique_ptr<ArrowButtonLookAndFeel> look);

    std::unique_ptr<ArrowButtonLookAndFeel> lookAndFeel;
    bool hasArrowDirection = false;
    int arrowDirection = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowButtonComponent)
};
