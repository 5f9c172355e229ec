/*
 * Shows the processor's load, latency and audio health figures with a one-line status, and offers
 * two reset buttons. While the panel is showing, a timer drives the refresh: updateMetrics reads
 * the processor's figures, colours each value by its thresholds and ends with updateStatus, which
 * picks the single most important message. updateTimer decides from the visibility callbacks
 * whether that timer runs. Names and button texts change only through applyTexts, at construction
 * and on a language change. The layout has a narrow form, stacked in rows, and a wide form, set in
 * columns beside a drawn caption.
 */
#include "ui/meters/OptimizationPanel.h"

#include "ui/foundation/LanguageSelection.h"
#include "ui/theme/ThemeColours.h"

namespace
{
// Indexed by the same number as the names array, so the order must follow the Row values. The
// empty entry keeps the later rows aligned; applyTexts never looks it up.
LocalisedTextTable nameTexts[] = {
    { "CPU Load", "Загрузка CPU", "CPU負荷", "Carga CPU", "CPU Last", "Carga CPU", "Charge CPU" },
    { "Peak CPU", "Пиковый CPU", "ピークCPU", "CPU Pico", "Spitzen CPU", "CPU Pico", "CPU Crête" },
    { "Avg CPU", "Средний CPU", "平均CPU", "CPU Médio", "Ø CPU", "CPU Prom", "CPU Moyen" },
    { "Block Time", "Время Блока", "ブロック時間", "Tempo Bloco", "Block Zeit", "Tiempo Bloque", "Temps Bloc" },
    { "Buffer Util", "Использование Буфера", "バッファ使用率", "Util Buffer", "Puffer Ausl.", "Util Buffer", "Util Tampon" },
    { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }, // the locale's "optimization_latency"
    { "Dropouts", "Выпадения", "ドロップアウト", "Falhas", "Aussetzer", "Cortes", "Décrochages" },
    { "Spikes", "Всплески", "スパイク", "Picos", "Spitzen", "Picos", "Pics" },
    { "Overruns", "Переполнения", "オーバーラン", "Sobrecargas", "Überläufe", "Sobrecarga", "Débordements" },
};

LocalisedTextTable resetText = { "Reset", "Сброс", "リセット", "Redefinir", "Zurücksetzen", "Restablecer", "Réinitialiser" };
// Shown from construction until the first updateStatus, which writes its own "OK" line with
// figures.
LocalisedTextTable statusOk = { "Audio Status: OK", "Состояние Аудио: OK", "オーディオ状態：OK", "Estado Áudio: OK", "Audio Status: OK",
    "Estado Audio: OK", "État Audio : OK" };
LocalisedTextTable statusIssues = { "Audio Status: ISSUES DETECTED", "Состояние Аудио: ПРОБЛЕМЫ ОБНАРУЖЕНЫ", "オーディオ状態：問題を検出",
    "Estado Áudio: PROBLEMAS DETECTADOS", "Audio Status: PROBLEME ERKANNT", "Estado Audio: PROBLEMAS DETECTADOS",
    "État Audio : PROBLÈMES DÉTECTÉS" };
LocalisedTextTable statusGlitch = { "Audio Status: GLITCH DETECTED", "Состояние Аудио: СБОЙ ОБНАРУЖЕН", "オーディオ状態：グリッチを検出",
    "Estado Áudio: FALHA DETECTADA", "Audio Status: STÖRUNG ERKANNT", "Estado Audio: FALLA DETECTADA", "État Audio : PROBLÈME DÉTECTÉ" };
LocalisedTextTable wideCaption = { "BACKGROUND", "ФОН", "背景", "FUNDO", "HINTERGRUND", "FONDO", "ARRIÈRE-PLAN" };

// The glitch status keeps its own colour whatever the theme.
const juce::Colour glitchColour (0xffff00ff);

constexpr int rowHeight = 22, rowGap = 4, buttonHeight = 32, buttonWidth = 96, sectionGap = 12;
constexpr int captionWidth = 120, wideRowHeight = 14, wideRowGap = 2, wideButtonWidth = 70, wideButtonHeight = 35;
} // namespace

