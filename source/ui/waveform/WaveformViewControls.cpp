/*
 * Creates the widgets as children of the owner and wires them to the view's core and the owner's
 * listeners. A wheel move over the axis zone changes the hidden slider, whose listener then hears
 * of it, while toolbar presses act on the core and repaint the owner. bindParameters() ties the
 * switches, the toggle and the slider to their parameters after construction. Teardown order
 * matters, because callbacks and attachments refer to other widgets here.
 */
#include "ui/waveform/WaveformViewControls.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/foundation/UiElementIds.h"
#include "ui/waveform/WaveformScale.h"

namespace
{
LocalisedTextTable inputTexts { "IN", "ВХ", "入力", "ENT", "IN", "ENT", "ENT" };
LocalisedTextTable outputTexts { "OUT", "ВЫХ", "出力", "SAÍ", "OUT", "SAL", "SOR" };
LocalisedTextTable gainReductionTexts { "GR", "GR", "GR", "GR", "GR", "GR", "GR" };

juce::String traceText (LocalisedTextTable& table, juce::AudioProcessorValueTreeState* tree)
{
    // Without a tree there is no language to look up, so the first entry is used.
    return tree != nullptr ? pickLocalisedText (table, *tree) : juce::String (table[0]);
}

std::unique_ptr<HorizontalButton> makeTraceButton (const juce::String& text, const char* id)
{
    auto b = std::make_unique<HorizontalButton> (text);
    b->setComponentID (id);
    b->setFontHeight (12.0f);
    b->setWantsKeyboardFocus (false);
    return b;
}
} // namespace

WaveformViewControls::WaveformViewControls (juce::Component& o,
                                            WaveformViewCore& core,
                                            juce::AudioProcessorValueTreeState* tree,
                                            juce::Button::Listener& power,
                                            juce::Slider::Listener& range,
                                            std::function<void()> onReset)
    : owner (o)
    , powerListener (power)
    , rangeListener (range)
{
    inputButton = makeTraceButton (traceText (inputTexts, tree), UiElementIds::buttonWaveformInputRaw);
    outputButton = makeTraceButton (traceText (outputTexts, tree), UiElementIds::buttonWaveformOutput);
    gainReductionButton = makeTraceButton (traceText (gainReductionTexts, tree), UiElementIds::buttonWaveformGainReduction);
    for (auto* b : { inputButton.get(), outputButton.get(), gainReductionButton.get() })
        owner.addAndMakeVisible (b);

    waveformOnToggle = std::make_unique<ToggleIconButtonComponent>();
    waveformOnToggle->setComponentID (UiElementIds::toggleWaveformGraph);
    waveformOnToggle->addListener (&powerListener);
    owner.addAndMakeVisible (*waveformOnToggle);

    yRangeSlider = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    yRangeSlider->setComponentID (UiElementIds::controlWaveformYAxisRange);
    // The range spans the ten floors of the scale's table; the 0.01 step allows positions between
    // two of them.
    yRangeSlider->setRange (0.0, 9.0, 0.01);
    yRangeSlider->setValue (2.0, juce::dontSendNotification);
    // Invisible and deaf to the mouse, the slider only holds the range value and passes changes to
    // its listener and attachment.
    yRangeSlider->setAlpha (0.0f);
    yRangeSlider->setInterceptsMouseClicks (false, false);
    yRangeSlider->addListener (&rangeListener);
    owner.addAndMakeVisible (*yRangeSlider);

    yAxisZone = std::make_unique<WaveformYAxis::InteractionZone>();
    yAxisZone->onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        // The slider takes the new value at once and only the notification is deferred, so quick
        // wheel moves build on each other. Its range limits the result to 0..9.
        yRangeSlider->setValue (WaveformScale::wheelPosition ((float) yRangeSlider->getValue(), wheel.deltaY), juce::sendNotificationAsync);
    };
    yAxisZone->onHover = [this] (bool hovered)
    {
        // The owner is repainted only when the hover state really changes.
        if (hovered == yAxisHovered)
            return;
        yAxisHovered = hovered;
        owner.repaint();
    };
    owner.addAndMakeVisible (*yAxisZone);

    transportToolbar = std::make_unique<WaveformTransportToolbar>();
    // These callbacks hold the core by reference, so it must outlive the toolbar. The core changes
    // its transport first and the repaint follows, so the owner draws the new view.
    transportToolbar->onPauseToggled = [this, &core] (bool paused) { core.setPaused (paused); owner.repaint(); };
    transportToolbar->onStepBack = [this, &core] { core.step (false); owner.repaint(); };
    transportToolbar->onStepForward = [this, &core] { core.step (true); owner.repaint(); };
    transportToolbar->onZoomIn = [this, &core] { core.zoom (true); owner.repaint(); };
    transportToolbar->onZoomOut = [this, &core] { core.zoom (false); owner.repaint(); };
    transportToolbar->onReset = std::move (onReset);
    transportToolbar->getResetButton().setComponentID (UiElementIds::buttonWaveformReset);
    transportToolbar->getPauseButton().setComponentID (UiElementIds::toggleWaveformPause);
    transportToolbar->setPaused (false);
    transportToolbar->setForwardEnabled (false);
    owner.addAndMakeVisible (*transportToolbar);
}

