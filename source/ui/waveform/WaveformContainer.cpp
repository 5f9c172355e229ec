#include "ui/waveform/WaveformContainer.h"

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

LocalisedTextTable inputTips { "Input waveform display. Shows pre\u2011processing signal in the time domain.", "Отображение входной формы волны. Показывает сигнал до обработки во временной области.", "入力波形表示。処理前の信号を時間領域で表示します。", "Exibição da forma de onda de entrada. Mostra o sinal antes do processamento no domínio do tempo.", "Eingangs\u2011Wellenformanzeige. Zeigt das vorverarbeitete Signal im Zeitbereich.", "Visualización de la forma de onda de entrada. Muestra la señal previa al procesamiento en el dominio del tiempo.", "Affichage de la forme d\u2019onde d\u2019entrée. Montre le signal avant traitement dans le domaine temporel." };
LocalisedTextTable outputTips { "Output waveform display. Shows post\u2011processing signal in the time domain.", "Отображение выходной формы волны. Показывает сигнал после обработки во временной области.", "出力波形表示。処理後の信号を時間領域で表示します。", "Exibição da forma de onda de saída. Mostra o sinal após o processamento no domínio do tempo.", "Ausgangs\u2011Wellenformanzeige. Zeigt das nachverarbeitete Signal im Zeitbereich.", "Visualización de la forma de onda de salida. Muestra la señal posterior al procesamiento en el dominio del tiempo.", "Affichage de la forme d\u2019onde de sortie. Montre le signal après traitement dans le domaine temporel." };
LocalisedTextTable gainReductionTips { "Gain\u2011reduction trace. Displays the applied attenuation over time.", "График снижения усиления. Отображает применённую аттенюацию во времени.", "ゲインリダクションのトレース。適用された減衰を時間推移で表示します。", "Traçado de redução de ganho. Exibe a atenuação aplicada ao longo do tempo.", "Gain\u2011Reduction\u2011Kurve. Zeigt die angewandte Dämpfung über die Zeit.", "Traza de reducción de ganancia. Muestra la atenuación aplicada a lo largo del tiempo.", "Courbe de réduction de gain. Affiche l\u2019atténuation appliquée dans le temps." };
LocalisedTextTable powerTips { "Toggle the waveform panel\u2019s visibility.", "Переключить видимость панели формы волны.", "波形パネルの表示／非表示を切り替えます。", "Alternar a visibilidade do painel de forma de onda.", "Sichtbarkeit des Wellenform\u2011Panels umschalten.", "Conmutar la visibilidad del panel de forma de onda.", "Basculer la visibilité du panneau de forme d\u2019onde." };

std::unique_ptr<HorizontalButton> makeTraceButton (const juce::String& text, const char* id)
{
    auto b = std::make_unique<HorizontalButton> (text);
    b->setComponentID (id);
    b->setFontHeight (12.0f);
    b->setWantsKeyboardFocus (false);
    return b;
}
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

    overlay = std::make_unique<WaveformAdaptTimelineOverlay> (parameterTree, [&proc = processor] { proc.requestInputLevelingReset(); });
    if (processor.getSampleRate() > 0.0)
        overlay->setSampleRate (overlayRate = processor.getSampleRate());
    addAndMakeVisible (*overlay);

    peakTable = std::make_unique<WaveformPeakTableComponent>();
    peakTable->setParameterTree (&parameterTree);
    peakTable->setYRange (core.getFloorDb(), WaveformScale::topDb);
    addAndMakeVisible (*peakTable);

    inputButton = makeTraceButton (pickLocalisedText (inputTexts, parameterTree), UiElementIds::buttonWaveformInputRaw);
    outputButton = makeTraceButton (pickLocalisedText (outputTexts, parameterTree), UiElementIds::buttonWaveformOutput);
    gainReductionButton = makeTraceButton (pickLocalisedText (gainReductionTexts, parameterTree), UiElementIds::buttonWaveformGainReduction);
    for (auto* b : { inputButton.get(), outputButton.get(), gainReductionButton.get() })
        addAndMakeVisible (b);

    waveformOnToggle = std::make_unique<ToggleIconButtonComponent>();
    waveformOnToggle->setComponentID (UiElementIds::toggleWaveformGraph);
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
    transportToolbar->onPauseToggled = [this] (bool paused) { core.setPaused (paused); repaint(); };
    transportToolbar->onStepBack = [this] { core.step (false); repaint(); };
    transportToolbar->onStepForward = [this] { core.step (true); repaint(); };
    transportToolbar->onZoomIn = [this] { core.zoom (true); repaint(); };
    transportToolbar->onZoomOut = [this] { core.zoom (false); repaint(); };
    transportToolbar->onReset = [weak = juce::WeakReference<WaveformContainer> (this)]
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

    core.attach (transportToolbar.get(), peakTable.get(), overlay.get());
    core.setSampleRate (processor.getSampleRate());
    core.pushTransportView();

    yRangeAttachment = makeSliderAttachment (parameterTree, "waveform_y_range", *yRangeSlider);
    if (auto* range = dynamic_cast<juce::AudioParameterFloat*> (parameterTree.getParameter ("waveform_y_range")))
        setYRange (range->get());
    inputAttachment = makeButtonAttachment (parameterTree, "waveformInputRaw", *inputButton);
    outputAttachment = makeButtonAttachment (parameterTree, "waveformOutput", *outputButton);
    gainReductionAttachment = makeButtonAttachment (parameterTree, "waveformGainReduction", *gainReductionButton);
    waveformOnAttachment = makeButtonAttachment (parameterTree, "waveformON", *waveformOnToggle);
    overlay->setOverlayEnabled (isPowerOn());
    localeChanged();

    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool showing) { showingChanged (showing); });
}