OptimizationPanel::OptimizationPanel (juce::AudioProcessorValueTreeState& p, YSRALimiterAudioProcessor& proc)
    : RoundedPanelBase (15.0f)
    , parameters (p)
    , processor (proc)
{
    setName ("OptimizationPanel");
    setBorderThickness (1.4f);
    // The look and feel is a member, so the destructor has to detach it before it is destroyed.
    setLookAndFeel (&lookAndFeel);

    const auto style = [this] (juce::Label& label, juce::Colour colour)
    {
        label.setJustificationType (juce::Justification::centredLeft);
        label.setFont (juce::Font (14.0f));
        // Long translations are squeezed to as little as 60% of their width before they are cut
        // off.
        label.setMinimumHorizontalScale (0.6f);
        label.setColour (juce::Label::textColourId, colour);
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    };

    for (size_t i = 0; i < numRows; ++i)
    {
        style (names[i], Theme::Colours::textSecondary);
        style (values[i], Theme::Colours::textPrimary);
    }
    // Placeholders in the same format as the real figures, shown until the first updateMetrics.
    for (auto row : { cpuLoad, peakCpu, avgCpu, bufferUtil })
        values[(size_t) row].setText ("0.0%", juce::dontSendNotification);
    values[blockTime].setText ("0.00ms", juce::dontSendNotification);
    values[latency].setText ("-", juce::dontSendNotification);
    for (auto row : { dropouts, spikes, overruns })
        values[(size_t) row].setText ("0", juce::dontSendNotification);

    style (status, Theme::Colours::statusGreen);
    status.setFont (juce::Font (14.0f, juce::Font::bold));
    status.setJustificationType (juce::Justification::topLeft);
    status.setText (pickLocalisedText (statusOk, parameters), juce::dontSendNotification);

    const auto makeButton = [this] (std::function<void()> action)
    {
        auto button = std::make_unique<HorizontalButton> (pickLocalisedText (resetText, parameters));
        // Both buttons act once per click and hold no on or off state.
        button->setClickingTogglesState (false);
        button->onClick = std::move (action);
        addAndMakeVisible (*button);
        return button;
    };
    healthReset = makeButton ([this]
        { resetHealth(); });
    dspReset = makeButton ([this]
        { resetDspStatistics(); });
    healthReset->setName ("HealthReset");
    dspReset->setName ("DspReset");

    LocaleManager::getInstance().addListener (this);
    // The figures are read by the first tick, or at once by whoever shows the panel.
    applyTexts();
    // A component under construction is not showing yet, so this leaves the timer off.
    // visibilityChanged and parentHierarchyChanged start it later.
    updateTimer();
}

OptimizationPanel::~OptimizationPanel()
{
    // Removed first, so that no language change reaches a panel that is being taken down.
    LocaleManager::getInstance().removeListener (this);
    metricsTimer.stopTimer();
    healthReset->onClick = nullptr;
    dspReset->onClick = nullptr;
    setLookAndFeel (nullptr);
}

//==============================================================================
void OptimizationPanel::localeChanged()
{
    // A call from another thread is posted to the message thread and run again there. The weak
    // pointer turns it into nothing if the panel has been deleted in the meantime.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OptimizationPanel> (this)]
            {
                if (auto* panel = safe.getComponent())
                    panel->localeChanged(); });
        return;
    }

    applyTexts();
    // A hidden panel reads its figures when it is shown (the first tick, or its owner asks).
    if (isShowing())
        updateMetrics();
    // Needed for the wide caption, which is no label: paintContent looks up its text each time it
    // draws.
    repaint();
}

void OptimizationPanel::applyTexts()
{
    const auto reset = pickLocalisedText (resetText, parameters);
    // The same text for both toggle states, since the buttons never change state by a click.
    healthReset->setToggleTexts (reset, reset);
    dspReset->setToggleTexts (reset, reset);
    // Latency takes its name from the locale manager, the other rows from the table above.
    for (size_t i = 0; i < numRows; ++i)
        names[i].setText (i == (size_t) latency ? LocaleManager::getInstance().getText ("optimization_latency")
                                                : pickLocalisedText (nameTexts[i], parameters),
            juce::dontSendNotification);
}

void OptimizationPanel::resetHealth()
{
    // The counters are read again at once, so the zeros show without waiting for the next tick.
    processor.getAudioHealth().reset();
    updateMetrics();
}

void OptimizationPanel::resetDspStatistics()
{
    // This only files a request with the processor. Nothing is read back here, so the figures
    // change with a later updateMetrics.
    processor.requestDspStatisticsReset();
}

