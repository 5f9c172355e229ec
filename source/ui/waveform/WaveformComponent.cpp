#include "ui/waveform/WaveformComponent.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/ParameterAttachments.h"
#include "ui/foundation/SliderAndComboAttachments.h"
#include "ui/foundation/UiElementIds.h"
#include "ui/waveform/WaveformColours.h"
#include "ui/waveform/WaveformScale.h"

namespace
{
LocalisedTextTable inputTexts { "IN", "ВХ", "入力", "ENT", "IN", "ENT", "ENT" };
LocalisedTextTable outputTexts { "OUT", "ВЫХ", "出力", "SAÍ", "OUT", "SAL", "SOR" };
LocalisedTextTable gainReductionTexts { "GR", "GR", "GR", "GR", "GR", "GR", "GR" };

std::unique_ptr<HorizontalButton> makeTraceButton (const juce::String& text, const char* id)
{
    auto b = std::make_unique<HorizontalButton> (text);
    b->setComponentID (id);
    b->setFontHeight (12.0f);
    b->setWantsKeyboardFocus (false);
    return b;
}
} // namespace

WaveformComponent::WaveformComponent()
{
    setName ("WaveformComponent");
    setComponentID (UiElementIds::panelWaveform);
    setLookAndFeel (&lookAndFeel);
    LocaleManager::getInstance().addListener (this);

    peakTable = std::make_unique<WaveformPeakTableComponent>();
    peakTable->setYRange (core.getFloorDb(), WaveformScale::topDb);
    addAndMakeVisible (*peakTable);

    inputButton = makeTraceButton ("IN", UiElementIds::buttonWaveformInputRaw);
    outputButton = makeTraceButton ("OUT", UiElementIds::buttonWaveformOutput);
    gainReductionButton = makeTraceButton ("GR", UiElementIds::buttonWaveformGainReduction);
    for (auto* b : { inputButton.get(), outputButton.get(), gainReductionButton.get() })
        addAndMakeVisible (b);

    waveformOnToggle = std::make_unique<ToggleIconButtonComponent>();
    waveformOnToggle->setComponentID (UiElementIds::toggleWaveformGraph);
    waveformOnToggle->setToggleState (true, juce::dontSendNotification);
    waveformOnToggle->addListener (this);
    addAndMakeVisible (*waveformOnToggle);

    yRangeSlider = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    yRangeSlider->setComponentID (UiElementIds::controlWaveformYAxisRange);
    yRangeSlider->setRange (0.0, 9.0, 0.01);
    yRangeSlider->setValue (2.0, juce::dontSendNotification);
    yRangeSlider->setAlpha (0.0f);
    yRangeSlider->setInterceptsMouseClicks (false, false);
    yRangeSlider->addListener (this);
    addAndMakeVisible (*yRangeSlider);

    yAxisZone = std::make_unique<WaveformYAxis::InteractionZone>();
    yAxisZone->onWheel = [this] (const juce::MouseWheelDetails& wheel)
    {
        yRangeSlider->setValue (WaveformScale::wheelPosition ((float) yRangeSlider->getValue(), wheel.deltaY), juce::sendNotificationAsync);
    };
    yAxisZone->onHover = [this] (bool hovered)
    {
        if (hovered == yAxisHovered)
            return;
        yAxisHovered = hovered;
        repaint();
    };
    addAndMakeVisible (*yAxisZone);

    transportToolbar = std::make_unique<WaveformTransportToolbar>();
    transportToolbar->onPauseToggled = [this] (bool p) { core.setPaused (p); repaint(); };
    transportToolbar->onStepBack = [this] { core.step (false); repaint(); };
    transportToolbar->onStepForward = [this] { core.step (true); repaint(); };
    transportToolbar->onZoomIn = [this] { core.zoom (true); repaint(); };
    transportToolbar->onZoomOut = [this] { core.zoom (false); repaint(); };
    transportToolbar->onReset = [weak = juce::WeakReference<WaveformComponent> (this)]
    {
        juce::MessageManager::callAsync ([weak]
            {
                if (auto* self = weak.get())
                    self->clearHistory();
            });
    };
    transportToolbar->getResetButton().setComponentID (UiElementIds::buttonWaveformReset);
    transportToolbar->getPauseButton().setComponentID (UiElementIds::toggleWaveformPause);
    transportToolbar->setPaused (false);
    transportToolbar->setForwardEnabled (false);
    addAndMakeVisible (*transportToolbar);

    core.attach (transportToolbar.get(), peakTable.get(), nullptr);
    core.setSampleRate (sampleRate);
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool) { updateTimers(); });
}

