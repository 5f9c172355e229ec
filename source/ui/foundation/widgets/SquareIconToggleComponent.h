#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the lock and the arrow share: a component that owns a framework toggle button filling
    it, drawn by the subclass's own look as one icon. It draws nothing itself and repaints when
    the toggle is clicked. Message thread only. */
class SquareIconToggleComponent : public juce::Component,
                                  public juce::SettableTooltipClient,
                                  private juce::Button::Listener
{
public:
    ~SquareIconToggleComponent() override;

    /** Also gives the inner toggle the tooltip and, for screen readers, the title. */
    void setTooltip (const juce::String& newTooltip) override;

    juce::ToggleButton& getToggleButton() noexcept { return toggleButton; }

    void paint (juce::Graphics&) override {}
    void resized() override;

protected:
    /** Sets up the toggle (clicks toggle it, buffered, off) drawn by the look, which the
        subclass owns and takes away with detachLook before destroying it. */
    SquareIconToggleComponent (const juce::String& toggleName, juce::LookAndFeel& look);

    void detachLook();

    juce::ToggleButton toggleButton;

private:
    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SquareIconToggleComponent)
};
