/*
 * Scrolls a level history across a plot tile, for hosts that may supply the processor and the
 * parameter tree late and in either order. The core pulls samples from the display rings in
 * tick(), and paint() reads its history, floor and offset back out, so the core is the single
 * source of what is drawn. The controls and the peak table exist from construction, while the
 * timeline overlay waits until both the tree and the state ring are known and is null-checked
 * until then. Calls that may come from other threads are posted to the message thread through weak
 * references.
 */
#include "ui/waveform/WaveformComponent.h"

#include "ui/foundation/UiElementIds.h"
#include "ui/waveform/WaveformColours.h"
#include "ui/waveform/WaveformScale.h"

WaveformComponent::WaveformComponent()
{
    setName ("WaveformComponent");
    setComponentID (UiElementIds::panelWaveform);
    setLookAndFeel (&lookAndFeel);
    LocaleManager::getInstance().addListener (this);

    peakTable = std::make_unique<WaveformPeakTableComponent>();
    // The table takes its floor from the core, so it and the plot start on the same scale.
    peakTable->setYRange (core.getFloorDb(), WaveformScale::topDb);
    addAndMakeVisible (*peakTable);

    // The tree is still unknown here, hence the null; setParameterTree binds it later. The clear
    // is posted, so it runs after the current event has finished, and the weak reference drops it
    // if the component is gone by then.
    controls = std::make_unique<WaveformViewControls> (*this, core, nullptr, static_cast<juce::Button::Listener&> (*this), static_cast<juce::Slider::Listener&> (*this), [weak = juce::WeakReference<WaveformComponent> (this)]
        {
            juce::MessageManager::callAsync ([weak]
                {
                    if (auto* self = weak.get())
                        self->clearHistory();
                });
        });
    controls->waveformOnToggle->setToggleState (true, juce::dontSendNotification);

    core.attach (controls->transportToolbar.get(), peakTable.get(), nullptr);
    core.setSampleRate (sampleRate);
    // The flag is ignored because updateTimers asks isShowing() itself and combines it with the
    // active state.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool) { updateTimers(); });
}

WaveformComponent::~WaveformComponent()
{
    // The watcher goes first, so no visibility change can restart the timers stopped below. The
    // core holds plain pointers to the toolbar, table and overlay and must let go of them before
    // their owners free them.
    showingWatcher.reset();
    LocaleManager::getInstance().removeListener (this);
    juce::Timer::stopTimer();
    juce::HighResolutionTimer::stopTimer();
    core.attach (nullptr, nullptr, nullptr);
    controls.reset();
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

    // Together with the editor panel's waveform reader 2 and state reader 0, slot 0, slot 2 and
    // the remaining slots each use different reader numbers in both rings.
    const auto waveformReader = slot == 0 ? 0 : slot == 2 ? 3 : 1;
    const auto stateReader = slot == 0 ? 2 : slot == 2 ? 3 : 1;
    core.setSources (waveformFifo, waveformReader, dspStateFifo, stateReader);
    // A processor without a rate yet reports 0; the rate held so far then stays, 44100 at first.
    if (p != nullptr && p->getSampleRate() > 0.0)
        applySampleRate (p->getSampleRate());
    ensureOverlayComponents();
}

void WaveformComponent::ensureOverlayComponents()
{
    // Called from both setSources and setParameterTree; whichever supplies the last missing piece
    // builds the overlay, and later calls return here.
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
    // Attaching again replaces the null overlay given in the constructor, and the push follows so
    // that it runs with the overlay in place.
    core.attach (controls->transportToolbar.get(), peakTable.get(), overlay.get());
    core.pushTransportView();
    overlay->setOverlayEnabled (isPowerOn());
    addAndMakeVisible (*overlay);
    overlay->toBack();
    // The component may already have its final size, in which case no further resize would give
    // the new overlay its bounds.
    resized();
}

