#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The top bar's "Mute" text, which acts as a button: a click, or return or space while it has
    the keyboard focus, runs onClick. Message thread only. */
class MuteIndicatorLabel : public juce::Label
{
public:
    MuteIndicatorLabel();

    std::function<void()> onClick;

    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void trigger();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteIndicatorLabel)
};
