#pragma once

#include "processor/YSRALimiterAudioProcessor.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/widgets/HorizontalButton.h"
#include "ui/foundation/widgets/RoundedPanelBase.h"
#include "ui/foundation/widgets/ZazEzaLookAndFeel.h"

#include <array>
#include <functional>
#include <memory>

/** How hard the audio thread works and whether audio flows cleanly: the current, peak and mean
    DSP load, the last block's time, the buffer utilisation, the latency with its parts, the
    audio-health counters and a one-line status naming the most serious problem seen. Two
    "Reset" buttons clear the health counters and the DSP statistics.

    Ten times a second while showing it re-reads the processor's figures (atomics, no lock).
    The DSP reset only raises a request: the audio thread, the figures' only writer, clears
    them at its next timed block. Below 700 px it stacks its rows; from 700 px on it lays them
    out in a strip with a caption at the left. Message thread (localeChanged posts itself there).
*/
class OptimizationPanel : public RoundedPanelBase,
                          public LocaleListener
{
public:
    enum Row
    {
        cpuLoad,
        peakCpu,
        avgCpu,
        blockTime,
        bufferUtil,
        latency,
        dropouts,
        spikes,
        overruns,
        numRows
    };

    static constexpr int updateIntervalMs = 100;
    static constexpr int wideLayoutWidth = 700;

    OptimizationPanel (juce::AudioProcessorValueTreeState& parameters, YSRALimiterAudioProcessor& processor);
    ~OptimizationPanel() override;

    /** Re-reads the figures and rewrites every value, its colour and the status line. */
    void updateMetrics();
    /** How often updateMetrics ran. */
    int getMetricsUpdateCount() const noexcept { return metricsUpdates; }

    /** Button texts and the localised names, then the figures again. */
    void localeChanged() override;

    /** The health reset: the monitor's three counts and four flags. */
    void resetHealth();
    /** The DSP reset: asks the audio thread to clear the peak load, the load history, the
        overload flag, the glitch latch and the silent-block total. */
    void resetDspStatistics();

    /** A status colour made readable on a light theme (text darker than brightness 0.5). */
    static juce::Colour readableStatusColour (juce::Colour colour, juce::Colour textColour);

    juce::Label& getNameLabel (Row row) noexcept { return names[(size_t) row]; }
    juce::Label& getValueLabel (Row row) noexcept { return values[(size_t) row]; }
    juce::Label& getStatusLabel() noexcept { return status; }
    HorizontalButton& getHealthResetButton() noexcept { return *healthReset; }
    HorizontalButton& getDspResetButton() noexcept { return *dspReset; }
    bool isWideLayout() const noexcept { return getWidth() >= wideLayoutWidth; }

    /** The millisecond clock of the status line's stall test; tests may replace it. */
    std::function<juce::uint32()> clock = []
    { return juce::Time::getMillisecondCounter(); };

    void resized() override;
    void paintContent (juce::Graphics&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    class MetricsUpdateTimer : public juce::Timer
    {
    public:
        explicit MetricsUpdateTimer (OptimizationPanel& p)
            : panel (p) {}
        void timerCallback() override { panel.updateMetrics(); }

    private:
        OptimizationPanel& panel;
    };

    void applyTexts();
    void setValue (Row row, const juce::String& text, juce::Colour colour);
    void updateStatus();
    void layoutNarrow();
    void layoutWide();
    void updateTimer();

    juce::AudioProcessorValueTreeState& parameters;
    YSRALimiterAudioProcessor& processor;
    ZazEzaLookAndFeel lookAndFeel;
    std::array<juce::Label, numRows> names, values;
    juce::Label status;
    std::unique_ptr<HorizontalButton> healthReset, dspReset;
    MetricsUpdateTimer metricsTimer { *this };
    int metricsUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptimizationPanel)
};