//==============================================================================
juce::Colour OptimizationPanel::readableStatusColour (juce::Colour colour, juce::Colour text)
{
    if (text.getBrightness() >= 0.5f)
        return colour;

    auto c = colour.withAlpha (1.0f);
    // Only colours brighter than 0.42 are darkened. The saturation floor of 0.45 keeps a pale
    // colour recognisable once it is dark.
    if (c.getBrightness() > 0.42f)
        c = juce::Colour::fromHSV (c.getHue(), juce::jlimit (0.0f, 1.0f, juce::jmax (c.getSaturation(), 0.45f)), 0.38f, 1.0f);
    return c.interpolatedWith (text, 0.18f);
}

void OptimizationPanel::setValue (Row row, const juce::String& text, juce::Colour colour)
{
    auto& label = values[(size_t) row];
    // Unchanged text is not set again, but the colour is, because the theme or the threshold state
    // may have changed while the text did not.
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
}

// Reads the figures one by one, so the numbers of a single refresh can stem from slightly
// different moments of the audio processing.
void OptimizationPanel::updateMetrics()
{
    ++metricsUpdates;

    const juce::Colour text = Theme::Colours::textPrimary;
    const auto readable = [text] (juce::Colour c)
    { return readableStatusColour (c, text); };
    const juce::Colour success = Theme::Colours::statusGreen, warning = Theme::Colours::fixedOrangeV3, error = Theme::Colours::fixedRed;

    const auto& load = processor.getDspLoadFigures();
    const auto current = load.loadPercent.load(), peak = load.maxLoadPercent.load(), mean = load.meanLoadPercent.load();

    // Green below 50%, orange from 50% and red from 80%, so 79.9 is orange and 80.0 is red. Peak
    // and average below keep the text colour up to and including their limits of 80 and 70.
    setValue (cpuLoad, juce::String (current, 1) + "%", readable (current < 50.0 ? success : current < 80.0 ? warning
                                                                                                            : error));
    setValue (peakCpu, juce::String (peak, 1) + "%", peak > 80.0 ? readable (error) : text);
    setValue (avgCpu, juce::String (mean, 1) + "%", mean > 70.0 ? readable (warning) : text);
    setValue (blockTime, juce::String (load.blockMilliseconds.load(), 2) + "ms", text);
    setValue (bufferUtil, juce::String (load.lastLoadPercent.load(), 1) + "%", text);

    const auto sampleRate = processor.getPreparedSampleRate();
    // Written as a negation so that a rate that is not a number is caught along with zero and
    // negative ones. Without a valid rate the division below would be meaningless.
    if (! (sampleRate > 0.0))
        setValue (latency, "-", text);
    else
    {
        // The line starts with the reported latency in milliseconds and samples, followed by the
        // parts it is made of: 480 samples at 48000 Hz read "10.00ms  480 smp". When the target
        // differs, say 512, " -> 512" is appended and the line turns to the warning colour until
        // both agree.
        const auto reported = processor.getReportedLatencySamples();
        const auto pending = processor.getTargetLatencySamples();
        auto line = juce::String (reported * 1000.0 / sampleRate, 2) + "ms  " + juce::String (reported) + " smp  (" + "conv "
                    + juce::String (processor.getConvolutionLatencySamples()) + " + lim " + juce::String (processor.getLimiterLatencySamples())
                    + " + " + "peq " + juce::String (processor.getEqLatencySamples()) + " + cf "
                    + juce::String (processor.getCrossfeedLatencySamples()) + ")";
        if (pending != reported)
            line << " -> " << pending;
        setValue (latency, line, pending != reported ? readable (warning) : text);
    }

    const auto& health = processor.getAudioHealth();
    // A single event is enough to turn a counter red.
    const auto counter = [&] (Row row, int count)
    { setValue (row, juce::String (count), count >= 1 ? readable (error) : text); };
    counter (dropouts, health.dropoutCount.load());
    counter (spikes, health.spikeCount.load());
    counter (overruns, health.overrunCount.load());

    updateStatus();
}