WaveformComponent::~WaveformComponent()
{
    showingWatcher.reset();
    LocaleManager::getInstance().removeListener (this);
    juce::Timer::stopTimer();
    juce::HighResolutionTimer::stopTimer();
    yRangeSlider->removeListener (this);
    waveformOnToggle->removeListener (this);
    core.attach (nullptr, nullptr, nullptr);
    transportToolbar.reset();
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
    peakTable.reset();
    overlay.reset();
    setLookAndFeel (nullptr);
}

void WaveformComponent::setSources (YSRALimiterAudioProcessor* p, int slot)
{
    processor = p;
    readerSlot = slot;
    waveformFifo = p != nullptr ? &p->getDisplayRings().waveformFifo : nullptr;
    dspStateFifo = p != nullptr ? &p->getDisplayRings().dspStateFifo : nullptr;

    const auto waveformReader = slot == 0 ? 0 : slot == 2 ? 3 : 1;
    const auto stateReader = slot == 0 ? 2 : slot == 2 ? 3 : 1;
    core.setSources (waveformFifo, waveformReader, dspStateFifo, stateReader);
    if (p != nullptr && p->getSampleRate() > 0.0)
        applySampleRate (p->getSampleRate());
    ensureOverlayComponents();
}

void WaveformComponent::ensureOverlayComponents()
{
    if (overlay != nullptr || parameterTree == nullptr || dspStateFifo == nullptr)
        return;

    auto* proc = processor;
    overlay = std::make_unique<WaveformAdaptTimelineOverlay> (*parameterTree, [proc]
        {
            if (proc != nullptr)
                proc->requestInputLevelingReset();
        });
    if (sampleRate > 0.0)
        overlay->setSampleRate (sampleRate);
    core.attach (transportToolbar.get(), peakTable.get(), overlay.get());
    core.pushTransportView();
    overlay->setOverlayEnabled (isPowerOn());
    addAndMakeVisible (*overlay);
    overlay->toBack();
    resized();
}

void WaveformComponent::setParameterTree (juce::AudioProcessorValueTreeState& tree)
{
    parameterTree = &tree;
    peakTable->setParameterTree (&tree);
    ensureOverlayComponents();

    inputAttachment = makeButtonAttachment (tree, "waveformInputRaw", *inputButton);
    outputAttachment = makeButtonAttachment (tree, "waveformOutput", *outputButton);
    gainReductionAttachment = makeButtonAttachment (tree, "waveformGainReduction", *gainReductionButton);
    waveformOnAttachment = makeButtonAttachment (tree, "waveformON", *waveformOnToggle);
    yRangeAttachment = makeSliderAttachment (tree, "waveform_y_range", *yRangeSlider);

    if (auto* range = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter ("waveform_y_range")))
        setYRange (range->get());
    else
        setYRange ((float) yRangeSlider->getValue());
    localeChanged();
}

void WaveformComponent::setActive (bool shouldBeActive)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return applyActive (shouldBeActive);

    juce::MessageManager::callAsync ([weak = juce::WeakReference<WaveformComponent> (this), shouldBeActive]
        {
            if (auto* self = weak.get())
                self->applyActive (shouldBeActive);
        });
}

void WaveformComponent::applyActive (bool shouldBeActive)
{
    if (active.exchange (shouldBeActive) == shouldBeActive)
        return;
    if (shouldBeActive)
        core.skipBacklog();
    updateTimers();
}

void WaveformComponent::setSampleRate (double rate)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return applySampleRate (rate);

    juce::MessageManager::callAsync ([weak = juce::WeakReference<WaveformComponent> (this), rate]
        {
            if (auto* self = weak.get())
                self->applySampleRate (rate);
        });
}

void WaveformComponent::applySampleRate (double rate)
{
    sampleRate = rate;
    core.setSampleRate (rate);
    if (overlay != nullptr && rate > 0.0)
        overlay->setSampleRate (rate);
    core.pushTransportView();
}

void WaveformComponent::setYRange (float sliderValue)
{
    core.setFloorDb (WaveformScale::yRangeToFloorDb (sliderValue));
    peakTable->setYRange (core.getFloorDb(), WaveformScale::topDb);
    repaint();
}

