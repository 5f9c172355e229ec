#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The open/close handle of panels and rows: a framework toggle button filling the component,
    drawn as an arrow pointing up or down. Until setArrowDirection is called the arrow points
    up while the toggle is on; from then on it shows the stored direction. Message thread only.
*/
class ArrowButtonComponent : public juce::Component,
                             public juce::SettableTooltipClient,
                             private juce::Button::Listener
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

    /** Also gives the inner toggle the tooltip and, for screen readers, the title. */
    void setTooltip (const juce::String& newTooltip) override;

    juce::ToggleButton& getToggleButton() noexcept { return toggleButton; }

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<ArrowButtonLookAndFeel> lookAndFeel;
    juce::ToggleButton toggleButton { "ArrowToggleButton" };
    bool hasArrowDirection = false;
    int arrowDirection = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowButtonComponent)
};