// Picks one message by priority, and the first condition that holds wins: a captured silence
// event, a stall, a long silent run, overload or overruns, then dropouts or spikes, and OK last. A
// stall therefore hides an overrun that is also present, although its counter row still shows it.
void OptimizationPanel::updateStatus()
{
    const juce::Colour text = Theme::Colours::textPrimary;
    const auto& f = processor.getBlockFigures();
    const auto& health = processor.getAudioHealth();
    const auto blocks = juce::String ((juce::int64) f.processedBlockCount.load());
    const auto silentTotal = juce::String ((juce::int64) f.silentBlockTotal.load());
    const auto inPeak = f.inputPeak.load(), outPeak = f.outputPeak.load();
    // Both times are widened to signed values before the subtraction. If a block is stamped just
    // after the clock was read, the result is slightly negative and stays under the stall limit
    // instead of wrapping to a huge number.
    const auto sinceLastBlock = (juce::int64) clock() - (juce::int64) f.lastBlockTimeMs.load();
    const auto silentRun = f.silentBlockRun.load();

    juce::String line;
    juce::Colour colour;
    // Shows the block and the peaks stored with the event, then the current peaks after "Now:", so
    // both can be compared.
    if (f.silenceEventCaptured.load())
    {
        line = "GLITCH Blk" + juce::String ((juce::int64) f.silenceEventBlock.load()) + " In:" + juce::String (f.silenceEventInputPeak.load(), 3)
               + " Out:" + juce::String (f.silenceEventOutputPeak.load(), 5) + " | Now:" + juce::String (inPeak, 2) + "/"
               + juce::String (outPeak, 2);
        colour = glitchColour;
    }
    else if (sinceLastBlock > 500)
    {
        line = LocaleManager::getInstance().getText ("optimization_stall").replace ("{ms}", juce::String (sinceLastBlock));
        colour = Theme::Colours::fixedRed;
    }
    else if (silentRun > 100)
    {
        line = "SILENT! " + juce::String ((juce::int64) silentRun) + " blocks, In:" + juce::String (inPeak, 4) + " Out:" + juce::String (outPeak, 4);
        colour = Theme::Colours::fixedRed;
    }
    else if (processor.getDspLoadFigures().overloaded.load() || health.overrunCount.load() >= 1)
    {
        line = pickLocalisedText (statusGlitch, parameters) + " | Blk:" + blocks + " Silent:" + silentTotal;
        colour = Theme::Colours::fixedRed;
    }
    else if (health.dropoutCount.load() >= 1 || health.spikeCount.load() >= 1)
    {
        line = pickLocalisedText (statusIssues, parameters) + " | Blk:" + blocks + " Silent:" + silentTotal;
        colour = Theme::Colours::fixedOrangeV3;
    }
    else
    {
        line = "OK | Blk:" + blocks + " In:" + juce::String (inPeak, 3) + " Out:" + juce::String (outPeak, 3) + " TSil:" + silentTotal;
        colour = Theme::Colours::statusGreen;
    }

    status.setColour (juce::Label::textColourId, readableStatusColour (colour, text));
    if (status.getText() != line)
        status.setText (line, juce::dontSendNotification);
}

//==============================================================================
void OptimizationPanel::visibilityChanged()
{
    updateTimer();
}

void OptimizationPanel::parentHierarchyChanged()
{
    // Being added to or removed from a window changes whether the panel shows, without its own
    // visible flag changing.
    updateTimer();
}

void OptimizationPanel::updateTimer()
{
    if (isShowing())
    {
        // A running timer is left alone, because starting it again would restart its interval and
        // put off the next refresh.
        if (! metricsTimer.isTimerRunning())
            metricsTimer.startTimer (updateIntervalMs);
    }
    else
        metricsTimer.stopTimer();
}

void OptimizationPanel::paintContent (juce::Graphics& g)
{
    if (! isWideLayout())
        return;

    g.setColour (Theme::Colours::textPrimary);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    // Drawn in the strip at the left that layoutWide leaves free: its content starts 10 pixels to
    // the right of captionWidth.
    g.drawText (pickLocalisedText (wideCaption, parameters), juce::Rectangle<int> (0, 0, juce::jmin (getWidth(), captionWidth), getHeight()),
        juce::Justification::centred, true);
}

void OptimizationPanel::resized()
{
    if (isWideLayout())
        layoutWide();
    else
        layoutNarrow();
}