void WaveformComponent::updateTimers()
{
    const bool run = active.load() && isShowing();
    visibleForRepaint = run;
    if (run == juce::Timer::isTimerRunning())
        return;
    if (run)
    {
        juce::Timer::startTimer (4);
        juce::HighResolutionTimer::startTimer (8);
    }
    else
    {
        juce::Timer::stopTimer();
        juce::HighResolutionTimer::stopTimer();
    }
}

bool WaveformComponent::isPowerOn() const
{
    return waveformOnToggle == nullptr || waveformOnToggle->getToggleState();
}

void WaveformComponent::tick()
{
    if (getParentComponent() == nullptr || ! active.load())
        return;

    if (++hoverPollCounter >= 10)
    {
        hoverPollCounter = 0;
        const auto hovered = isMouseOverOrDragging (true);
        if (hovered != toolbarHoverState)
        {
            toolbarHoverState = hovered;
            transportToolbar->setHovered (hovered);
        }
    }

    const auto on = isPowerOn();
    if (overlay != nullptr)
        overlay->setOverlayEnabled (on);
    if (! on)
        return;

    if (core.getTransport().isPaused())
        core.tickPaused();
    else
        core.tickLive();
    repaint();
}

void WaveformComponent::hiResTimerCallback()
{
    if (! visibleForRepaint.load())
        return;
    juce::MessageManager::callAsync ([weak = juce::WeakReference<WaveformComponent> (this)]
        {
            if (auto* self = weak.get())
                if (self->isVisible())
                    self->repaint();
        });
}

void WaveformComponent::clearHistory()
{
    if (getParentComponent() == nullptr)
        return;
    core.clearHistory();
    repaint();
}

void WaveformComponent::buttonClicked (juce::Button* b)
{
    if (getParentComponent() != nullptr && b == waveformOnToggle.get() && overlay != nullptr)
        overlay->setOverlayEnabled (waveformOnToggle->getToggleState());
}

void WaveformComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == yRangeSlider.get())
        setYRange ((float) s->getValue());
}

void WaveformComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    WaveformPlotPainter::paintCard (g, w, h);
    if (! WaveformPlotPainter::hasPlot (w, h))
        return;

    WaveformPlotPainter::paintGrid (g, w, h, core.getFloorDb());
    if (yAxisHovered)
        WaveformPlotPainter::paintAxisHover (g, h);

    const WaveformPlotPainter::View view { w, h, core.getFloorDb(), core.getTransport().getWindowSeconds(), core.getOffsetColumns(), core.getColumnsPerSecond() };
    if (isPowerOn())
        painter.paintTraces (g, core.getHistory(), view, { inputButton->getToggleState(), outputButton->getToggleState(), gainReductionButton->getToggleState() });
    painter.paintPeakMarkers (g, core.getMarkers(), view, false, juce::Colour (0xff650074));
}

void WaveformComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    if (overlay != nullptr)
    {
        overlay->setBounds (getLocalBounds());
        overlay->toBack();
    }
    peakTable->setBounds (getLocalBounds());
    peakTable->toFront (false);
    yAxisZone->setBounds (0, 0, 65, h);
    yAxisZone->toFront (false);
    const auto x0 = juce::jmax ((w - 275) / 2 + 73, 73);
    inputButton->setBounds (x0, 5, 46, 30);
    outputButton->setBounds (x0 + 52, 5, 54, 30);
    gainReductionButton->setBounds (x0 + 112, 5, 50, 30);
    waveformOnToggle->setBounds (w - 40, 5, 30, 30);
    transportToolbar->setBounds (juce::jmax (w - 202, 65), 40, WaveformTransportToolbar::preferredWidth, WaveformTransportToolbar::preferredHeight);
    transportToolbar->toFront (false);
}

void WaveformComponent::refreshTheme()
{
    lookAndFeel.applyThemeColours();
    for (auto* b : { inputButton.get(), outputButton.get(), gainReductionButton.get() })
        b->refreshTheme();
    waveformOnToggle->refreshTheme();
    transportToolbar->refreshTheme();
    if (overlay != nullptr)
        overlay->refreshTheme();
    peakTable->refreshTheme();
    painter.invalidateCaches();
    repaint();
}

void WaveformComponent::localeChanged()
{
    auto text = [this] (LocalisedTextTable& table) { return parameterTree != nullptr ? pickLocalisedText (table, *parameterTree) : juce::String (table[0]); };
    inputButton->setToggleTexts (text (inputTexts), text (inputTexts));
    outputButton->setToggleTexts (text (outputTexts), text (outputTexts));
    gainReductionButton->setToggleTexts (text (gainReductionTexts), text (gainReductionTexts));
    repaint();
}
