#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/ToggleIconButtonComponent.h"
#include "ui/waveform/WaveformTransportToolbar.h"
#include "ui/waveform/WaveformViewCore.h"
#include "ui/waveform/WaveformYAxis.h"

#include <functional>
#include <memory>

/** The widgets both waveform views carry alike: the three trace switches, the power toggle,
    the hidden y-range slider with its axis zone, and the transport toolbar driving the view's
    core. Created in the owner's child order, so both views stack their children the same way.
    Message thread.
*/
class WaveformViewControls
{
public:
    /** `tree` gives the first texts of the switches (null: the English ones); `onReset` runs
        when the toolbar's reset is pressed. */
    WaveformViewControls (juce::Component& owner,
                          WaveformViewCore& core,
                          juce::AudioProcessorValueTreeState* tree,
                          juce::Button::Listener& powerListener,
                          juce::Slider::Listener& rangeListener,
                          std::function<void()> onReset);
    ~WaveformViewControls();

    void bindParameters (juce::AudioProcessorValueTreeState& tree);
    /** Places the axis zone, switches, toggle and toolbar for an owner of w × h. */
    void layout (int w, int h);
    void refreshTheme();
    void applyTraceTexts (juce::AudioProcessorValueTreeState* tree);
    /** Every tenth tick the toolbar follows whether the pointer is over the owner. */
    void pollHover();

    /** From the high-resolution timer's thread: a repaint of `owner` on the message thread,
        dropped if it is gone or hidden by then. */
    static void postRepaint (juce::Component& owner);

    bool isPowerOn() const;
    bool isAxisHovered() const noexcept { return yAxisHovered; }

    std::unique_ptr<HorizontalButton> inputButton, outputButton, gainReductionButton;
    std::unique_ptr<ToggleIconButtonComponent> waveformOnToggle;
    std::unique_ptr<juce::Slider> yRangeSlider;
    std::unique_ptr<WaveformYAxis::InteractionZone> yAxisZone;
    std::unique_ptr<WaveformTransportToolbar> transportToolbar;

private:
    juce::Component& owner;
    juce::Button::Listener& powerListener;
    juce::Slider::Listener& rangeListener;
    std::unique_ptr<ParameterBinding> inputAttachment, outputAttachment, gainReductionAttachment, waveformOnAttachment, yRangeAttachment;
    bool yAxisHovered = false;
    bool toolbarHoverState = true;
    int hoverPollCounter = 0;

    JUCE_DECLARE_NON_COPYABLE (WaveformViewControls)
};
