/*
 * Builds and drives the editor's waveform panel, whose parameter tree and processor are known from
 * the start, so overlay, table and controls exist for its whole life and are used without null
 * checks. While the panel shows, tick() hands the current sample rate to the core, lets it take in
 * new samples and asks for a repaint. Changes of size, y range or theme only mark the cached
 * backdrop stale, and the next paint redraws it. Construction order matters: the core is attached
 * once all three children exist, and the showing watcher comes last.
 */
#include "ui/waveform/WaveformContainer.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/foundation/UiElementIds.h"
#include "ui/waveform/WaveformScale.h"

namespace
{
// All four tables list their texts in the same order: English, Russian, Japanese, Portuguese,
// German, Spanish, French. A new or moved language must take the same place in each of them.
LocalisedTextTable inputTips { "Input waveform display. Shows pre\u2011processing signal in the time domain.", "Отображение входной формы волны. Показывает сигнал до обработки во временной области.", "入力波形表示。処理前の信号を時間領域で表示します。", "Exibição da forma de onda de entrada. Mostra o sinal antes do processamento no domínio do tempo.", "Eingangs\u2011Wellenformanzeige. Zeigt das vorverarbeitete Signal im Zeitbereich.", "Visualización de la forma de onda de entrada. Muestra la señal previa al procesamiento en el dominio del tiempo.", "Affichage de la forme d\u2019onde d\u2019entrée. Montre le signal avant traitement dans le domaine temporel." };
LocalisedTextTable outputTips { "Output waveform display. Shows post\u2011processing signal in the time domain.", "Отображение выходной формы волны. Показывает сигнал после обработки во временной области.", "出力波形表示。処理後の信号を時間領域で表示します。", "Exibição da forma de onda de saída. Mostra o sinal após o processamento no domínio do tempo.", "Ausgangs\u2011Wellenformanzeige. Zeigt das nachverarbeitete Signal im Zeitbereich.", "Visualización de la forma de onda de salida. Muestra la señal posterior al procesamiento en el dominio del tiempo.", "Affichage de la forme d\u2019onde de sortie. Montre le signal après traitement dans le domaine temporel." };
LocalisedTextTable gainReductionTips { "Gain\u2011reduction trace. Displays the applied attenuation over time.", "График снижения усиления. Отображает применённую аттенюацию во времени.", "ゲインリダクションのトレース。適用された減衰を時間推移で表示します。", "Traçado de redução de ganho. Exibe a atenuação aplicada ao longo do tempo.", "Gain\u2011Reduction\u2011Kurve. Zeigt die angewandte Dämpfung über die Zeit.", "Traza de reducción de ganancia. Muestra la atenuación aplicada a lo largo del tiempo.", "Courbe de réduction de gain. Affiche l\u2019atténuation appliquée dans le temps." };
LocalisedTextTable powerTips { "Toggle the waveform panel\u2019s visibility.", "Переключить видимость панели формы волны.", "波形パネルの表示／非表示を切り替えます。", "Alternar a visibilidade do painel de forma de onda.", "Sichtbarkeit des Wellenform\u2011Panels umschalten.", "Conmutar la visibilidad del panel de forma de onda.", "Basculer la visibilité du panneau de forme d\u2019onde." };
} // namespace