WaveformContainer::~WaveformContainer()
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
    peakTable.reset();
    overlay.reset();
    inputAttachment.reset();
    outputAttachment.reset();
    gainReductionAttachment.reset();
    waveformOnAttachment.reset();
    inputButton.reset();
    outputButton.reset();
    gainReductionButton.reset();
    waveformOnToggle.reset();
}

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
    if (auto* on = parameterTree.getParameter ("waveformON"))
        on->setValueNotifyingHost (1.0f);
    waveformOnToggle->setToggleState (true, juce::dontSendNotification);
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
    const auto rate = processor.getSampleRate();
    return (rate > 0.0 ? rate : 48000.0) / 1024.0;
}

void WaveformContainer::setYRange (float sliderValue)
{
    core.setFloorDb (WaveformScale::yRangeToFloorDb (sliderValue));
    backgroundStale = true;
    peakTable->setYRange (core.getFloorDb(), WaveformScale::topDb);
    repaint();
}

bool WaveformContainer::isPowerOn() const
{
    return waveformOnToggle == nullptr || waveformOnToggle->getToggleState();
}

void WaveformContainer::tick()
{
    if (getParentComponent() == nullptr || ! isVisible())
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
    overlay->setOverlayEnabled (on);
    if (! on)
        return;

    const auto rate = processor.getSampleRate();
    if (rate > 0.0 && rate != overlayRate)
        overlay->setSampleRate (overlayRate = rate);
    core.setSampleRate (rate);
    core.pushTransportView();

    if (core.getTransport().isPaused())
        core.tickPaused();
    else
        core.tickLive();
    repaint();
}

void WaveformContainer::hiResTimerCallback()
{
    if (! visibleForRepaint.load())
        return;
    juce::MessageManager::callAsync ([weak = juce::WeakReference<WaveformContainer> (this)]
        {
            if (auto* self = weak.get())
                if (self->isVisible())
                    self->repaint();
        });
}

void WaveformContainer::clearHistory()
{
    core.clearHistory();
    repaint();
}

void WaveformContainer::buttonClicked (juce::Button* b)
{
    if (getParentComponent() != nullptr && b == waveformOnToggle.get())
        overlay->setOverlayEnabled (waveformOnToggle->getToggleState());
}

void WaveformContainer::sliderValueChanged (juce::Slider* s)
{
    if (s == yRangeSlider.get())
        setYRange ((float) s->getValue());
}

void WaveformContainer::resized()
{
    backgroundStale = true;
    const auto w = getWidth(), h = getHeight();
    overlay->setBounds (getLocalBounds());
    overlay->toBack();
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
    core.pushTransportView();
}

void WaveformContainer::refreshTheme()
{
    for (auto* b : { inputButton.get(), outputButton.get(), gainReductionButton.get() })
        b->refreshTheme();
    waveformOnToggle->refreshTheme();
    transportToolbar->refreshTheme();
    overlay->refreshTheme();
    peakTable->refreshTheme();
    backgroundStale = true;
    painter.invalidateCaches();
    repaint();
}

void WaveformContainer::localeChanged()
{
    inputButton->setToggleTexts (pickLocalisedText (inputTexts, parameterTree), pickLocalisedText (inputTexts, parameterTree));
    outputButton->setToggleTexts (pickLocalisedText (outputTexts, parameterTree), pickLocalisedText (outputTexts, parameterTree));
    gainReductionButton->setToggleTexts (pickLocalisedText (gainReductionTexts, parameterTree), pickLocalisedText (gainReductionTexts, parameterTree));
    inputButton->setTooltip (getLocalizedTooltip (inputTips, parameterTree));
    outputButton->setTooltip (getLocalizedTooltip (outputTips, parameterTree));
    gainReductionButton->setTooltip (getLocalizedTooltip (gainReductionTips, parameterTree));
    waveformOnToggle->setTooltip (getLocalizedTooltip (powerTips, parameterTree));
    repaint();
}