// Cuts rows from the top of an inset area. Everything fits from a panel height of 418: 394 for the
// rows, buttons and status, plus 24 for the margins. In a lower panel the strips that no longer
// fit shrink to nothing, starting from the bottom.
void OptimizationPanel::layoutNarrow()
{
    juce::Rectangle<int> area (14, 12, juce::jmax (0, getWidth() - 28), juce::jmax (0, getHeight() - 24));

    const auto take = [&area] (int height)
    { return area.removeFromTop (juce::jmin (height, area.getHeight())); };
    const auto valueRow = [&] (Row row)
    {
        auto line = take (rowHeight);
        // The value gets a third of the line, held between 82 and 118 pixels: a line of 272 gives
        // it 90, one of 200 gives it 82 and one of 400 gives it 118.
        const auto valueWidth = juce::jmin (line.getWidth(), juce::jlimit (82, 118, line.getWidth() / 3));
        values[(size_t) row].setBounds (line.removeFromRight (valueWidth));
        names[(size_t) row].setBounds (line);
        take (rowGap);
    };
    const auto buttonRow = [&] (HorizontalButton& button)
    {
        auto line = take (buttonHeight);
        button.setBounds (line.removeFromRight (juce::jmin (buttonWidth, line.getWidth())));
        take (sectionGap);
    };

    for (auto row : { cpuLoad, peakCpu, avgCpu, blockTime, bufferUtil })
        valueRow (row);

    auto latencyLine = take (rowHeight);
    // Split the other way round from the other rows: the name is held to 70 pixels because the
    // latency text is by far the longest value.
    names[latency].setBounds (latencyLine.removeFromLeft (juce::jmin (70, latencyLine.getWidth())));
    values[latency].setBounds (latencyLine);
    take (rowGap);
    buttonRow (*dspReset);

    for (auto row : { dropouts, spikes, overruns })
        valueRow (row);
    buttonRow (*healthReset);

    status.setBounds (take (72));
}

// Splits the space beside the caption into two halves, load figures at the left and health
// counters at the right. At a width of 1000 the content starts at 130 and is 860 wide, so each
// half gets 425, with a gap of 10 between them, and the right one starts at 565.
void OptimizationPanel::layoutWide()
{
    const auto x0 = captionWidth + 10;
    const auto w = juce::jmax (0, getWidth() - captionWidth - 20);
    const auto leftWidth = juce::jmax (0, juce::jmin (w, w / 2 - 5));
    const auto gap = juce::jmin (10, w - leftWidth);
    const auto rightX = x0 + leftWidth + gap;
    const auto rightWidth = juce::jmax (0, w - leftWidth - gap);

    // Centres a block of 46 pixels: three rows of 14 with two gaps of 2. In a panel 60 high the
    // rows start at 7, 23 and 39.
    const auto top = (getHeight() - 46) / 2;
    const auto row2 = top + wideRowHeight + wideRowGap;
    const auto row3 = row2 + wideRowHeight + wideRowGap;

    // Places each name above its value and returns the x after the last column, where the caller
    // goes on with the reset button. A column that would pass the right limit is cut, down to a
    // width of zero.
    const auto placeColumns = [&] (std::initializer_list<std::pair<Row, int>> columns, int x, int right)
    {
        for (auto [row, width] : columns)
        {
            const auto cut = juce::jmax (0, juce::jmin (width, right - x));
            names[(size_t) row].setBounds (x, top, cut, wideRowHeight);
            values[(size_t) row].setBounds (x, row2, cut, wideRowHeight);
            x += cut;
        }
        return x;
    };

    const auto leftRight = x0 + leftWidth;
    auto x = placeColumns ({ { cpuLoad, 70 }, { peakCpu, 70 }, { avgCpu, 65 }, { blockTime, 75 }, { bufferUtil, 70 } }, x0, leftRight);
    x += juce::jmin (10, juce::jmax (0, leftRight - x));
    dspReset->setBounds (x, top + 5, wideButtonWidth, wideButtonHeight);

    const auto latencyName = juce::jmin (70, leftWidth);
    // Latency has a row of its own across the left half, as its text would not fit into a column.
    names[latency].setBounds (x0, row3, latencyName, wideRowHeight);
    values[latency].setBounds (x0 + latencyName, row3, leftWidth - latencyName, wideRowHeight);

    const auto rightEdge = rightX + rightWidth;
    x = placeColumns ({ { dropouts, 70 }, { spikes, 60 }, { overruns, 70 } }, rightX, rightEdge);
    x += 50 + juce::jmin (10, juce::jmax (0, rightEdge - x - 50));
    healthReset->setBounds (x, top - 2, wideButtonWidth, wideButtonHeight);

    // Shares the third row with the latency line, so the status has a single line here instead of
    // the 72 pixels of the narrow form.
    status.setBounds (rightX, row3, rightWidth, wideRowHeight);
}