WaveformContainer::WaveformContainer (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameterTree (p)
    , processor (proc)
{
    setName ("WaveformContainer");
    setComponentID (UiElementIds::panelWaveform);
    setCardCached (true);
    setBorderThickness (1.4f);
    LocaleManager::getInstance().addListener (this);

    auto& rings = processor.getDisplayRings();
    core.setSources (&rings.waveformFifo, waveformReader, &rings.dspStateFifo, stateReader);
    core.setSampleRate (processor.getSampleRate());

    // The capture refers to the processor itself rather than to this panel, so the callback does
    // not depend on the panel's members.
    overlay = std::make_unique<WaveformAdaptTimelineOverlay> (parameterTree, [&proc = processor] { proc.requestInputLevelingReset(); });
    // overlayRate remembers the last rate given to the overlay. It stays 0 while the processor has
    // none, so the first positive rate seen in tick() counts as a change.
    if (processor.getSampleRate() > 0.0)
        overlay->setSampleRate (overlayRate = processor.getSampleRate());
    addAndMakeVisible (*overlay);

    peakTable = std::make_unique<WaveformPeakTableComponent>();
    peakTable->setParameterTree (&parameterTree);
    peakTable->setYRange (core.getFloorDb(), WaveformScale::topDb);
    addAndMakeVisible (*peakTable);

    // Clearing is posted and held weakly, so it runs outside the control's own callback and lapses
    // if the panel has been deleted meanwhile.
    controls = std::make_unique<WaveformViewControls> (*this, core, &parameterTree, static_cast<juce::Button::Listener&> (*this), static_cast<juce::Slider::Listener&> (*this), [weak = juce::WeakReference<WaveformContainer> (this)]
        {
            juce::MessageManager::callAsync ([weak]
                {
                    if (auto* self = weak.get())
                        self->clearHistory();
                });
        });

    core.attach (controls->transportToolbar.get(), peakTable.get(), overlay.get());
    core.setSampleRate (processor.getSampleRate());
    core.pushTransportView();

    controls->bindParameters (parameterTree);
    // If the parameter is missing, the core's initial floor stays, which the table already
    // received above.
    if (auto* range = dynamic_cast<juce::AudioParameterFloat*> (parameterTree.getParameter ("waveform_y_range")))
        setYRange (range->get());
    overlay->setOverlayEnabled (isPowerOn());
    // Needs the controls, whose texts and tooltips it sets.
    localeChanged();

    // Created last because its callback can start the timers, and their tick uses the overlay and
    // controls unchecked.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing) { showingChanged (showing); });
}

WaveformContainer::~WaveformContainer()
{
    // Teardown begins with the watcher so that it cannot start the timers again. The core is
    // detached before the children it points to are destroyed.
    showingWatcher.reset();
    LocaleManager::getInstance().removeListener (this);
    juce::Timer::stopTimer();
    juce::HighResolutionTimer::stopTimer();
    core.attach (nullptr, nullptr, nullptr);
    controls.reset();
    peakTable.reset();
    overlay.reset();
}

// Showing alone decides here; there is no separate active state as in WaveformComponent. Starting
// a JUCE timer that already runs merely restarts its interval, so no check is needed for a
// repeated call.
void WaveformContainer::showingChanged (bool showing)
{
    // A lapped reader is caught by the intake itself; a shorter absence drains whole.
    visibleForRepaint = showing;
    if (showing)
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

void WaveformContainer::switchWaveformOn()
{
    // The host hears only of a change: the editor reopening on this route repeats the value.
    if (auto* on = parameterTree.getParameter ("waveformON"); on != nullptr && on->getValue() < 0.5f)
        on->setValueNotifyingHost (1.0f);
    // Set silently, so buttonClicked is not relied on and the overlay is switched on directly
    // below.
    controls->waveformOnToggle->setToggleState (true, juce::dontSendNotification);
    overlay->setOverlayEnabled (true);
    overlay->expandTimeline();
    repaint();
}

void WaveformContainer::resetTransport()
{
    overlay->collapseTimeline();
    repaint();
}

double WaveformContainer::getColumnsPerSecond() const
{
    // A column covers 1024 samples: 48000 Hz gives 46.875 columns per second, 44100 Hz about
    // 43.07.
    const auto rate = processor.getSampleRate();
    return (rate > 0.0 ? rate : 48000.0) / 1024.0;
}

void WaveformContainer::setYRange (float sliderValue)
{
    core.setFloorDb (WaveformScale::yRangeToFloorDb (sliderValue));
    // The grid lines and dB labels are part of the cached image, so a new floor makes it outdated.
    backgroundStale = true;
    peakTable->setYRange (core.getFloorDb(), WaveformScale::topDb);
    repaint();
}

bool WaveformContainer::isPowerOn() const
{
    return controls == nullptr || controls->isPowerOn();
}

void WaveformContainer::tick()
{
    // Covers ticks driven by hand, which can arrive while the panel has no parent or is hidden.
    if (getParentComponent() == nullptr || ! isVisible())
        return;

    controls->pollHover();

    const auto on = isPowerOn();
    // Copied on each tick, so a power change that did not come through a click reaches the overlay
    // too. The return below leaves the rings unread while the power is off.
    overlay->setOverlayEnabled (on);
    if (! on)
        return;

    // Nobody announces a new rate to this panel, so it is polled. The overlay hears only of a
    // positive rate that differs from overlayRate: going from 44100 to 48000 is passed on once,
    // and a drop to 0 leaves it at its last rate.
    const auto rate = processor.getSampleRate();
    if (rate > 0.0 && rate != overlayRate)
        overlay->setSampleRate (overlayRate = rate);
    core.setSampleRate (rate);
    core.pushTransportView();

    core.tick();
    repaint();
}

void WaveformContainer::hiResTimerCallback()
{
    if (! visibleForRepaint.load())
        return;
    WaveformViewControls::postRepaint (*this);
}

void WaveformContainer::clearHistory()
{
    core.clearHistory();
    repaint();
}

void WaveformContainer::buttonClicked (juce::Button* b)
{
    // The controls report to this listener in general; only the power toggle has an effect here.
    if (getParentComponent() != nullptr && b == controls->waveformOnToggle.get())
        overlay->setOverlayEnabled (controls->waveformOnToggle->getToggleState());
}

void WaveformContainer::sliderValueChanged (juce::Slider* s)
{
    if (s == controls->yRangeSlider.get())
        setYRange ((float) s->getValue());
}

void WaveformContainer::resized()
{
    // Only marks the image; several resizes before the next paint cost a single rebuild.
    backgroundStale = true;
    const auto w = getWidth(), h = getHeight();
    overlay->setBounds (getLocalBounds());
    // The overlay stays behind and the peak table in front, and the latter is raised without
    // taking the keyboard focus.
    overlay->toBack();
    peakTable->setBounds (getLocalBounds());
    peakTable->toFront (false);
    controls->layout (w, h);
    core.pushTransportView();
}

void WaveformContainer::refreshTheme()
{
    controls->refreshTheme();
    overlay->refreshTheme();
    peakTable->refreshTheme();
    // Colours are baked into both the backdrop image and the painter's caches, so each has to be
    // dropped or the old theme would remain visible.
    backgroundStale = true;
    painter.invalidateCaches();
    repaint();
}

void WaveformContainer::localeChanged()
{
    controls->applyTraceTexts (&parameterTree);
    // Tooltips are set anew on each language change, since a button keeps the text it was last
    // given.
    controls->inputButton->setTooltip (getLocalizedTooltip (inputTips, parameterTree));
    controls->outputButton->setTooltip (getLocalizedTooltip (outputTips, parameterTree));
    controls->gainReductionButton->setTooltip (getLocalizedTooltip (gainReductionTips, parameterTree));
    controls->waveformOnToggle->setTooltip (getLocalizedTooltip (powerTips, parameterTree));
    repaint();
}