WaveformViewControls::~WaveformViewControls()
{
    // Attachments go before the widgets they hold.
    yRangeSlider->removeListener (&rangeListener);
    // The listeners belong to the caller and are detached while both sides still exist.
    waveformOnToggle->removeListener (&powerListener);
    transportToolbar.reset();
    // The zone's wheel callback uses the slider, so the zone goes first.
    yAxisZone.reset();
    yRangeAttachment.reset();
    yRangeSlider.reset();
    inputAttachment.reset();
    outputAttachment.reset();
    gainReductionAttachment.reset();
    waveformOnAttachment.reset();
    inputButton.reset();
    outputButton.reset();
    gainReductionButton.reset();
    waveformOnToggle.reset();
}

void WaveformViewControls::bindParameters (juce::AudioProcessorValueTreeState& tree)
{
    // On a second call each assignment creates the new attachment before the old one is destroyed,
    // so for a moment both hold the widget.
    yRangeAttachment = makeSliderAttachment (tree, "waveform_y_range", *yRangeSlider);
    inputAttachment = makeButtonAttachment (tree, "waveformInputRaw", *inputButton);
    outputAttachment = makeButtonAttachment (tree, "waveformOutput", *outputButton);
    gainReductionAttachment = makeButtonAttachment (tree, "waveformGainReduction", *gainReductionButton);
    waveformOnAttachment = makeButtonAttachment (tree, "waveformON", *waveformOnToggle);
}

void WaveformViewControls::layout (int w, int h)
{
    // 65 equals WaveformScale::plotLeft, so the zone covers just the strip left of the plot.
    yAxisZone->setBounds (0, 0, 65, h);
    yAxisZone->toFront (false);
    // Shifts the row of switches with the owner's width: at w = 800 it starts at 262 + 73 = 335.
    // Up to w = 276 it stays at 73, clear of the axis zone. The switches are 46, 54 and 50 wide
    // with gaps of 6.
    const auto x0 = juce::jmax ((w - 275) / 2 + 73, 73);
    inputButton->setBounds (x0, 5, 46, 30);
    outputButton->setBounds (x0 + 52, 5, 54, 30);
    gainReductionButton->setBounds (x0 + 112, 5, 50, 30);
    waveformOnToggle->setBounds (w - 40, 5, 30, 30);
    // 202 is the toolbar's 192 plus a right margin of 10: at w = 800 it runs from 598 to 790. The
    // lower bound of 65 keeps it off the axis zone in a narrow owner.
    transportToolbar->setBounds (juce::jmax (w - 202, 65), 40, WaveformTransportToolbar::preferredWidth, WaveformTransportToolbar::preferredHeight);
    // Raised after the axis zone, so the toolbar ends up above it.
    transportToolbar->toFront (false);
}

void WaveformViewControls::refreshTheme()
{
    for (auto* b : { inputButton.get(), outputButton.get(), gainReductionButton.get() })
        b->refreshTheme();
    waveformOnToggle->refreshTheme();
    transportToolbar->refreshTheme();
}

void WaveformViewControls::applyTraceTexts (juce::AudioProcessorValueTreeState* tree)
{
    // Both toggle states get the same text, so switching a trace does not change its label.
    inputButton->setToggleTexts (traceText (inputTexts, tree), traceText (inputTexts, tree));
    outputButton->setToggleTexts (traceText (outputTexts, tree), traceText (outputTexts, tree));
    gainReductionButton->setToggleTexts (traceText (gainReductionTexts, tree), traceText (gainReductionTexts, tree));
}

void WaveformViewControls::pollHover()
{
    if (++hoverPollCounter < 10)
        return;
    hoverPollCounter = 0;
    // Passing true includes the children, so the pointer resting on the toolbar or a switch still
    // counts as over the owner.
    const auto hovered = owner.isMouseOverOrDragging (true);
    // The stored state starts as true, matching a toolbar that starts opaque, so the first poll
    // with the pointer elsewhere begins the fade out.
    if (hovered != toolbarHoverState)
    {
        toolbarHoverState = hovered;
        transportToolbar->setHovered (hovered);
    }
}

void WaveformViewControls::postRepaint (juce::Component& target)
{
    // `target` must exist during this call; the pointer covers a deletion between posting and
    // running, when it reads as null.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&target)]
        {
            if (auto* c = safe.getComponent())
                if (c->isVisible())
                    c->repaint();
        });
}

bool WaveformViewControls::isPowerOn() const
{
    // Without a toggle the view counts as switched on.
    return waveformOnToggle == nullptr || waveformOnToggle->getToggleState();
}
