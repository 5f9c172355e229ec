/*
 * Runs the life of a meter panel around sections that its subclass owns. The subclass constructor
 * builds the sections and then calls finishConstruction, which adds the locks, sets the texts and
 * allows calls into the sections. Visibility changes, parent changes and the showing watcher all
 * lead to updateShowingState, which takes or releases the display consumer and, for a window,
 * starts or stops the timer. While showing, refreshMeterValues fills the level cache and
 * refreshSectionsOnly draws from it. Language and theme changes arrive through listeners and go to
 * all three sections.
 */
#include "ui/meters/MeterPanelBase.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/theme/ThemeManager.h"

namespace
{
// Rows follow SectionIndex, here and in the tooltips. Both tables keep one column order (English,
// Russian, Japanese, Portuguese, German, Spanish, French), so a new language needs the same
// position in every row.
LocalisedTextTable titles[3] = {
    { "INPUT", "ВХОД", "入力", "ENTRADA", "EINGANG", "ENTRADA", "ENTRÉE" },
    { "OUTPUT", "ВЫХОД", "出力", "SAÍDA", "AUSGANG", "SALIDA", "SORTIE" },
    { "DRIVE", "ДРАЙВ", "ドライブ", "IMPULSO", "ANTRIEB", "IMPULSO", "POUSSÉE" },
};

// The hyphens in "pre‑processing" and the like are non-breaking (U+2011), as the texts were given.
LocalisedTextTable tooltips[3] = {
    { "Input metering. Displays pre‑processing signal level with peak and RMS readouts.",
        "Индикатор входного уровня. Отображает уровень сигнала до обработки с показаниями пика и RMS.",
        "入力メータリング。処理前の信号レベルをピーク値とRMSで表示します。",
        "Medição de entrada. Exibe o nível do sinal antes do processamento com leituras de pico e RMS.",
        "Eingangs‑Metering. Zeigt den Signalpegel vor der Verarbeitung mit Peak‑ und RMS‑Anzeigen.",
        "Medición de entrada. Muestra el nivel de la señal antes del procesamiento con lecturas de pico y RMS.",
        "Mesure d’entrée. Affiche le niveau du signal avant traitement avec lectures de crête (peak) et RMS." },
    { "Output metering. Displays post‑processing signal level with final peak and RMS readouts.",
        "Индикатор выходного уровня. Отображает уровень сигнала после обработки с итоговыми значениями пика и RMS.",
        "出力メータリング。処理後の信号レベルを最終ピーク値とRMSで表示します。",
        "Medição de saída. Exibe o nível do sinal após o processamento com leituras finais de pico e RMS.",
        "Ausgangs‑Metering. Zeigt den Signalpegel nach der Verarbeitung mit finalen Peak‑ und RMS‑Anzeigen.",
        "Medición de salida. Muestra el nivel de la señal tras el procesamiento con lecturas finales de pico y RMS.",
        "Mesure de sortie. Affiche le niveau du signal après traitement avec lectures finales de crête et RMS." },
    { "Drive/Gain Reduction metering. Shows applied gain reduction and drive behavior over time.",
        "Индикатор драйва/снижения усиления. Показывает применённое снижение усиления и поведение драйва во времени.",
        "ドライブ／ゲインリダクションのメータリング。適用されたゲインリダクションとドライブの挙動を時間推移で表示します。",
        "Medição de Drive/Redução de ganho. Mostra a redução de ganho aplicada e o comportamento do drive ao longo do tempo.",
        "Drive/Gain‑Reduction‑Metering. Zeigt die angewandte Pegelreduktion und das Drive‑Verhalten über die Zeit.",
        "Medición de Drive/Reducción de ganancia. Muestra la reducción aplicada y el comportamiento del drive a lo largo del tiempo.",
        "Mesure du drive/réduction de gain. Affiche la réduction de gain appliquée et l'évolution du drive dans le temps." },
};

// One lock per section, in SectionIndex order: finishConstruction uses the same index for the lock
// button, and placeLocks uses it for the section.
struct LockSpec
{
    const char* parameterId;
    const char* tooltip;
};

constexpr LockSpec lockSpecs[3] = {
    { "input_lock", "Lock Input Gain during preset loading" },
    { "output_lock", "Lock Output Gain during preset loading" },
    { "drive_lock", "Lock Drive during preset loading" },
};

} // namespace

//==============================================================================
MeterPanelBase::MeterPanelBase (const juce::String& panelName, YSRALimiterAudioProcessor& p,
    juce::AudioProcessorValueTreeState& state, Source s, MeterPanelRegistry::Slot slot, bool registerInProcessor,
    int readerSlot)
    : RoundedPanelBase (15.0f)
    , source (s)
    , name (panelName)
    , processor (p)
    , parameters (state)
    , registrySlot (slot)
    , registered (registerInProcessor)
    , fallbackReaderSlot (readerSlot)
{
    LocaleManager::getInstance().addListener (this);
    Theme::ThemeManager::getInstance().addChangeListener (this);
    setBorderThickness (1.4f);
    setCardCached (true);

    if (registered)
        processor.getMeterPanelRegistry().registerPanel (registrySlot, this);

    // The watcher can call updateShowingState before the subclass has any sections; the
    // constructed flag keeps such a call away from the pure virtual getSectionBase.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] (bool)
        { updateShowingState(); });
}

MeterPanelBase::~MeterPanelBase()
{
    // The watcher and the timer go first, since their callbacks reach sections that the subclass
    // has already destroyed by now.
    showingWatcher.reset();
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    if (registered)
        processor.getMeterPanelRegistry().unregisterPanel (registrySlot, this);
    for (auto& lock : locks)
        lock.reset();
}