void WaveformComponent::setParameterTree (juce::AudioProcessorValueTreeState& tree)
{
    parameterTree = &tree;
    peakTable->setParameterTree (&tree);
    ensureOverlayComponents();

    controls->bindParameters (tree);

    // The parameter's own value wins; the slider position is the fallback when the parameter is
    // absent or not a float.
    if (auto* range = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter ("waveform_y_range")))
        setYRange (range->get());
    else
        setYRange ((float) controls->yRangeSlider->getValue());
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
    // exchange returns the previous state, so repeating a state does nothing. As active starts out
    // true, a first setActive (true) skips no backlog.
    if (active.exchange (shouldBeActive) == shouldBeActive)
        return;
    // Skipped before the timers start, or the first tick would draw what piled up during the
    // pause.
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
    // Stored even when 0 or less, which is why the overlay is given a rate only after a check and
    // keeps its last positive one.
    sampleRate = rate;
    core.setSampleRate (rate);
    if (overlay != nullptr && rate > 0.0)
        overlay->setSampleRate (rate);
    core.pushTransportView();
}

void WaveformComponent::setYRange (float sliderValue)
{
    // The floor goes into the core first because the table, and later paint(), read it back from
    // there.
    core.setFloorDb (WaveformScale::yRangeToFloorDb (sliderValue));
    peakTable->setYRange (core.getFloorDb(), WaveformScale::topDb);
    repaint();
}

void WaveformComponent::updateTimers()
{
    const bool run = active.load() && isShowing();
    // An atomic copy for the high-resolution timer's thread, which must not query the component
    // tree itself.
    visibleForRepaint = run;
    // Both timers start and stop together, so the state of one stands for both.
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
    return controls == nullptr || controls->isPowerOn();
}

void WaveformComponent::tick()
{
    if (getParentComponent() == nullptr || ! active.load())
        return;

    // Polled before the power check, so the axis hover keeps following the mouse while the traces
    // are off.
    controls->pollHover();

    const auto on = isPowerOn();
    if (overlay != nullptr)
        overlay->setOverlayEnabled (on);
    if (! on)
        return;

    core.tick();
    repaint();
}

void WaveformComponent::hiResTimerCallback()
{
    // Runs on the timer's own thread, so it only reads the atomic flag and posts the repaint.
    if (! visibleForRepaint.load())
        return;
    WaveformViewControls::postRepaint (*this);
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
    // Applies the switch at once; tick() copies the same state to the overlay anyway.
    if (getParentComponent() != nullptr && b == controls->waveformOnToggle.get() && overlay != nullptr)
        overlay->setOverlayEnabled (controls->waveformOnToggle->getToggleState());
}

void WaveformComponent::sliderValueChanged (juce::Slider* s)
{
    if (s == controls->yRangeSlider.get())
        setYRange ((float) s->getValue());
}

void WaveformComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    WaveformPlotPainter::paintCard (g, w, h);
    if (! WaveformPlotPainter::hasPlot (w, h))
        return;

    WaveformPlotPainter::paintGrid (g, w, h, core.getFloorDb());
    if (controls->isAxisHovered())
        WaveformPlotPainter::paintAxisHover (g, h);

    // One view serves traces and markers, so both use the same floor, window and scroll offset.
    // With the power off only the traces are left out.
    const WaveformPlotPainter::View view { w, h, core.getFloorDb(), core.getTransport().getWindowSeconds(), core.getOffsetColumns(), core.getColumnsPerSecond() };
    if (isPowerOn())
        painter.paintTraces (g, core.getHistory(), view, { controls->inputButton->getToggleState(), controls->outputButton->getToggleState(), controls->gainReductionButton->getToggleState() });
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
    // False keeps the keyboard focus where it is while the table is raised above the overlay.
    peakTable->toFront (false);
    controls->layout (w, h);
}

void WaveformComponent::refreshTheme()
{
    lookAndFeel.applyThemeColours();
    controls->refreshTheme();
    if (overlay != nullptr)
        overlay->refreshTheme();
    peakTable->refreshTheme();
    painter.invalidateCaches();
    repaint();
}

void WaveformComponent::localeChanged()
{
    // Passed as a pointer because a language change can arrive before setParameterTree, while it
    // is still null.
    controls->applyTraceTexts (parameterTree);
    repaint();
}