void MeterPanelBase::finishConstruction()
{
    for (size_t i = 0; i < locks.size(); ++i)
    {
        locks[i] = std::make_unique<LockButtonComponent>();
        // If the parameter does not exist, the lock is still created and placed, just without an
        // attachment.
        if (parameters.getParameter (lockSpecs[i].parameterId) != nullptr)
            locks[i]->attachToParameter (parameters, lockSpecs[i].parameterId);
        locks[i]->setTooltip (lockSpecs[i].tooltip);
        addAndMakeVisible (*locks[i]);
    }

    // The user's language from the start, not only after the next switch.
    localeChanged();
    // Set before the call below, so a panel that is already showing may reach its sections from
    // there on.
    constructed = true;
    updateShowingState();
}

std::function<bool()> MeterPanelBase::adaptiveEnabledSource() const
{
    // Looked up once, as the pointer stays valid as long as the parameter state. An unknown ID
    // gives null, which reads as disabled. The getter captures only this pointer, not the panel.
    const auto* leveling = parameters.getRawParameterValue ("inputLevelingEnabled");
    return [leveling]
    { return leveling != nullptr && leveling->load() > 0.5f; };
}

std::function<float()> MeterPanelBase::adaptiveValueSource() const
{
    const auto* offset = &processor.adaptiveDriveOffsetDb;
    return [offset]
    { return offset->load(); };
}

//==============================================================================
void MeterPanelBase::refreshMeterValues()
{
    // Editor panels read block 0 and window panels block 1. Blocks stamped before the panel began
    // showing are refused, and the cache then falls back to the ring.
    levels.refresh (processor, source == Source::editor ? 0 : 1, fallbackReaderSlot, showingSinceTicks);
}

void MeterPanelBase::resetMeters()
{
    if (getParentComponent() == nullptr)
        return;

    // Only the cached targets change here; unlike the start of showing, the meters are not
    // restarted, so they move down from where they are.
    levels.reset();
    refreshSectionsOnly();
    repaint();
}

void MeterPanelBase::setMetersActive (bool shouldBeActive)
{
    // Only the change from inactive to active skips the backlog; repeating true leaves unread
    // records in place.
    if (shouldBeActive && ! metersActive)
        processor.getDisplayRings().meterFifo.skipReady (fallbackReaderSlot);
    metersActive = shouldBeActive;
}

void MeterPanelBase::timerCallback()
{
    refreshMeterValues();
    refreshSectionsOnly();
}

void MeterPanelBase::visibilityChanged()
{
    updateShowingState();
}

void MeterPanelBase::parentHierarchyChanged()
{
    updateShowingState();
}

void MeterPanelBase::updateShowingState()
{
    const auto showing = isShowing();
    // The held consumer doubles as the "was showing" flag, so the three triggers may call this
    // repeatedly and the start steps still run once per showing.
    if (showing && ! displayConsumer.has_value())
    {
        displayConsumer.emplace (processor);
        processor.getDisplayRings().meterFifo.skipReady (fallbackReaderSlot);
        // Taken at the start of each showing; refreshMeterValues passes it on as the oldest
        // timestamp it accepts.
        showingSinceTicks = juce::Time::getHighResolutionTicks();
        // What the meters showed when they were last seen is as old as the skipped backlog.
        levels.reset();
        // Restarted after the cache reset, so the meters begin from the cleared levels and not
        // from what they last drew.
        if (constructed)
            for (int i = 0; i < 3; ++i)
                getSectionBase (i).getMeter().restart();
    }
    else if (! showing)
        displayConsumer.reset();

    // An editor panel has no timer of its own here. The running check keeps repeated calls from
    // restarting a window's interval.
    if (source == Source::window)
    {
        if (showing && ! isTimerRunning())
            startTimer (refreshIntervalMs);
        else if (! showing)
            stopTimer();
    }
}

//==============================================================================
void MeterPanelBase::refreshTheme()
{
    for (int i = 0; i < 3; ++i)
        getSectionBase (i).refreshTheme();
    for (auto& lock : locks)
        if (lock != nullptr)
            lock->repaint();
    repaint();
}

void MeterPanelBase::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    if (broadcaster == &Theme::ThemeManager::getInstance())
        refreshTheme();
}

void MeterPanelBase::localeChanged()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MeterPanelBase> (this)]
            {
                if (auto* panel = safe.getComponent())
                    panel->localeChanged(); });
        return;
    }

    for (int i = 0; i < 3; ++i)
        applySectionTexts (i, pickLocalisedText (titles[i], parameters), getLocalizedTooltip (tooltips[i], parameters));
    repaint();
}

//==============================================================================
juce::Rectangle<int> MeterPanelBase::paddedArea() const
{
    auto w = getWidth(), h = getHeight();
    int x0 = 0, y0 = 0;
    // A window loses 10 px at the left, top and bottom but none at the right: 200 x 100 becomes
    // 190 x 80 at (10, 10). Each step takes at most what is left, so a height of 15 ends at 0, not
    // below.
    if (source == Source::window)
    {
        const auto left = juce::jmin (w, windowPadding);
        w -= left;
        x0 = left;
        const auto top = juce::jmin (h, windowPadding);
        h -= top;
        y0 = top;
        h -= juce::jmin (h, windowPadding);
    }
    return { x0, y0, w, h };
}

void MeterPanelBase::placeLocks (int y0)
{
    // Reads the sections' x positions, so resized must place the sections before calling this.
    for (int i = 0; i < 3; ++i)
        if (locks[(size_t) i] != nullptr)
            locks[(size_t) i]->setBounds (getSectionBase (i).getX() + 3, y0 + 4, 18, 18);
}
